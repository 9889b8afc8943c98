// Every EUC-JP and ISO-2022-JP sequence, held against glibc's converters:
// what they read, the codecs read alike, and writing it gives the bytes back.

#include "core/document/eucjp.h"
#include "core/document/iso2022jp.h"

#include "iconv_reference.h"

#include <gtest/gtest.h>

namespace koromi {
namespace {

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (const int b : values) bytes += char(b);
  return bytes;
}

using test::decodedFrom;
using test::Iconv;

// Each sequence alone: one character where iconv reads one, kept bytes
// where it reads none; and the character, written with what reading
// remembered, gives the same bytes.
void expectSequenceAgrees(const QByteArray &bytes, Iconv &reference, int &agreed) {
  QString ours;
  std::vector<cp932::AltForm> altForms;
  eucjp::decodeAppend(bytes.constData(), bytes.size(), ours, &altForms);
  const std::optional<QString> theirs = decodedFrom(bytes, reference);
  if (theirs && theirs->size() == 1) {
    ASSERT_EQ(ours, *theirs) << bytes.toHex(' ').toStdString();
    const cp932::EncodeResult written = eucjp::encode(ours, altForms);
    ASSERT_EQ(written.bytes.toHex(' '), bytes.toHex(' '));
    ASSERT_EQ(written.unmappableCount, 0);
    ++agreed;
  } else {
    ASSERT_GE(ours.size(), 1) << bytes.toHex(' ').toStdString();
    ASSERT_TRUE(ours[0].unicode() >= 0xDC80 && ours[0].unicode() <= 0xDCFF) << bytes.toHex(' ').toStdString();
    ASSERT_EQ(eucjp::encode(ours, altForms).bytes.toHex(' '), bytes.toHex(' '));
  }
}

TEST(EucJp, EverySequenceAgreesWithIconvAndWritesBack) {
  Iconv reference("UTF-16LE", "EUC-JP-MS");
  if (!reference.ok()) GTEST_SKIP() << "iconv has no EUC-JP-MS";
  int agreed = 0;
  for (int first = 0xA1; first <= 0xFE; ++first) {
    for (int second = 0xA1; second <= 0xFE; ++second) {
      expectSequenceAgrees(bytesOf({first, second}), reference, agreed);
      expectSequenceAgrees(bytesOf({0x8F, first, second}), reference, agreed);
    }
  }
  for (int kana = 0xA1; kana <= 0xDF; ++kana) expectSequenceAgrees(bytesOf({0x8E, kana}), reference, agreed);
  EXPECT_GT(agreed, 15000);
}

TEST(EucJp, LookAlikesAndUnsavableCharacters) {
  // 〜 and ～ are one code; ¥ has none (5C reads as a backslash) and is counted.
  const cp932::EncodeResult written = eucjp::encode(u"〜～¥"_qs);
  EXPECT_EQ(written.bytes, "\xA1\xC1\xA1\xC1?");
  EXPECT_EQ(written.unmappableCount, 1);
  EXPECT_EQ(written.firstUnmappablePos, 2);
  // A kept lead byte that now stands before a byte it pairs with.
  const cp932::EncodeResult joined = eucjp::encode(u"\xDCB0亜"_qs);
  EXPECT_EQ(joined.joiningCount, 1);
}

TEST(Iso2022Jp, EveryPairAgreesWithIconvAndWritesBack) {
  Iconv reference("UTF-16LE", "ISO-2022-JP");
  ASSERT_TRUE(reference.ok());
  int agreed = 0;
  for (int first = 0x21; first <= 0x7E; ++first) {
    for (int second = 0x21; second <= 0x7E; ++second) {
      const QByteArray bytes = QByteArray("\x1B$B") + char(first) + char(second) + "\x1B(B";
      iso2022jp::ReadState state;
      QString ours;
      iso2022jp::decodeAppend(bytes, ours, state);
      iso2022jp::finish(ours, state);
      const std::optional<QString> theirs = decodedFrom(bytes, reference);
      if (!theirs) {
        EXPECT_TRUE(state.invalid) << bytes.toHex(' ').toStdString();
        continue;
      }
      ASSERT_EQ(ours, *theirs) << bytes.toHex(' ').toStdString();
      ASSERT_TRUE(iso2022jp::isCanonical(bytes));
      ASSERT_EQ(iso2022jp::encode(ours).bytes.toHex(' '), bytes.toHex(' '));
      ++agreed;
    }
  }
  EXPECT_GT(agreed, 6800);
}

TEST(Iso2022Jp, RomanAndKanaSetsReadAndWriteBack) {
  Iconv reference("UTF-16LE", "ISO-2022-JP");
  const QByteArray roman("\x1B(J\\100~\x1B(B\r\n", 13);
  iso2022jp::ReadState state;
  QString text;
  iso2022jp::decodeAppend(roman, text, state);
  iso2022jp::finish(text, state);
  EXPECT_EQ(text, decodedFrom(roman, reference).value_or(QString()));
  EXPECT_EQ(text, u"¥100‾\r\n"_qs);
  EXPECT_EQ(iso2022jp::encode(text).bytes, roman);
  // Half-width katakana through ESC ( I, which glibc does not read.
  EXPECT_EQ(iso2022jp::encode(u"ｶﾅ a"_qs).bytes, QByteArray("\x1B(I6E\x1B(B a"));
  EXPECT_TRUE(iso2022jp::isCanonical("\x1B(I6E\x1B(B a"));
}

// Only the shape this program writes is taken for ISO-2022-JP: a file in
// another shape would not write back byte for byte.
TEST(Iso2022Jp, OtherShapesAreNotCanonical) {
  EXPECT_TRUE(iso2022jp::isCanonical("a\x1B$B$\"\x1B(B\n"));
  EXPECT_FALSE(iso2022jp::isCanonical("a\x1B$@$\"\x1B(B\n"));       // the older set's escape
  EXPECT_FALSE(iso2022jp::isCanonical("a\x1B$B$\"\n\x1B(B"));       // a line end inside JIS X 0208
  EXPECT_FALSE(iso2022jp::isCanonical("a\x1B$B$\""));               // no return to ASCII
  EXPECT_FALSE(iso2022jp::isCanonical("a\x1B$B\x1B$B$\"\x1B(B"));   // a second escape for nothing
  EXPECT_FALSE(iso2022jp::isCanonical("a\x1B(Bb"));                 // an escape that changes nothing
  EXPECT_FALSE(iso2022jp::isCanonical("plain ASCII"));
}

TEST(Iso2022Jp, UnsavableCharactersAreCounted) {
  const cp932::EncodeResult written = iso2022jp::encode(u"あ😀\xDC81"_qs);
  EXPECT_EQ(written.unmappableCount, 2);
  EXPECT_EQ(written.firstUnmappablePos, 1);
  EXPECT_EQ(written.bytes, QByteArray("\x1B$B$\"\x1B(B??"));
}

}  // namespace
}  // namespace koromi
