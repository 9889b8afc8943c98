// The main frame: start-up, toolbar, status bar panel 1, exit and closing.
#include "framefixture.h"

#include "ui/app/appconstants.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace koromi::test {
namespace {

// Drives the main frame through its public calls, menu items and buttons and reads back what the
// user would see. Each test starts from the frame with its one untitled window. Answers to message
// boxes and file dialogs are queued in `dialogs` before the action that asks for them and are used
// up in that order. `programEnds` tells whether an exit went through, and settle() comes before
// checks that depend on pending events.
QStringList menuTitles(QMenuBar *bar) {
  QStringList titles;
  for (QAction *a : bar->actions()) titles << a->text();
  return titles;
}

class FrameStart : public FrameTest {};

TEST_F(FrameStart, OpensOneUntitledWindowWithEverythingInPlace) {
  EXPECT_EQ(frame->windowTitle(), app::APP_TITLE);
  ASSERT_EQ(frame->documents().size(), 1);
  document::frmEdit *doc = active();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Caption(), app::UNTITLED_CAPTION);
  EXPECT_EQ(frame->panel1(), app::UNTITLED_CAPTION);
  EXPECT_FALSE(doc->isModified());
  EXPECT_EQ(menuTitles(frame->menuBar()),
            (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "ウィンドウ(&W)"}));
  for (const QString &key : {app::KEY_NEW, app::KEY_OPEN, app::KEY_SAVE, app::KEY_PRINT, app::KEY_CUT, app::KEY_COPY,
                             app::KEY_PASTE, app::KEY_SEARCH})
    EXPECT_TRUE(frame->isButtonEnabled(key)) << key.toStdString();
  EXPECT_TRUE(frame->toolbar()->isVisible());
  EXPECT_TRUE(frame->frameToolbarItem()->isChecked());
  EXPECT_EQ(frame->toolbar()->actions().size(), 11);
  EXPECT_EQ(frame->toolbarButton(app::KEY_NEW)->toolTip(), QStringLiteral("[ファイル］-[新規作成]"));
}

TEST_F(FrameStart, ToolbarDispatchesByExactKeyOnly) {
  frame->ButtonClick(app::KEY_NEW);
  EXPECT_EQ(frame->documents().size(), 2);
  // A trailing space or half-width letters make a different key, so neither call opens a window
  // and the count stays at 2.
  frame->ButtonClick(QStringLiteral("新規作成 "));
  frame->ButtonClick(QStringLiteral("ｺﾋﾟｰ"));
  EXPECT_EQ(frame->documents().size(), 2);
}

TEST_F(FrameStart, ToolbarMarksOfTwoWindows) {
  document::frmEdit *a = active();
  document::frmEdit *b = frame->edit().NewDocument();
  settle();
  frame->activateDocument(a);
  // One trigger clears the mark of this window and of the frame and hides the toolbar, but leaves
  // the other window's mark alone.
  a->mnuToolBar->trigger();
  EXPECT_FALSE(a->mnuToolBar->isChecked());
  EXPECT_FALSE(frame->toolbarMark());
  EXPECT_TRUE(b->mnuToolBar->isChecked());
  EXPECT_FALSE(frame->toolbar()->isVisibleTo(frame.get()));

  frame->activateDocument(b);
  // The toolbar is toggled, not set to the window's mark: b's mark goes off while the hidden
  // toolbar comes back.
  b->mnuToolBar->trigger();
  EXPECT_FALSE(b->mnuToolBar->isChecked());
  EXPECT_TRUE(frame->toolbarMark());
  EXPECT_TRUE(frame->toolbar()->isVisibleTo(frame.get()));
}

TEST_F(FrameStart, WindowOpenedWhileToolbarHiddenStartsChecked) {
  // Hides the toolbar by the frame's own item, with no document's mark involved.
  frame->frameToolbarItem()->trigger();
  EXPECT_FALSE(frame->toolbar()->isVisibleTo(frame.get()));
  document::frmEdit *c = frame->edit().NewDocument();
  settle();
  // A new window's mark starts checked whatever the toolbar's state, so the first trigger below
  // clears the mark and shows the toolbar.
  EXPECT_TRUE(c->mnuToolBar->isChecked());
  c->mnuToolBar->trigger();
  EXPECT_TRUE(frame->toolbar()->isVisibleTo(frame.get()));
  EXPECT_FALSE(c->mnuToolBar->isChecked());
}

TEST_F(FrameStart, LastWindowClosedGivesBackTheFrameMenus) {
  QMdiSubWindow *window = frame->mdiArea()->subWindowList().constFirst();
  window->close();
  settle();
  EXPECT_TRUE(frame->documents().isEmpty());
  // Without a document the bar falls back to the frame's own two menus; 編集 and ウィンドウ go with the
  // last window.
  EXPECT_EQ(menuTitles(frame->menuBar()), (QStringList{"ファイル(&F)", "表示(&V)"}));
  for (const QString &key : app::DOCUMENT_BUTTON_KEYS)
    EXPECT_FALSE(frame->isButtonEnabled(key)) << key.toStdString();
  EXPECT_TRUE(frame->isButtonEnabled(app::KEY_NEW));
  EXPECT_TRUE(frame->isButtonEnabled(app::KEY_OPEN));
  EXPECT_EQ(frame->panel1(), app::UNTITLED_CAPTION);
  frame->ButtonClick(app::KEY_CUT);  // no document: nothing happens, nothing fails
  frame->ButtonClick(app::KEY_NEW);
  settle();
  EXPECT_TRUE(frame->isButtonEnabled(app::KEY_SAVE));
}

TEST_F(FrameStart, PanelOneFollowsActivationOnly) {
  document::frmEdit *a = active();
  const QString file = path("a.txt");
  // The answer has to be queued before SaveDocumentAs, which asks for the file name.
  dialogs.then(SaveAnswer{file});
  ASSERT_TRUE(frame->edit().SaveDocumentAs(*a));
  EXPECT_EQ(a->Caption(), file);
  EXPECT_EQ(frame->panel1(), app::UNTITLED_CAPTION);  // not yet activated again
  frame->edit().NewDocument();
  settle();
  // The new untitled window is now the active one, so this caption is its own and no longer the
  // stale one of the first window.
  EXPECT_EQ(frame->panel1(), app::UNTITLED_CAPTION);
  frame->activateDocument(a);
  settle();
  EXPECT_EQ(frame->panel1(), file);
}

class Exit : public FrameTest {
 protected:
  // Three modified windows A, B, C created in that order.
  void makeThree() {
    // With the window the frame starts with, two more make three.
    for (int i = 0; i < 2; ++i) frame->edit().NewDocument();
    settle();
    docs = frame->documents();
    // Setting the text marks each document as modified, which makes the exit ask about it.
    for (document::frmEdit *d : docs) d->txtEdit->setText(QStringLiteral("x"));
  }
  QList<document::frmEdit *> docs;
};

TEST_F(Exit, UnmodifiedWindowsCloseWithoutQuestions) {
  frame->edit().NewDocument();
  frame->edit().ExitApplication();
  settle();
  EXPECT_EQ(programEnds, 1);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Exit, AsksNewestFirstAndStopsAtTheFirstRefusal) {
  makeThree();
  // No lets C, the newest, close unsaved; Cancel at B stops the exit. A is never asked, hence two
  // messages and A and B left open.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::Cancel);
  frame->edit().ExitApplication();
  settle();
  EXPECT_EQ(programEnds, 0);
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(frame->documents(), (QList<document::frmEdit *>{docs[0], docs[1]}));
  EXPECT_TRUE(docs[1]->isModified());
}

TEST_F(Exit, FailedSaveCallsTheExitOff) {
  makeThree();
  // The save goes to the path in the caption. Its folder does not exist, so writing fails.
  docs[2]->setCaption(path("missing-folder/c.txt"));
  dialogs.message(app::MsgAnswer::Yes).message(app::MsgAnswer::OK);  // the save prompt, then the failure
  frame->edit().ExitApplication();
  settle();
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents().size(), 3);
  EXPECT_TRUE(docs[2]->isModified());
  // The second message is the failure notice, and it has to name the file that could not be
  // written.
  EXPECT_TRUE(dialogs.messages()[1].text.contains(path("missing-folder/c.txt")));
}

TEST_F(Exit, ClosingTheFrameWithARefusalLeavesEveryWindowInPlace) {
  makeThree();
  // The same answers as for ExitApplication, with another outcome: C has agreed with No, but it
  // stays open because B refuses, so all three windows remain.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::Cancel);
  EXPECT_FALSE(frame->close());
  settle();
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents().size(), 3);
  for (QMdiSubWindow *w : frame->mdiArea()->subWindowList()) EXPECT_TRUE(w->isVisible());
  // The next exit asks the window that had agreed once more.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::No);
  EXPECT_TRUE(frame->close());
  settle();
  EXPECT_EQ(programEnds, 1);
}

TEST_F(Exit, ArrangementTilesOneWindowOverTheWholeArea) {
  frame->Arrange(1);
  QMdiSubWindow *window = frame->mdiArea()->subWindowList().constFirst();
  EXPECT_EQ(window->geometry(), frame->mdiArea()->viewport()->rect());
  frame->Arrange(3);  // no minimised window: nothing moves
  EXPECT_EQ(window->geometry(), frame->mdiArea()->viewport()->rect());
  frame->edit().NewDocument();
  frame->Arrange(1);
  const auto windows = frame->mdiArea()->subWindowList(QMdiArea::CreationOrder);
  // QRect::bottom() is the last row inside the rectangle, one less than top plus height. A window
  // at 0 with height 100 has bottom 99, and the next one begins at 100.
  EXPECT_EQ(windows[0]->geometry().bottom() + 1, windows[1]->geometry().top());
  EXPECT_EQ(windows[1]->width(), frame->mdiArea()->viewport()->width());
}

TEST_F(Exit, CascadeKeepsTheActiveWindowInFrontAndEveryTitleInSight) {
  document::frmEdit *first = active();
  frame->edit().NewDocument();
  frame->edit().NewDocument();
  settle();
  // The oldest window is brought to the front first, so that creation order and stacking order
  // differ and the cascade has to follow the latter.
  frame->activateDocument(first);
  settle();
  frame->Arrange(0);
  const auto stack = frame->mdiArea()->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(stack.size(), 3);
  // StackingOrder lists the windows from the back to the front, so the last one is the topmost.
  EXPECT_EQ(stack.constLast()->widget(), first);
  EXPECT_EQ(active(), first);
  // Each window lies lower than the one behind it, so no title bar is covered.
  for (qsizetype i = 1; i < stack.size(); ++i) EXPECT_GT(stack[i]->y(), stack[i - 1]->y());
}

}  // namespace
}  // namespace koromi::test
