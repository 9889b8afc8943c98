// The whole-text conversions through the Edit menu and the context menu.
#include "framefixture.h"

#include "ui/document/documentview.h"
#include "core/editing/convert.h"


namespace koromi::test {
namespace {

const QString MIXED = QStringLiteral("Abc ＸＹＺ ｘ１ かなカナ ｶﾞｷﾞ 漢字\r\nend");

struct ConversionCase {
  const char *name;
  QAction *document::frmEdit::*menuItem;
  QAction *document::frmEdit::*contextItem;
  editing::Conversion conversion;
};

const ConversionCase CONVERSIONS[] = {
    {"Lower", &document::frmEdit::mnuLcase, &document::frmEdit::mnuLcaseSC, editing::Conversion::Lower},
    {"Upper", &document::frmEdit::mnuUcase, &document::frmEdit::mnuUcaseSC, editing::Conversion::Upper},
    {"Hiragana", &document::frmEdit::mnuHiragana, &document::frmEdit::mnuHiraganaSC, editing::Conversion::Hiragana},
    {"Katakana", &document::frmEdit::mnuKatakana, &document::frmEdit::mnuKatakanaSC, editing::Conversion::Katakana},
    {"Narrow", &document::frmEdit::mnuNarrow, &document::frmEdit::mnuNarrowSC, editing::Conversion::Narrow},
    {"Wide", &document::frmEdit::mnuWide, &document::frmEdit::mnuWideSC, editing::Conversion::Wide}};

void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }

class Conversions : public FrameTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, MenuItemAndTwinConvertTheWholeTextInOneUndoStep) {
  const ConversionCase &c = GetParam();
  const QString expected = editing::convertText(MIXED, c.conversion);
  ASSERT_NE(expected, MIXED);
  writeFile(path("a.txt"), {});
  for (QAction *document::frmEdit::*route : {c.menuItem, c.contextItem}) {
    document::frmEdit *doc = open(path("a.txt"), true);  // read-only documents are converted too
    doc->txtEdit->setText(MIXED);
    doc->txtEdit->clearUndo();
    doc->document().markSaved();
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
  document::frmEdit *doc = open(path("kanji.txt"));
  (doc->*GetParam().menuItem)->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("漢字\r\n"));
  EXPECT_FALSE(doc->isModified());
  EXPECT_FALSE(doc->txtEdit->isUndoAvailable());
}

INSTANTIATE_TEST_SUITE_P(All, Conversions, ::testing::ValuesIn(CONVERSIONS),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::test
