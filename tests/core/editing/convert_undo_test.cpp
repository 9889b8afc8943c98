// A conversion made through the text buffer, a few lines at a time, gives
// what converting the whole text at once gives, and undo brings back the
// text and the remembered file forms exactly, as redo brings back the result.
#include "../document/bufferstate.h"
#include "core/document/textbuffer.h"
#include "core/editing/convert.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace koromi::editing {
namespace {

using document::TextBuffer;
using cp932::AltForm;

using document::testing_support::stateOf;

// Lines of everything the conversions touch, sound marks at line starts and
// a final sigma at a line end included; long enough for many pieces, and one
// line longer than a piece.
TextBuffer mixedBuffer() {
  const QString lines[] = {
      u"ﾞｶﾞカ゛か\u3099ゝヽヴヵヶ≒ＡＢｃ"_qs, u"ﾟはﾟ ΟΔΟΣ straße Å ǅ"_qs, u"漢字とかなと≒"_qs,
      u"\u3099ｶ"_qs, u""_qs, u"Ⅰ①㈱ＡＢＣａｂｃ"_qs};
  QString text;
  for (int i = 0; i < 60000; ++i) text += lines[i % 6] + (i % 2 ? u"\r\n"_qs : u"\n"_qs);
  text += QString(300000, u'か') + u"ﾞ≒ΟΣ"_qs;
  return document::testing_support::bufferWithNearlyEqualForms(text);
}

class ConvertThroughTheBuffer : public testing::TestWithParam<Conversion> {};

TEST_P(ConvertThroughTheBuffer, GivesTheWholeTextsConversionAndUndoesExactly) {
  TextBuffer buffer = mixedBuffer();
  const auto loaded = stateOf(buffer);
  const auto convert = [](QStringView lines) { return convertText(lines, GetParam()); };
  ASSERT_TRUE(buffer.transform(convert, {}));
  EXPECT_EQ(buffer.whole(), convertText(loaded.text, GetParam()));
  for (const AltForm &f : buffer.altForms()) ASSERT_EQ(buffer.whole()[f.pos], u'≒');
  const auto converted = stateOf(buffer);
  // A second conversion on top, then both undone and redone.
  const Conversion second = GetParam() == Conversion::Narrow ? Conversion::Wide : Conversion::Narrow;
  ASSERT_TRUE(buffer.transform([&](QStringView lines) { return convertText(lines, second); }, {}));
  buffer.undo();
  EXPECT_EQ(stateOf(buffer), converted);
  buffer.undo();
  EXPECT_EQ(stateOf(buffer), loaded);
  buffer.redo();
  EXPECT_EQ(stateOf(buffer), converted);
}

INSTANTIATE_TEST_SUITE_P(All, ConvertThroughTheBuffer,
                         testing::Values(Conversion::Lower, Conversion::Upper, Conversion::Hiragana,
                                         Conversion::Katakana, Conversion::Narrow, Conversion::Wide));

}  // namespace
}  // namespace koromi::editing
