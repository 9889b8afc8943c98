// The conversions keep a text that the file's code page holds within it, so
// converting and saving never turns characters into '?'.
#include "core/editing/convert.h"

#include <gtest/gtest.h>

#include "core/document/cp932.h"

#include <QString>
#include <QStringList>

namespace koromi::editing {
namespace {

// Every character the file codec reads from one or two bytes, and the JIS
// forms that it writes with the bytes of their Microsoft twins.
QStringList everyCharacter() {
  QStringList characters;
  const auto add = [&](QByteArrayView bytes) {
    const QString text = cp932::decode(bytes);
    if (text.size() == 1 && !text[0].isSurrogate() && !characters.contains(text)) characters += text;
  };
  for (int b = 0; b < 0x100; ++b) add(QByteArray(1, char(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[] = {char(lead), char(trail)};
      add(QByteArrayView(pair, 2));
    }
  for (char16_t jis : {0x301C, 0x2016, 0x2212, 0x00A2, 0x00A3, 0x00AC, 0x2014}) {
    const QString text(QChar{jis});
    if (cp932::encode(text).unmappableCount == 0) characters += text;
  }
  return characters;
}

// The characters of text that the codec cannot write.
QString unsavable(const QString &text) {
  QString bad;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    if (cp932::encode(QStringView(text).sliced(i, length)).unmappableCount) bad += text.mid(i, length);
    i += length - 1;
  }
  return bad;
}

TEST(ConvertCp932, EveryConversionOfEveryCharacterStaysSavable) {
  const QStringList characters = everyCharacter();
  ASSERT_GT(characters.size(), 7000);
  // Each character on its own and behind a letter, where case mapping looks
  // at what stands around it (a final Σ).
  QString alone, behindALetter;
  for (const QString &c : characters) {
    alone += c + u"\n"_qs;
    behindALetter += u"A"_qs + c + u" "_qs;
  }
  ASSERT_TRUE(unsavable(alone).isEmpty());
  for (Conversion c : {Conversion::Lower, Conversion::Upper, Conversion::Hiragana,
                       Conversion::Katakana, Conversion::Narrow, Conversion::Wide}) {
    for (const QString &text : {alone, behindALetter}) {
      const QString converted = convertText(text, c);
      EXPECT_EQ(unsavable(converted).toStdString(), "") << int(c);
      EXPECT_EQ(cp932::encode(converted).unmappableCount, 0) << int(c);
    }
  }
}

}  // namespace
}  // namespace koromi::editing
