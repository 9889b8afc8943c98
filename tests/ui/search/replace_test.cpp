// The Replace dialog: layout, prefill, Replace, Find next and Replace All.
#include "searchtesting.h"

#include "userlayout.h"

#include <QLabel>

namespace koromi::test {
namespace {

using Replace = SearchTest;

// Nothing cut off or overlapping, Tab through the controls in their order,
// the dialog fixed in size and on the screen; captions as written.
TEST_F(Replace, DialogShowsEveryControlWholeInTabOrder) {
  document(QStringLiteral("abc"));
  search::frmReplace *dlg = showReplace();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("文字列の置換"));
  EXPECT_EQ(dlg->parent(), frame.get());
  // This order serves as the Tab order and, with the two labels put in front, as the list of
  // controls that must be visible.
  const QList<QWidget *> tabs = {dlg->txtSearch, dlg->txtReplace, dlg->chkKubetu, dlg->chkTop,
                                 dlg->cmdNext,   dlg->cmdReplace, dlg->cmdReplaceAll,
                                 dlg->cmdCancel};
  expectLaidOutForTheUser(*dlg, QList<QWidget *>{dlg->lblSearch, dlg->lblReplace} + tabs, tabs);
  EXPECT_EQ(dlg->lblSearch->buddy(), dlg->txtSearch);
  EXPECT_EQ(dlg->lblReplace->buddy(), dlg->txtReplace);
  EXPECT_TRUE(dlg->lblSearch->alignment() & Qt::AlignRight);
  EXPECT_TRUE(dlg->lblReplace->alignment() & Qt::AlignRight);
  const QStringList captions = {dlg->lblSearch->text(), dlg->lblReplace->text(),
                                dlg->cmdNext->text(),   dlg->cmdReplace->text(),
                                dlg->cmdReplaceAll->text(), dlg->cmdCancel->text()};
  EXPECT_EQ(captions, QStringList({"検索文字列(&F)：", "置換文字列(&I)：", "次を検索(&N)",
                                   "置換(&R)", "全て置換(&A)", "キャンセル"}));
  // Enter stands for Replace, not for Find next.
  EXPECT_TRUE(dlg->cmdReplace->isDefault());
}

// Only the search text is taken from the selection. Unlike in the Find dialog, the from-the-top
// box starts unchecked, so the first click works from the selection.
TEST_F(Replace, PrefillLeavesTheOtherControlsAsDrawn) {
  document(QStringLiteral("cat dog"), 4, 3);
  search::frmReplace *dlg = showReplace();
  EXPECT_EQ(dlg->txtSearch->text(), QStringLiteral("dog"));
  EXPECT_EQ(dlg->txtSearch->selectedText(), QStringLiteral("dog"));
  EXPECT_TRUE(dlg->txtReplace->text().isEmpty());
  EXPECT_FALSE(dlg->chkKubetu->isChecked());
  EXPECT_FALSE(dlg->chkTop->isChecked());
  EXPECT_FALSE(dlg->blnReplaceDone);
}

// One click does two steps: it replaces the selected occurrence, then selects the next. "cat" to
// "ox" shortens the text by one, so the next "cat" moves from 8 to 7, and after the second
// replacement the last one moves from 11 to 10. The third click replaces that one, finds no other
// and sets the done flag.
TEST_F(Replace, EachClickReplacesTheSelectedOccurrenceAndSelectsTheNext) {
  document::frmEdit *doc = document(QStringLiteral("cat dog cat cat"), 0, 3);
  search::frmReplace *dlg = showReplace();
  dlg->txtReplace->setText(QStringLiteral("ox"));
  dlg->cmdReplace->click();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("ox dog cat cat"));
  EXPECT_EQ(selectionOf(doc), Sel(7, 3));
  EXPECT_TRUE(hasFocus(doc));
  dlg->cmdReplace->click();
  EXPECT_EQ(selectionOf(doc), Sel(10, 3));
  EXPECT_FALSE(dlg->blnReplaceDone);
  clickToEnd(dlg->cmdReplace);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("ox dog ox ox"));
  EXPECT_EQ(selectionOf(doc), Sel(12, 0));  // the caret behind the last replacement
  EXPECT_TRUE(dlg->blnReplaceDone);
  EXPECT_EQ(endMessages(REPLACE_END), 1);
  EXPECT_TRUE(hasFocus(doc));
  EXPECT_TRUE(doc->isModified());
}

// Replace looks from the selection start, Find next from behind the selection.
TEST_F(Replace, ReplaceAndFindNextStartAtDifferentPlaces) {
  // Find next starts behind the selection, at 4, and finds the "ab" at 6. Replace starts at 1 and
  // finds the one at 3; as the selected "b a" does not match, that click only selects and changes
  // no text.
  document::frmEdit *doc = document(QStringLiteral("ab ab ab"), 1, 3);  // "b a" is no occurrence
  search::frmReplace *dlg = showReplace();
  dlg->txtSearch->setText(QStringLiteral("ab"));
  dlg->txtReplace->setText(QStringLiteral("X"));
  // Set by hand so that the checks can tell a flag left alone by Find next from one cleared by
  // Replace.
  dlg->blnReplaceDone = true;
  dlg->cmdNext->click();
  EXPECT_EQ(selectionOf(doc), Sel(6, 2));
  EXPECT_TRUE(dlg->blnReplaceDone);  // Find next leaves the flag alone
  select(doc, 1, 3);
  dlg->cmdReplace->click();
  EXPECT_EQ(selectionOf(doc), Sel(3, 2));
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("ab ab ab"));
  EXPECT_FALSE(dlg->blnReplaceDone);
  // From behind the last "ab" there is nothing left. Find next in this dialog uses the same end
  // message as Replace.
  select(doc, 6, 2);
  clickToEnd(dlg->cmdNext);
  EXPECT_EQ(endMessages(REPLACE_END), 1);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("ab ab ab"));
}

// One row for the Replace All test. Starts, lengths and carets count UTF-16 units, not bytes of
// the literals, and the expected text and caret hold both for one Replace All and for single
// clicks.
struct AllCase {
  const char *name;
  const char *text;
  qsizetype selStart, selLength;
  const char *search, *replacement;
  bool fromTop, exact;
  const char *expected;
  qsizetype caret;
};

// The caret ends behind the last replacement, and new text is not searched again as the search
// moves on: "aaa" with "a" to "aa" gives six letters and stops. From the top, a selected
// occurrence is still replaced first. "ab-ab" with the second "ab" selected becomes "ab-abab"; the
// pass from the top then turns each of the three "ab" into "abab", giving "abab-abababab" with the
// caret at 13.
const AllCase ALL_CASES[] = {
    {"grows", "aaa", 0, 0, "a", "aa", false, false, "aaaaaa", 6},
    {"shrinks", "aaa", 0, 0, "aa", "b", false, false, "ba", 1},
    {"deletes", "a-b-a", 0, 0, "a", "", false, false, "-b-", 3},
    {"keepsWhatLiesBefore", "xa ya xa", 3, 0, "a", "o", false, false, "xa yo xo", 8},
    {"fromTop", "xa ya xa", 3, 0, "a", "o", true, false, "xo yo xo", 8},
    {"fromTopReplacesTheSelectionFirst", "ab-ab", 3, 2, "ab", "abab", true, false,
     "abab-abababab", 13},
    {"selectionFirst", "ab-ab", 3, 2, "ab", "c", false, false, "ab-c", 4},
    {"ignoresCaseAndWidth", "ABC ａｂｃ abc", 0, 0, "abc", "xY", false, false, "xY xY xY", 8},
    {"exact", "ABC ａｂｃ abc", 0, 0, "abc", "xY", false, true, "ABC ａｂｃ xY", 10},
    {"overLines", "a\r\nb\r\na", 0, 0, "a", "c\r\nd", false, false, "c\r\nd\r\nb\r\nc\r\nd", 13},
    {"leavesAVoicedHalfwidthKanaWhole", "ｶﾞｽとカ", 0, 0, "カ", "キ", false, false, "ｶﾞｽとキ", 5},
    {"replacesMatchesOfAnotherLength", "ガスとｶﾞｽ", 0, 0, "ガス", "瓦斯", false, false, "瓦斯と瓦斯", 5},
};

// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const AllCase &c, std::ostream *os) { *os << c.name; }

class ReplaceAllCases : public SearchTest, public ::testing::WithParamInterface<AllCase> {
 protected:
  // Runs twice in each test, the second time on the dialog left open by the first. Text, selection
  // and options are all set again, since the first run has changed the text and cleared the
  // from-the-top box. The search field is filled after opening so that it overrides the prefill.
  search::frmReplace *setUpCase(document::frmEdit *doc, const AllCase &c) {
    doc->txtEdit->setText(QString::fromUtf8(c.text));
    select(doc, c.selStart, c.selLength);
    search::frmReplace *dlg = search::openDialog<search::frmReplace>(*frame);
    if (!dlg) dlg = showReplace();
    dlg->txtSearch->setText(QString::fromUtf8(c.search));
    dlg->txtReplace->setText(QString::fromUtf8(c.replacement));
    dlg->chkTop->setChecked(c.fromTop);
    dlg->chkKubetu->setChecked(c.exact);
    return dlg;
  }
};

TEST_P(ReplaceAllCases, GivesWhatRepeatedReplaceClicksGive) {
  const AllCase &c = GetParam();
  document::frmEdit *doc = active();
  search::frmReplace *dlg = setUpCase(doc, c);
  clickToEnd(dlg->cmdReplaceAll);
  EXPECT_EQ(doc->txtEdit->Text(), QString::fromUtf8(c.expected));
  EXPECT_EQ(selectionOf(doc), Sel(c.caret, 0));
  EXPECT_TRUE(dlg->blnReplaceDone);
  EXPECT_FALSE(dlg->chkTop->isChecked());
  // Counted before the clicks by hand, which bring an end message of their own.
  EXPECT_EQ(endMessages(REPLACE_END), 1);
  EXPECT_TRUE(hasFocus(doc));

  // The same by hand, one Replace click after another.
  dlg = setUpCase(doc, c);
  // Replace All has left the flag set; without this reset the loop below would not click at all.
  dlg->blnReplaceDone = false;
  dialogs.message(app::MsgAnswer::OK);  // only the last click tells the end
  // The flag ends the loop once nothing is left to find. The limit of 100 turns a replacement that
  // never finishes into a failed check instead of a hanging test.
  for (int clicks = 0; !dlg->blnReplaceDone && clicks < 100; ++clicks) dlg->cmdReplace->click();
  EXPECT_EQ(doc->txtEdit->Text(), QString::fromUtf8(c.expected));
  EXPECT_EQ(selectionOf(doc), Sel(c.caret, 0));
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllCases, ::testing::ValuesIn(ALL_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// Two replacements are made, yet a single undo brings back the original text and leaves nothing
// more to undo. The locked text box does not stop Replace All.
TEST_F(Replace, ReplaceAllIsOneUndoStepAndChangesReadOnlyDocuments) {
  writeFile(path("a.txt"), "one a, two a\r\n");
  document::frmEdit *doc = open(path("a.txt"), true);
  ASSERT_TRUE(doc->txtEdit->Locked());
  search::frmReplace *dlg = showReplace();
  dlg->txtSearch->setText(QStringLiteral("a"));
  dlg->txtReplace->setText(QStringLiteral("an"));
  clickToEnd(dlg->cmdReplaceAll);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("one an, two an\r\n"));
  EXPECT_TRUE(doc->isModified());
  doc->txtEdit->Undo();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("one a, two a\r\n"));
  EXPECT_FALSE(doc->txtEdit->isUndoAvailable());
}

// The ｶ of ｶﾞ, selected by hand, is no カ: Replace leaves it.
TEST_F(Replace, ASelectionThatCutsAKanaFromItsMarkIsNoOccurrence) {
  // The selection covers one of the two characters that form the voiced kana. The check has to
  // look past the selection's end, or the mark would be left behind a キ.
  document::frmEdit *doc = document(QStringLiteral("ｶﾞ"), 0, 1);
  search::frmReplace *dlg = showReplace();
  dlg->txtSearch->setText(QStringLiteral("カ"));
  dlg->txtReplace->setText(QStringLiteral("キ"));
  clickToEnd(dlg->cmdReplace);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("ｶﾞ"));
  EXPECT_EQ(selectionOf(doc), Sel(0, 1));
  EXPECT_EQ(endMessages(REPLACE_END), 1);
}

TEST_F(Replace, NothingToReplaceLeavesTextAndSelection) {
  document::frmEdit *doc = document(QStringLiteral("abc"), 1, 1);
  search::frmReplace *dlg = showReplace();
  // Filling the document has marked it as changed, so the mark is cleared here for the check at
  // the end to mean something.
  doc->document().markSaved();
  const QStringList searches = {"zz", ""};  // an empty search text finds nothing
  for (const QString &search : searches) {
    dlg->txtSearch->setText(search);
    dlg->txtReplace->setText(QStringLiteral("x"));
    clickToEnd(dlg->cmdReplaceAll);
    clickToEnd(dlg->cmdReplace);
    EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("abc"));
    EXPECT_EQ(selectionOf(doc), Sel(1, 1));
  }
  EXPECT_FALSE(doc->isModified());
  // Two search texts with two buttons each, and every click tells the end.
  EXPECT_EQ(endMessages(REPLACE_END), 4);
}

TEST_F(Replace, ClicksWithoutADocumentDoNothing) {
  document(QStringLiteral("abc"), 0, 1);
  search::frmReplace *dlg = showReplace();
  dialogs.message(app::MsgAnswer::No);  // not saved
  auto *window = qobject_cast<QWidget *>(active()->parentWidget());
  ASSERT_TRUE(window->close());
  settle();
  // All three buttons stay silent: an end message from one of them would raise the count above the
  // single save prompt.
  for (QPushButton *button : {dlg->cmdNext, dlg->cmdReplace, dlg->cmdReplaceAll}) button->click();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dialogs.messages().size(), 1u);  // the save prompt alone
}

// Both dialogs are open at once and prefilled with "ab", but text typed into one does not reach
// the other. Asking for Replace again returns the open dialog without a new prefill.
TEST_F(Replace, FindAndReplaceDialogsAreSeparate) {
  document(QStringLiteral("abc"), 0, 2);
  search::frmSearch *find = showSearch();
  search::frmReplace *replace = showReplace();
  replace->txtSearch->setText(QStringLiteral("other"));
  EXPECT_EQ(find->txtSearch->text(), QStringLiteral("ab"));
  active()->mnuReplaceSC->trigger();
  EXPECT_EQ(search::openDialog<search::frmReplace>(*frame), replace);
  EXPECT_EQ(replace->txtSearch->text(), QStringLiteral("other"));
}

}  // namespace
}  // namespace koromi::test
