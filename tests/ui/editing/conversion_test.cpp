// The whole-text conversions through the Edit menu and the context menu.
#include "framefixture.h"

#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/documentview.h"
#include "ui/document/textbox.h"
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

// "≒" read in its NEC row 13 form beside kana, Latin and width: after a
// conversion and its undo the text, the selection and the bytes saved are
// the ones read; redo gives the conversion back.
TEST_P(Conversions, UndoGivesBackTheTextItsFileFormsAndTheSelection) {
  const QByteArray bytes = "\x87\x90\x82\xa9\x82\xc8\x83J\x83i Ab \x82`\xb6\xde\r\n\x87\x90x\r\n";
  writeFile(path("forms.txt"), bytes);
  document::frmEdit *doc = open(path("forms.txt"));
  const QString read = doc->txtEdit->Text();
  const auto forms = doc->txtEdit->altForms();
  ASSERT_EQ(forms.size(), 2u);
  doc->txtEdit->setSelStart(3);
  doc->txtEdit->setSelLength(4);
  (doc->*GetParam().menuItem)->trigger();
  const QString converted = editing::convertText(read, GetParam().conversion);
  ASSERT_EQ(doc->txtEdit->Text(), converted);
  doc->txtEdit->Undo();
  EXPECT_EQ(doc->txtEdit->Text(), read);
  EXPECT_EQ(doc->txtEdit->SelStart(), 3);
  EXPECT_EQ(doc->txtEdit->SelLength(), 4);
  ASSERT_EQ(doc->txtEdit->altForms().size(), forms.size());
  for (size_t k = 0; k < forms.size(); ++k) {
    EXPECT_EQ(doc->txtEdit->altForms()[k].pos, forms[k].pos);
    EXPECT_EQ(doc->txtEdit->altForms()[k].bytes, forms[k].bytes);
  }
  doc->txtEdit->Redo();
  EXPECT_EQ(doc->txtEdit->Text(), converted);
  doc->txtEdit->Undo();
  ASSERT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(path("forms.txt")), bytes);
}

INSTANTIATE_TEST_SUITE_P(All, Conversions, ::testing::ValuesIn(CONVERSIONS),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::test
