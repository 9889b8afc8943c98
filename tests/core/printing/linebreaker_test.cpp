/*
 * Checks where text is cut into print lines, with a made-up width rule in place of a printer. The
 * walking loops ask next() for the break at pos, take length characters as the line and advance by
 * consumed, which also covers the line break. The tests pin the cut positions, the minimum of one
 * character a line and the amount of measuring.
 */
#include "core/printing/linebreaker.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace koromi::printing {
namespace {

constexpr float kWidth = 50;  // W

float widthOf(QStringView text) {
  float width = 0;
  for (QChar unit : text) width += unit.unicode() < 0x100 ? 2.0f : 4.0f;
  return width;
}

// The extra 10 mm leaves room for 40 mm of text, that is 20 narrow or 10 wide characters.
bool fitsWidth(QStringView line) { return !(widthOf(line) + 10 > kWidth); }

struct Breaking {
  QStringList lines;
  qsizetype measurements = 0;
};

Breaking breakAll(const QString &text) {
  Breaking result;
  const LineBreaker::Fits fits = [&](QStringView line) {
    ++result.measurements;
    return fitsWidth(line);
  };
  LineBreaker breaker(text);
  for (qsizetype pos = 0; pos < text.size();) {
    const LineBreak line = breaker.next(pos, fits);
    result.lines.append(text.mid(pos, line.length));
    pos += line.consumed;
  }
  return result;
}

TEST(LineBreaker, CutsAtEveryLineBreakAndAtTheWidth) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const QString twenty(20, u'a');  // 40 mm + 10 = W exactly
  // In the last case nine wide characters take 36 mm. The first half of the pair would still fit
  // at 40 mm but the second would not, so the whole pair moves to the next line.
  const Case cases[] = {
      {u"ab\r\ncd"_qs, {u"ab"_qs, u"cd"_qs}},
      {u"ab\r\n"_qs, {u"ab"_qs}},
      {u"a\r\n\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
      {u"\r\n"_qs, {u""_qs}},
      {u"ab\ncd"_qs, {u"ab"_qs, u"cd"_qs}},
      {u"a\n\nb\n"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
      {u"\n"_qs, {u""_qs}},
      {u"a\rb\nc"_qs, {u"a\rb"_qs, u"c"_qs}},  // a lone CR is a character
      {u"a\r\r\nb\r"_qs, {u"a\r"_qs, u"b\r"_qs}},
      {twenty + u"\n"_qs, {twenty}},
      {twenty, {twenty}},
      {twenty + u'b', {twenty, u"b"_qs}},
      {twenty + u"\r\n"_qs, {twenty}},
      {QString(10, u'あ') + u'い', {QString(10, u'あ'), u"い"_qs}},
      {QString(9, u'あ') + u"𠮷x"_qs, {QString(9, u'あ'), u"𠮷x"_qs}},  // pair kept whole
  };
  for (const Case &c : cases) EXPECT_EQ(breakAll(c.text).lines, c.lines) << c.text.toStdString();
}

TEST(LineBreaker, TakesAtLeastOneCharacterWhenNothingFits) {
  const LineBreaker::Fits nothingFits = [](QStringView) { return false; };
  // A character taken by force does not take the CR LF behind it along, so the break after the
  // pair yields an empty line of its own.
  const QString text = u"a𠮷\r\nb"_qs;
  LineBreaker breaker(text);
  QStringList lines;
  for (qsizetype pos = 0; pos < text.size();) {
    const LineBreak line = breaker.next(pos, nothingFits);
    lines.append(text.mid(pos, line.length));
    pos += line.consumed;
  }
  EXPECT_EQ(lines, (QStringList{u"a"_qs, u"𠮷"_qs, u""_qs, u"b"_qs}));
}

TEST(LineBreaker, MeasuresAFewPrefixesPerLine) {
  // 2,000 full lines of 10 wide characters and 2,000 short lines ended by CR LF.
  QString text;
  for (int i = 0; i < 2000; ++i) text += QString(10, u'あ');
  for (int i = 0; i < 2000; ++i) text += u"short\r\n"_qs;
  const Breaking result = breakAll(text);
  ASSERT_EQ(result.lines.size(), 4000);
  EXPECT_LT(result.measurements, 4 * 4000);
}

TEST(LineBreaker, OneHugeLineCostsLogarithmicMeasurements) {
  const QString text(2'000'000, u'a');
  LineBreaker breaker(text);
  qsizetype measured = 0;
  const LineBreak line = breaker.next(0, [&](QStringView candidate) {
    // Adds up the lengths measured, not the calls: a single probe of half the text, 1,000,000
    // characters, would already exceed the limit of 200.
    measured += candidate.size();
    return fitsWidth(candidate);
  });
  EXPECT_EQ(line.length, 20);
  EXPECT_LT(measured, 200);
}

}  // namespace
}  // namespace koromi::printing
