/*
 * Holds the CP932 codec against fixed tables, corpus files and glibc's converter. Reading fills a
 * text and a list of AltForm entries, each a position and the code found there; writing takes
 * both, so that a character with several codes goes back to the one it came from. Bytes that form
 * no character are kept in the text as U+DC80 to U+DCFF and written back as they were. Where glibc
 * refuses its input, the codec is expected to show such a kept byte on reading, or a counted "?"
 * on writing.
 */
#include "core/document/cp932.h"
#include "iconv_reference.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include "corpus.h"

namespace koromi::cp932 {
namespace {

using test::Iconv;  // glibc's converter, the reference for every assigned code

// Empty where glibc refuses the bytes. The decoder must be opened with UTF-16LE as its target,
// since the result is read as QChar units of two bytes each.
std::optional<QString> glibcDecode(Iconv &decoder, QByteArrayView bytes) {
  auto utf16 = decoder.convert(bytes);
  if (!utf16) return std::nullopt;
  return QString(reinterpret_cast<const QChar *>(utf16->constData()), utf16->size() / 2);
}

// The view borrows the memory of `text`, so it must be used before that text goes away.
QByteArrayView asBytes(QStringView text) {
  return {reinterpret_cast<const char *>(text.utf16()), text.size() * 2};
}

// Reading records the forms and writing gets them back, so a duplicate code returns as itself.
// Kept invalid bytes must not count as unmappable. The check is an EXPECT because a function that
// returns a value cannot use ASSERT.
QByteArray roundTrip(QByteArrayView bytes) {
  QString text;
  std::vector<AltForm> forms;
  decodeAppend(bytes.data(), bytes.size(), text, &forms);
  const EncodeResult written = encode(text, forms);
  EXPECT_EQ(written.unmappableCount, 0) << "in " << bytes.toByteArray().toHex().constData();
  return written.bytes;
}

// An undecodable byte b stands in the text as kInvalidByteBase + b, for instance 0x81 as U+DC81.
bool holdsInvalidByte(const QString &text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= kInvalidByteBase + 0x80 && c.unicode() <= kInvalidByteBase + 0xFF;
  });
}

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes.append(char(v));
  return bytes;
}

// High byte first, as in the file: 0x8790 gives 87 90.
QByteArray pairBytes(uint16_t code) { return bytesOf({code >> 8, code & 0xFF}); }

TEST(Cp932, InvalidBytesAndRotatedControlsSurviveReadAndWrite) {
  struct Case {
    QByteArray bytes;
    std::u16string text;
  };
  // An invalid lead byte uses up only itself: EB 81 40 gives U+DCEB and then 81 40 as U+3000, not
  // two kept bytes and an "@".
  const Case cases[] = {
      {"\x1A\x1C\x7F", u"\x1A\x1C\x7F"},
      {"\x80\xA0\xFD\xFE\xFF", u"\xDC80\xDCA0\xDCFD\xDCFE\xDCFF"},
      {"a\x81", u"a\xDC81"},            // lead byte at the end
      {"\x81\x7F", u"\xDC81\x7F"},      // bad trail byte
      {"\x81 x", u"\xDC81 x"},          // trail byte below 0x40
      {"\x85\x40", u"\xDC85@"},         // unassigned pair
      {"\xEB\x81\x40", u"\xDCEB\x3000"},  // the trail starts a pair of its own
      {"\xA0\xB1", u"\xDCA0\xFF71"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.toHex().constData());
    EXPECT_EQ(decode(c.bytes), QString::fromStdU16String(c.text));
    EXPECT_EQ(roundTrip(c.bytes), c.bytes);
  }
}

// The single bytes cover a lead byte cut off by the end of the data; the 65,536 pairs cover
// assigned, unassigned and broken ones alike.
TEST(Cp932, EveryOneAndTwoByteSequenceRoundTrips) {
  for (int first = 0; first < 256; ++first) {
    const QByteArray single(1, char(first));
    ASSERT_EQ(roundTrip(single), single);
    for (int second = 0; second < 256; ++second) {
      const QByteArray bytes = bytesOf({first, second});
      ASSERT_EQ(roundTrip(bytes), bytes) << bytes.toHex().constData();
    }
  }
}

TEST(Cp932, EveryCharacterOfTheCorpusTableRoundTrips) {
  KOROMI_CORPUS_BYTES(bytes, "cp932-every-char.txt");
  const QString text = decode(bytes);
  // The round trip alone would also pass if characters were kept as invalid bytes, so this is
  // checked apart.
  EXPECT_FALSE(holdsInvalidByte(text));
  EXPECT_EQ(roundTrip(bytes), bytes);
}

TEST(Cp932, DuplicateCodesKeepTheirFormAndNewTextGetsTheStandardOne) {
  KOROMI_CORPUS_BYTES(bytes, "cp932-duplicates.txt");
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  const QByteArray codes = bytes.chopped(2);
  // Two bytes for each of 398 codes. The loop below relies on one character per code, so that
  // character i comes from bytes 2i and 2i + 1.
  ASSERT_EQ(codes.size(), 2 * 398);

  QString text;
  std::vector<AltForm> forms;
  decodeAppend(codes.data(), codes.size(), text, &forms);
  ASSERT_EQ(text.size(), 398);
  ASSERT_EQ(forms.size(), 398u);
  for (qsizetype i = 0; i < text.size(); ++i) {
    EXPECT_EQ(forms[i].pos, i);
    EXPECT_EQ(pairBytes(forms[i].bytes), codes.mid(2 * i, 2));
  }
  EXPECT_EQ(encode(text, forms).bytes, codes);

  // Without the forms each character gets its standard code. Reading that back gives the same text
  // but must record nothing.
  const QByteArray standard = encode(text).bytes;
  std::vector<AltForm> none;
  const QString reread = [&] {
    QString t;
    decodeAppend(standard.data(), standard.size(), t, &none);
    return t;
  }();
  EXPECT_EQ(reread, text);
  EXPECT_TRUE(none.empty()) << "the standard forms record no alternative";
  // Each pair must differ, or the corpus file would hold a standard code and prove nothing by it.
  for (qsizetype i = 0; i < codes.size(); i += 2)
    EXPECT_NE(standard.mid(i, 2), codes.mid(i, 2)) << "at byte " << i;
}

TEST(Cp932, NewTextGetsTheFormWindowsWrites) {
  // The right code does not come from one block: Ⅰ goes to 0x8754 but ⅰ to 0xFA40, and ≒ to 0x81E0
  // rather than 0x8790.
  const std::pair<char16_t, uint16_t> cases[] = {
      {u'≒', 0x81E0}, {u'∵', 0x81E6}, {u'Ⅰ', 0x8754}, {u'ⅰ', 0xFA40}, {u'￢', 0x81CA},
      {u'㈱', 0x878A}, {u'￤', 0xFA55}, {u'纊', 0xFA5C}, {u'黑', 0xFC4B},
  };
  for (auto [c, code] : cases) {
    const EncodeResult written = encode(QStringView(&c, 1));
    EXPECT_EQ(written.bytes, pairBytes(code)) << std::hex << int(c);
    EXPECT_EQ(written.unmappableCount, 0);
  }
}

TEST(Cp932, RememberedFormIsUsedOnlyWhereItsCharacterStillStands) {
  QString text;
  std::vector<AltForm> forms;
  const QByteArray file = "\xED\x40\xED\x40\x87\x90";  // 纊 纊 ≒ in their NEC forms
  decodeAppend(file.data(), file.size(), text, &forms);
  ASSERT_EQ(forms.size(), 3u);

  text[0] = u'亜';  // an edit over the first one
  // The entry for position 0 holds a code of 纊, but 亜 stands there now, so the entry is ignored
  // and 亜 gets 88 9F. The other two still apply.
  EXPECT_EQ(encode(text, forms).bytes, QByteArray("\x88\x9F\xED\x40\x87\x90"));

  std::swap(forms[0], forms[2]);  // positions out of order are still honoured
  EXPECT_EQ(encode(text, forms).bytes, QByteArray("\x88\x9F\xED\x40\x87\x90"));

  // Positions 0, 1 and 2 now hold x, 亜 and 纊, while the entries there are codes of 纊, 纊 and ≒.
  // None fits, so 纊 falls back to FA 5C and ≒ to 81 E0.
  text.prepend(u'x');  // every remembered position now holds another character
  EXPECT_EQ(encode(text, forms).bytes, QByteArray("x\x88\x9F\xFA\x5C\x81\xE0"));
}

TEST(Cp932, AppendingCountsPositionsInTheWholeText) {
  QString text = QStringLiteral("ab");
  std::vector<AltForm> forms;
  decodeAppend("\xED\x40", 2, text, &forms);
  EXPECT_EQ(text, QStringLiteral("ab纊"));
  ASSERT_EQ(forms.size(), 1u);
  // Counted from the start of the text, not of the appended bytes, which would give 0.
  EXPECT_EQ(forms[0].pos, 2);
  EXPECT_EQ(forms[0].bytes, 0xED40);
}

TEST(Cp932, DecodesEverySequenceExactlyAsGlibc) {
  Iconv glibc("UTF-16LE", "CP932");
  ASSERT_TRUE(glibc.ok());
  int doubleByteChars = 0, userDefined = 0;
  for (int first = 0; first < 256; ++first) {
    // -1 stands for no second byte, so each first byte is also tried alone.
    for (int second = -1; second < 256; ++second) {
      const QByteArray bytes = second < 0 ? bytesOf({first}) : bytesOf({first, second});
      const std::optional<QString> expected = glibcDecode(glibc, bytes);
      const QString ours = decode(bytes);
      if (expected)
        ASSERT_EQ(ours, *expected) << bytes.toHex().constData();
      else
        ASSERT_TRUE(holdsInvalidByte(ours)) << bytes.toHex().constData();
      // Two bytes that give one unit are a double-byte character; two half-width katakana or two
      // kept bytes give two units and are left out.
      if (bytes.size() == 2 && ours.size() == 1) {
        ++doubleByteChars;
        userDefined += ours[0].unicode() >= 0xE000 && ours[0].unicode() <= 0xE757;
      }
    }
  }
  EXPECT_EQ(doubleByteChars, 7724 + 1880);
  // 10 lead bytes with 188 trail bytes each, which fills U+E000 to U+E757.
  EXPECT_EQ(userDefined, 1880);
}

TEST(Cp932, EncodesEveryCharacterAsGlibcApartFromYenAndOverline) {
  Iconv glibc("CP932", "UTF-16LE");
  ASSERT_TRUE(glibc.ok());
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no characters of their own
    const char16_t unit = char16_t(c);
    const QStringView text(&unit, 1);
    const EncodeResult ours = encode(text);
    const std::optional<QByteArray> expected = glibc.convert(asBytes(text));
    // The yen sign and the overline are expected as "?" whatever glibc gives for them.
    if (expected && c != 0xA5 && c != 0x203E) {
      ASSERT_EQ(ours.bytes, *expected) << std::hex << int(c);
      ASSERT_EQ(ours.unmappableCount, 0) << std::hex << int(c);
    } else {
      ASSERT_EQ(ours.bytes, "?") << std::hex << int(c);
      ASSERT_EQ(ours.unmappableCount, 1) << std::hex << int(c);
    }
  }
}

TEST(Cp932, LookAlikesAreWrittenAndEverythingElseCountsAsUnmappable) {
  struct Case {
    std::u16string text;
    QByteArray bytes;
    qsizetype count;
    qsizetype firstPos;
    char32_t first;
  };
  // Positions count UTF-16 units, but a surrogate pair counts once. After a high surrogate DC80 is
  // no kept byte: D800 DC80 is 0x10000 + 0x80 = U+10080. With nothing unmappable the position is
  // -1 and the character 0.
  const Case cases[] = {
      {u"\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014",
       "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C", 0, -1, 0},
      {u"a\u00A5b\u203E", "a?b?", 2, 1, 0xA5},
      {u"x😀y", "x?y", 1, 1, 0x1F600},
      {u"あ\u200B\uFEFF", "\x82\xA0??", 2, 1, 0x200B},
      {u"\xD800z", "?z", 1, 0, 0xD800},          // a lone high surrogate
      {u"\xDC41\xDC80", "?\x80", 1, 0, 0xDC41},  // only DC80-DCFF stand for bytes
      {u"\xD800\xDC80", "?", 1, 0, 0x10080},     // a pair is one character
  };
  for (const Case &c : cases) {
    const QString text = QString::fromStdU16String(c.text);
    SCOPED_TRACE(text.toUtf8().constData());
    const EncodeResult written = encode(text);
    EXPECT_EQ(written.bytes, c.bytes);
    EXPECT_EQ(written.unmappableCount, c.count);
    EXPECT_EQ(written.firstUnmappablePos, c.firstPos);
    EXPECT_EQ(written.firstUnmappable, c.first);
  }
}

TEST(Cp932, CorpusProseRoundTripsAndReadsAsGlibcReadsIt) {
  Iconv glibc("UTF-16LE", "CP932");
  ASSERT_TRUE(glibc.ok());
  for (const char *name : {"debian-reference.ja.cp932-crlf.txt", "maint-guide.ja.cp932-lf.txt",
                           "debian-faq.ja.cp932-crlf.txt"}) {
    SCOPED_TRACE(name);
    KOROMI_CORPUS_BYTES(bytes, name);
    const std::optional<QString> expected = glibcDecode(glibc, bytes);
    // If glibc refused the sample there would be nothing to compare with.
    ASSERT_TRUE(expected);
    EXPECT_EQ(decode(bytes), *expected);
    EXPECT_EQ(roundTrip(bytes), bytes);
  }
}

}  // namespace
}  // namespace koromi::cp932
