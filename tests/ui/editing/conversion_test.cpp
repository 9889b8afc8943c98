// The whole-text conversions through the Edit menu and the context menu.
#include "framefixture.h"

#include "document/documentview.h"
#include "editing/convert.h"


namespace koromi::test {
namespace {

const QString MIXED = QStringLiteral("Abc ＸＹＺ ｘ１ かなカナ ｶﾞｷﾞ 漢字\r\nend");

struct ConversionCase {
  const char *name;
  QAction *frmEdit::*menuItem;
  QAction *frmEdit::*contextItem;
  Conversion conversion;
};

const ConversionCase CONVERSIONS[] = {
    {"Lower", &frmEdit::mnuLcase, &frmEdit::mnuLcaseSC, Conversion::Lower},
    {"Upper", &frmEdit::mnuUcase, &frmEdit::mnuUcaseSC, Conversion::Upper},
    {"Hiragana", &frmEdit::mnuHiragana, &frmEdit::mnuHiraganaSC, Conversion::Hiragana},
    {"Katakana", &frmEdit::mnuKatakana, &frmEdit::mnuKatakanaSC, Conversion::Katakana},
    {"Narrow", &frmEdit::mnuNarrow, &frmEdit::mnuNarrowSC, Conversion::Narrow},
    {"Wide", &frmEdit::mnuWide, &frmEdit::mnuWideSC, Conversion::Wide}};

void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }

class Conversions : public FrameTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, MenuItemAndTwinConvertTheWholeTextInOneUndoStep) {
  const ConversionCase &c = GetParam();
  const QString expected = convertText(MIXED, c.conversion);
  ASSERT_NE(expected, MIXED);
  writeFile(path("a.txt"), {});
  for (QAction *frmEdit::*route : {c.menuItem, c.contextItem}) {
    frmEdit *doc = open(path("a.txt"), true);  // read-only documents are converted too
    doc->txtEdit->setText(MIXED);
    doc->txtEdit->clearUndo();
    doc->txtEdit->Tag.clear();
    (doc->*route)->trigger();
    EXPECT_EQ(doc->txtEdit->Text(), expected);
    EXPECT_TRUE(doc->isModified());
    doc->txtEdit->Undo();
    EXPECT_EQ(doc->txtEdit->Text(), MIXED);
    EXPECT_FALSE(doc->txtEdit->isUndoAvailable());
  }
}

TEST_P(Conversions, TextItLeavesAsItIsStaysUnmodified) {
  writeFile(path("kanji.txt"), "\x8a\xbf\x8e\x9a\r\n");  // 漢字
  frmEdit *doc = open(path("kanji.txt"));
  (doc->*GetParam().menuItem)->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("漢字\r\n"));
  EXPECT_FALSE(doc->isModified());
  EXPECT_FALSE(doc->txtEdit->isUndoAvailable());
}

INSTANTIATE_TEST_SUITE_P(All, Conversions, ::testing::ValuesIn(CONVERSIONS),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::test
