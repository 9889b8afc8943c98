// The Find dialog: layout, prefill, the search steps and the dialog's life.
#include "searchtesting.h"

#include "userlayout.h"

#include <QLabel>
#include <QTest>

namespace koromi::test {
namespace {

using Find = SearchTest;

// Nothing cut off or overlapping, Tab through the controls in their order,
// the dialog fixed in size and on the screen; captions as written.
TEST_F(Find, DialogShowsEveryControlWholeInTabOrder) {
  document(QStringLiteral("abc"));
  search::frmSearch *dlg = showSearch();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("文字列の検索"));
  // The dialog is a modeless child of the frame, so it can stay open while documents are switched,
  // searched or closed beneath it.
  EXPECT_EQ(dlg->parent(), frame.get());
  EXPECT_FALSE(dlg->isModal());
  const Qt::WindowFlags flags = dlg->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // The first list holds what must be fully visible, the second the Tab stops in order. The label
  // is missing from the second because it takes no Tab focus; its &F key goes to its buddy, the
  // text field.
  expectLaidOutForTheUser(*dlg, {dlg->lblSearch, dlg->txtSearch, dlg->chkKubetu, dlg->chkTop, dlg->cmdSearch, dlg->cmdCancel},
                          {dlg->txtSearch, dlg->chkKubetu, dlg->chkTop, dlg->cmdSearch, dlg->cmdCancel});
  EXPECT_EQ(dlg->lblSearch->text(), QStringLiteral("検索する文字列(&F)："));
  EXPECT_EQ(dlg->lblSearch->buddy(), dlg->txtSearch);
  EXPECT_EQ(dlg->chkKubetu->text(),
            QStringLiteral("大/小文字、全角/半角、カナ/ひらがなを区別する(&K)"));
  EXPECT_EQ(dlg->chkTop->text(), QStringLiteral("先頭から検索する(&T)"));
  EXPECT_EQ(dlg->cmdSearch->text(), QStringLiteral("検索(&S)"));
  EXPECT_EQ(dlg->cmdCancel->text(), QStringLiteral("キャンセル"));
  EXPECT_TRUE(dlg->cmdSearch->isDefault());
}

// A search goes on behind the previous match, not one character after its start: in "aaaa" the
// matches of "aa" are at 0 and 2, and the one at 1 is passed over. The third click finds nothing
// more, tells the end and leaves the last match selected.
TEST_F(Find, MatchesDoNotOverlapAndTheEndIsTold) {
  document::frmEdit *doc = document(QStringLiteral("aaaa"));
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("aa"));
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(0, 2));
  // The first click uses up the from-the-top option. Were the box still checked, the second click
  // would find the match at 0 again.
  EXPECT_FALSE(dlg->chkTop->isChecked());
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(2, 2));
  EXPECT_TRUE(dialogs.messages().empty());
  clickToEnd(dlg->cmdSearch);
  EXPECT_EQ(selectionOf(doc), Sel(2, 2));
  EXPECT_EQ(endMessages(FIND_END), 1);
  dlg->chkTop->setChecked(true);  // once more from the top
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(0, 2));
}

// Both cases leave no text to search: the caret at 3 in "abc" has nothing behind it although "c"
// lies just before, and an empty document has nothing even from the top. Each click must tell the
// end, hence two messages.
TEST_F(Find, CaretAtTheEndOrAnEmptyDocumentFindsNothing) {
  document::frmEdit *doc = document(QStringLiteral("abc"), 3);
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("c"));
  dlg->chkTop->setChecked(false);
  clickToEnd(dlg->cmdSearch);
  EXPECT_EQ(selectionOf(doc), Sel(3, 0));
  doc->txtEdit->setText({});
  dlg->chkTop->setChecked(true);
  clickToEnd(dlg->cmdSearch);
  EXPECT_EQ(endMessages(FIND_END), 2);
}

// The dialog opens with "abc" taken from the selection at 8 and with the from-the-top box checked,
// so the first click finds the "abc" at 0 and not the selected one.
TEST_F(Find, SelectionBecomesTheSearchTextAndTheFirstSearchStartsAtTheTop) {
  document::frmEdit *doc = document(QStringLiteral("abc xyz abc"), 8, 3);
  search::frmSearch *dlg = showSearch();
  EXPECT_EQ(dlg->txtSearch->text(), QStringLiteral("abc"));
  EXPECT_EQ(dlg->txtSearch->selectedText(), QStringLiteral("abc"));
  EXPECT_TRUE(dlg->chkTop->isChecked());
  EXPECT_FALSE(dlg->chkKubetu->isChecked());
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(0, 3));  // before the selected one
}

TEST_F(Find, ASelectionOverALineBreakIsFoundWhole) {
  // A line break counts as two positions. The second "x\r\ny" therefore starts at 5 and is 4 long,
  // and the search field must keep both characters of the break for the match at 0 to be found.
  document::frmEdit *doc = document(QStringLiteral("x\r\ny x\r\ny"), 5, 4);
  search::frmSearch *dlg = showSearch();
  EXPECT_EQ(dlg->txtSearch->text(), QStringLiteral("x\r\ny"));
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(0, 4));
}

TEST_F(Find, TextComparisonIgnoresCaseWidthAndKana) {
  struct Case { const char *search, *text; };
  // Each pair is searched twice, first loosely and then exactly. The rounds share one document
  // window and one dialog that keeps its state, so text and check boxes are set again each time.
  for (const Case c : {Case{"abc", "ABC"}, Case{"abc", "ＡＢＣ"}, Case{"abc", "ａｂｃ"},
                       Case{"かな", "カナ"}}) {
    const QString text = QStringLiteral("-- ") + QString::fromUtf8(c.text);
    document::frmEdit *doc = document(text);
    search::frmSearch *dlg = showSearch();
    dlg->txtSearch->setText(QString::fromUtf8(c.search));
    dlg->chkKubetu->setChecked(false);
    dlg->chkTop->setChecked(true);
    dlg->cmdSearch->click();
    // The prefix "-- " puts the match at 3, and it reaches to the end of the text. The failed
    // exact search below must leave this selection standing, and its message is counted once per
    // pair, 4 in all.
    EXPECT_EQ(selectionOf(doc), Sel(3, text.size() - 3)) << c.text;
    dlg->chkKubetu->setChecked(true);  // exact: only the same characters
    dlg->chkTop->setChecked(true);
    clickToEnd(dlg->cmdSearch);
    EXPECT_EQ(selectionOf(doc), Sel(3, text.size() - 3)) << c.text;
  }
  EXPECT_EQ(endMessages(FIND_END), 4);
}

// A half-width kana and its mark are one voiced kana, found and selected whole.
TEST_F(Find, SelectsAMatchOfAnotherLengthThanTheSearchText) {
  // Positions in this text: カス at 0, ｶﾞｽ at 3 to 5, パス at 7. The two characters of "ガス" match
  // three in the document, and the three of "ﾊﾟｽ" match two, so the length selected has to come
  // from the text found and not from the search text.
  document::frmEdit *doc = document(QStringLiteral("カス ｶﾞｽ パス"));
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("ガス"));
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(3, 3));
  EXPECT_EQ(doc->txtEdit->SelText(), QStringLiteral("ｶﾞｽ"));
  dlg->txtSearch->setText(QStringLiteral("ﾊﾟｽ"));
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(7, 2));
  dlg->txtSearch->setText(QStringLiteral("カ"));
  dlg->chkTop->setChecked(true);
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(doc), Sel(0, 1));
  clickToEnd(dlg->cmdSearch);  // not the ｶ of ｶﾞ
  EXPECT_EQ(selectionOf(doc), Sel(0, 1));
  EXPECT_EQ(endMessages(FIND_END), 1);
}

// The dialog keeps no search position of its own. In the first window the selection at 2 makes the
// search start at 3 and find 4; in the second the caret at 0 leads to 2. The last check shows that
// searching one window does not move the selection of the other.
TEST_F(Find, EachClickSearchesTheActiveWindowFromItsOwnSelection) {
  document::frmEdit *first = document(QStringLiteral("x-x-x"), 2, 1);
  document::frmEdit *second = frame->edit().NewDocument();
  settle();
  second->txtEdit->setText(QStringLiteral("..x"));
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("x"));
  dlg->chkTop->setChecked(false);
  frame->activateDocument(first);
  settle();
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(first), Sel(4, 1));
  frame->activateDocument(second);
  settle();
  select(second, 0, 0);
  dlg->cmdSearch->click();
  EXPECT_EQ(selectionOf(second), Sel(2, 1));
  EXPECT_EQ(selectionOf(first), Sel(4, 1));
}

TEST_F(Find, FocusGoesBackToTheDocumentAfterEveryClick) {
  document::frmEdit *doc = document(QStringLiteral("ab"));
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("b"));
  dlg->cmdSearch->click();
  EXPECT_TRUE(hasFocus(doc));
  // The focus is put back into the dialog first; otherwise the check after the second click would
  // pass on the focus left by the first. This click also has a message to answer before the focus
  // returns.
  dlg->activateWindow();
  dlg->txtSearch->setFocus();
  settle();
  clickToEnd(dlg->cmdSearch);
  EXPECT_TRUE(hasFocus(doc));
}

// The selected "a" is still there when the dialog is asked for again, so a second prefill would
// show up as "a" in place of "typed". The toolbar key and the menu shortcut must both lead to the
// one existing dialog.
TEST_F(Find, ShowingItAgainKeepsItsContents) {
  document(QStringLiteral("abc"), 0, 1);
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("typed"));
  dlg->chkKubetu->setChecked(true);
  dlg->chkTop->setChecked(false);
  frame->ButtonClick(app::KEY_SEARCH);
  active()->mnuSearchSC->trigger();
  settle();
  ASSERT_EQ(frame->findChildren<search::frmSearch *>().size(), 1);
  EXPECT_EQ(search::openDialog<search::frmSearch>(*frame), dlg);
  EXPECT_EQ(dlg->txtSearch->text(), QStringLiteral("typed"));
  EXPECT_TRUE(dlg->chkKubetu->isChecked());
  EXPECT_FALSE(dlg->chkTop->isChecked());
}

// Cancel, Esc and the close box destroy the dialog; the next one starts anew.
TEST_F(Find, ClosingDestroysItAndTheNextOneStartsAfresh) {
  const std::function<void(search::frmSearch *)> closings[] = {
      [](search::frmSearch *d) { d->cmdCancel->click(); },
      [](search::frmSearch *d) { QTest::keyClick(d->txtSearch, Qt::Key_Escape); },
      [](search::frmSearch *d) { d->close(); }};
  for (const auto &closeIt : closings) {
    document(QStringLiteral("abc def"), 0, 3);
    search::frmSearch *dlg = showSearch();
    dlg->txtSearch->setText(QStringLiteral("typed"));
    dlg->chkKubetu->setChecked(true);
    dlg->chkTop->setChecked(false);
    // The guarded pointer turns null when the dialog is deleted, which tells destroying from mere
    // hiding. The plain pointer must not be used after the events have been settled, until it is
    // assigned again.
    QPointer<search::frmSearch> closed = dlg;
    closeIt(dlg);
    settle();
    EXPECT_FALSE(closed);
    // A different selection from the one the first dialog opened with, so "def" can only come from
    // a new prefill.
    select(active(), 4, 3);
    active()->mnuSearch->trigger();  // reopened before the old one is gone
    dlg = search::openDialog<search::frmSearch>(*frame);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->txtSearch->text(), QStringLiteral("def"));
    EXPECT_FALSE(dlg->chkKubetu->isChecked());
    EXPECT_TRUE(dlg->chkTop->isChecked());
    // Closed again so that the next way of closing starts with a new dialog as well.
    dlg->cmdCancel->click();
    settle();
  }
}

TEST_F(Find, ReopenedAtOnceAfterCancelIsANewDialog) {
  document(QStringLiteral("abc"));
  search::frmSearch *dlg = showSearch();
  dlg->txtSearch->setText(QStringLiteral("typed"));
  dlg->cmdCancel->click();
  // Called on the frame directly, as the fixture's own helper would settle events. While the old
  // dialog still exists its address cannot be used again, which makes the pointer comparison below
  // meaningful.
  frame->showSearch();  // the old one has not been deleted yet
  search::frmSearch *again = search::openDialog<search::frmSearch>(*frame);
  ASSERT_TRUE(again);
  EXPECT_NE(again, dlg);
  EXPECT_TRUE(again->isVisible());
  EXPECT_TRUE(again->txtSearch->text().isEmpty());
}

// The dialog outlives the last document. With no document active a click neither searches nor
// tells the end, so the message count stays at one.
TEST_F(Find, ClickWithoutADocumentDoesNothing) {
  document(QStringLiteral("abc"), 0, 1);
  search::frmSearch *dlg = showSearch();
  // The answer is queued before the close, because the changed text makes closing ask whether to
  // save.
  dialogs.message(app::MsgAnswer::No);  // not saved
  auto *window = qobject_cast<QWidget *>(active()->parentWidget());
  ASSERT_TRUE(window->close());
  settle();
  ASSERT_EQ(frame->activeDocument(), nullptr);
  dlg->cmdSearch->click();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dialogs.messages().size(), 1u);  // the save prompt alone
  EXPECT_FALSE(frame->isButtonEnabled(app::KEY_SEARCH));
}

}  // namespace
}  // namespace koromi::test
