// Document windows: loading, the text-dependent items, the save prompt, Open,
// Save and Save As, locking.
#include "framefixture.h"

#include "ui/app/appconstants.h"
#include "ui/document/documentview.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QMenu>
#include <QTest>

namespace koromi::test {
namespace {

// Drives document windows through the frame's commands and simulated keys, then checks text,
// caption, modified state, prompts and the bytes on disk. A test queues dialog answers in the
// order they will be asked for, acts, and reads back from dialogs what was shown. closeWindow
// closes the MDI window around a document, which raises the save prompt for modified text, and
// returns false when the close was called off. Bytes are compared as well as text because saving
// encodes the text and completes its last line.
bool closeWindow(document::frmEdit *doc) {
  auto *window = qobject_cast<QMdiSubWindow *>(doc->parentWidget());
  const bool closed = window->close();
  FrameTest::settle();
  return closed;
}

// Lists menu bar and context menu items together so both are held to the same state. A submenu is
// represented by its menuAction(). Paste is left out because it stays enabled on an empty
// document.
QList<QAction *> textItems(document::frmEdit *d) {
  return {d->mnuCut, d->mnuCopy, d->mnuSearch, d->mnuReplace, d->mnuStrConvert->menuAction(),
          d->mnuCutSC, d->mnuCopySC, d->mnuSearchSC, d->mnuReplaceSC,
          d->mnuStrConvertSC->menuAction()};
}

using Document = FrameTest;

TEST_F(Document, TextDependentItemsFollowTheText) {
  document::frmEdit *doc = active();
  for (QAction *a : textItems(doc)) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(doc->mnuPaste->isEnabled());
  EXPECT_TRUE(doc->mnuPasteSC->isEnabled());
  QTest::keyClicks(doc->txtEdit->view(), QStringLiteral("a"));
  for (QAction *a : textItems(doc)) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  // Emptying the text by Backspace is one more edit, not an undo, so the items are disabled again
  // while the modified state stays.
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_Backspace);
  for (QAction *a : textItems(doc)) EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(doc->isModified());  // back to empty, still modified
}

// The mark, the caption's and the save prompt's idea of "modified" are one:
// undoing back to the text on disk leaves the document unmodified.
TEST_F(Document, TheModifiedMarkAndCaptionFollowUndoBackToTheSavedText) {
  writeFile(path("a.txt"), "a\r\n");
  document::frmEdit *doc = open(path("a.txt"));
  auto *window = qobject_cast<QMdiSubWindow *>(doc->parentWidget());
  EXPECT_FALSE(window->isWindowModified());
  QTest::keyClicks(doc->txtEdit->view(), QStringLiteral("xy"));
  EXPECT_EQ(doc->txtEdit->Tag, app::MODIFIED_TAG);
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_EQ(doc->Caption(), path("a.txt"));  // the mark is no part of the caption
  // One Undo takes back both letters, as typing without a break is a single step.
  doc->txtEdit->Undo();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("a\r\n"));
  EXPECT_EQ(doc->txtEdit->Tag, QString());
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(doc->askToClose());  // nothing to ask
  EXPECT_TRUE(dialogs.messages().empty());
  // Redo moves the text away from the one on disk, so the mark comes back; saving then makes this
  // text the new unmodified state.
  doc->txtEdit->Redo();
  EXPECT_EQ(doc->txtEdit->Tag, app::MODIFIED_TAG);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(doc->txtEdit->Tag, QString());
  EXPECT_FALSE(window->isWindowModified());
}

TEST_F(Document, LoadingAFileLeavesItUnmodified) {
  writeFile(path("empty.txt"), {});
  // There is no line break at the end: loading adds CR LF after the b, and that addition must not
  // count as a change.
  writeFile(path("a.txt"), "a\r\nb");
  document::frmEdit *empty = open(path("empty.txt"));
  EXPECT_EQ(empty->Caption(), path("empty.txt"));
  EXPECT_FALSE(empty->isModified());
  EXPECT_FALSE(empty->mnuCut->isEnabled());
  document::frmEdit *a = open(path("a.txt"));
  EXPECT_EQ(a->txtEdit->Text(), QStringLiteral("a\r\nb\r\n"));
  EXPECT_FALSE(a->isModified());
  EXPECT_TRUE(a->mnuCut->isEnabled());
  EXPECT_EQ(frame->panel1(), path("a.txt"));
  EXPECT_TRUE(closeWindow(a));  // not modified: no question
  EXPECT_TRUE(dialogs.messages().empty());
}

// The caption stays the file's path; what the window's title bar and panel
// 1 show of it keeps a newline in the name from breaking the line.
TEST_F(Document, ANameWithANewlineShowsOnOneLine) {
  const QString file = path(QStringLiteral("two\nlines.txt"));
  writeFile(file, "a\r\n");
  document::frmEdit *doc = open(file);
  EXPECT_EQ(doc->Caption(), file);
  EXPECT_FALSE(doc->parentWidget()->windowTitle().contains(u'\n'));
  // U+240A is the visible symbol for a line feed, so the name stays recognisable on one line.
  EXPECT_TRUE(doc->parentWidget()->windowTitle().contains(QStringLiteral("two\u240Alines.txt")));
  const auto *panel = frame->statusBar()->findChild<QLabel *>(QStringLiteral("panel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->text().contains(u'\n'));
}

TEST_F(Document, OpenThatFailsTellsWhyAndLeavesNoWindow) {
  dialogs.then(OpenAnswer{app::OpenFileAnswer{path("nowhere.txt"), false}}).message(app::MsgAnswer::OK);
  frame->edit().OpenDocument();
  // The frame starts with one document, so a count of 1 means the failed open left no window
  // behind.
  EXPECT_EQ(frame->documents().size(), 1);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(path("nowhere.txt")));
  EXPECT_EQ(dialogs.messages()[0].title, app::APP_TITLE);
  EXPECT_TRUE(frame->edit().strOpenPath.isEmpty());
}

TEST_F(Document, OpenCancelledDoesNothing) {
  dialogs.then(OpenAnswer{std::nullopt});
  frame->edit().OpenDocument();
  EXPECT_EQ(frame->documents().size(), 1);
  const app::FileDialogRequest &asked = dialogs.shown()[0].file;
  EXPECT_EQ(asked.title, QStringLiteral("テキストファイルを開く"));
  EXPECT_TRUE(asked.showReadOnly);
  ASSERT_EQ(asked.nameFilters.size(), 3);
  EXPECT_TRUE(asked.nameFilters[0].startsWith(QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt,*.ini) (")));
}

TEST_F(Document, SavePromptYesWritesTheClosingWindowsOwnFile) {
  writeFile(path("a.txt"), "old\r\n");
  document::frmEdit *a = open(path("a.txt"));
  a->txtEdit->setText(QStringLiteral("新しい"));
  // The second window becomes active, so closing the first shows that Yes saves the window being
  // closed and not the active one.
  document::frmEdit *b = frame->edit().NewDocument();
  settle();
  ASSERT_EQ(active(), b);
  dialogs.message(app::MsgAnswer::Yes);
  EXPECT_TRUE(closeWindow(a));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const app::MessagePrompt asked = dialogs.messages()[0];
  EXPECT_EQ(asked.text, path("a.txt") + QStringLiteral(" を保存しますか？"));
  EXPECT_EQ(asked.icon, app::MsgIcon::Question);
  EXPECT_EQ(asked.buttons, app::MsgButtons::YesNoCancel);
  EXPECT_EQ(asked.defaultButton, app::MsgAnswer::Yes);
  // Three characters at two bytes each plus an added CR LF make 8 bytes.
  EXPECT_EQ(readFile(path("a.txt")), QByteArray("\x90\x56\x82\xb5\x82\xa2\r\n"));
  // The closed document may be gone by now, so its pointer is only compared, not followed.
  EXPECT_FALSE(frame->documents().contains(a));
  EXPECT_TRUE(frame->documents().contains(b));
}

TEST_F(Document, SavePromptNoAndCancel) {
  document::frmEdit *doc = active();
  doc->txtEdit->setText(QStringLiteral("x"));
  dialogs.message(app::MsgAnswer::Cancel);
  EXPECT_FALSE(closeWindow(doc));
  EXPECT_TRUE(doc->isModified());
  dialogs.message(app::MsgAnswer::No);
  EXPECT_TRUE(closeWindow(doc));
}

TEST_F(Document, UntitledYesThenCancelledSaveAsKeepsTheWindow) {
  document::frmEdit *doc = active();
  doc->txtEdit->setText(QStringLiteral("text"));
  dialogs.message(app::MsgAnswer::Yes).then(SaveAnswer{std::nullopt});
  EXPECT_FALSE(closeWindow(doc));
  EXPECT_TRUE(doc->isModified());
  EXPECT_EQ(doc->Caption(), app::UNTITLED_CAPTION);
  // shown() counts messages and file dialogs together: index 0 is the save question, index 1 the
  // Save As dialog.
  EXPECT_EQ(dialogs.shown()[1].file.title, QStringLiteral("テキストファイルの保存"));
}

TEST_F(Document, FailedSaveAsTellsWhyAndRestoresTheCaption) {
  document::frmEdit *doc = active();
  doc->txtEdit->setText(QStringLiteral("text"));
  // The folder doesn't exist, so the write fails after the name was chosen.
  const QString target = path("no/such/folder.txt");
  dialogs.then(SaveAnswer{target}).message(app::MsgAnswer::OK);
  EXPECT_FALSE(frame->edit().SaveDocument(*doc));
  // The caption decides whether Save asks for a name; had the failed path stayed there, the next
  // Save would try it again without asking.
  EXPECT_EQ(doc->Caption(), app::UNTITLED_CAPTION);
  EXPECT_TRUE(doc->isModified());
  EXPECT_TRUE(dialogs.messages()[0].text.contains(target));
}

TEST_F(Document, SaveAsPresetsTheLastPathAndTakesTheNameAsTyped) {
  writeFile(path("x.txt"), "x");
  // Opening this file sets the path that Save As offers below, though the untitled document has
  // nothing to do with it.
  open(path("x.txt"));
  document::frmEdit *untitled = frame->edit().NewDocument();
  settle();
  untitled->txtEdit->setText(QStringLiteral("y"));
  dialogs.then(SaveAnswer{path("noext")});
  ASSERT_TRUE(frame->edit().SaveDocumentAs(*untitled));
  EXPECT_EQ(dialogs.shown().back().file.fileName, path("x.txt"));
  EXPECT_TRUE(dialogs.shown().back().file.confirmOverwrite);
  EXPECT_EQ(readFile(path("noext")), QByteArray("y\r\n"));
  EXPECT_EQ(untitled->Caption(), path("noext"));
  EXPECT_FALSE(untitled->isModified());
  // Save of a titled document writes at once, modified or not.
  EXPECT_TRUE(frame->edit().SaveDocument(*untitled));
  // Opening x.txt and the Save As account for the two dialogs, so this last Save showed none.
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(Document, CharactersShiftJisCannotHoldAreAskedAbout) {
  document::frmEdit *doc = active();
  // A path as the caption makes Save write at once, so the only dialog is the question about
  // characters.
  doc->setCaption(path("q.txt"));
  doc->txtEdit->setText(QStringLiteral("一\r\n二\u200B三😀\r\n"));
  dialogs.message(app::MsgAnswer::No);
  EXPECT_FALSE(frame->edit().SaveDocument(*doc));
  EXPECT_FALSE(QFile::exists(path("q.txt")));
  const app::MessagePrompt asked = dialogs.messages()[0];
  EXPECT_TRUE(asked.text.contains(QStringLiteral("2 行目"))) << asked.text.toStdString();
  EXPECT_TRUE(asked.text.contains(QStringLiteral("U+200B")));
  EXPECT_TRUE(asked.text.contains(QStringLiteral("2 個")));
  EXPECT_EQ(asked.buttons, app::MsgButtons::YesNo);
  dialogs.message(app::MsgAnswer::Yes);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  // Each becomes a single question mark, the surrogate pair too, so the second line has two and
  // not three.
  EXPECT_EQ(readFile(path("q.txt")), QByteArray("\x88\xea\r\n\x93\xf1?\x8e\x4f?\r\n"));
}

TEST_F(Document, ReadOnlyRefusesTypingButCommandsStillWork) {
  writeFile(path("r.txt"), "abc\r\n");
  document::frmEdit *doc = open(path("r.txt"), true);
  EXPECT_TRUE(doc->txtEdit->Locked());
  doc->txtEdit->SetFocus();
  QTest::keyClicks(doc->txtEdit->view(), QStringLiteral("zz"));
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_Delete);
  // Moves the caret off the start; at position 0 Backspace would have nothing to delete, locked or
  // not.
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_End);
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_Backspace);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("abc\r\n"));
  EXPECT_FALSE(doc->isModified());
  doc->txtEdit->setSelStart(0);
  doc->txtEdit->setSelLength(1);
  doc->mnuCut->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("bc\r\n"));
  EXPECT_TRUE(doc->isModified());
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(path("r.txt")), QByteArray("bc\r\n"));
}

// "≒" as 87 90 and "Ⅰ" as FA 4A: the forms a save would not pick by itself.
const QByteArray kDuplicateCodesFile("abc \x87\x90 x\r\n\xfa\x4a def\r\n");

TEST_F(Document, OpenEditUndoSaveOfAFileWithDuplicateCodesGivesBackItsBytes) {
  writeFile(path("dup.txt"), kDuplicateCodesFile);
  document::frmEdit *doc = open(path("dup.txt"));
  QWidget *view = doc->txtEdit->view();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Delete);  // every duplicate code goes
  QTest::keyClicks(view, QStringLiteral("new"));
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("new"));
  // The first undo takes "new" away, the second brings the deleted text back. The original codes
  // must return with it, or Save would write the forms it picks by itself.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(path("dup.txt")), kDuplicateCodesFile);
}

TEST_F(Document, AConversionThatLeavesTheDuplicateCodesKeepsTheirBytes) {
  writeFile(path("dup.txt"), kDuplicateCodesFile);
  document::frmEdit *doc = open(path("dup.txt"));
  doc->mnuUcase->trigger();
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(path("dup.txt")), QByteArray("ABC \x87\x90 X\r\n\xfa\x4a DEF\r\n"));
  doc->txtEdit->Undo();
  doc->mnuWide->trigger();  // every character changes but the two
  doc->txtEdit->Undo();
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(path("dup.txt")), kDuplicateCodesFile);
}

TEST_F(Document, RightButtonPopsUpTheContextMenuOnThePress) {
  document::frmEdit *doc = active();
  QTest::mousePress(doc->txtEdit->view()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_TRUE(doc->mnuEditSC->isVisible());
  // An open popup would go on grabbing mouse and keys in the tests after this.
  doc->mnuEditSC->hide();
}

TEST_F(Document, TwoUntitledWindowsBothShowUntitled) {
  frame->edit().NewDocument();
  settle();
  for (document::frmEdit *d : frame->documents()) EXPECT_EQ(d->Caption(), app::UNTITLED_CAPTION);
  QMenu *windowMenu = active()->mnuWindow;
  // The window list is built on aboutToShow, so emitting the signal is enough to read the entries
  // without showing the popup.
  emit windowMenu->aboutToShow();
  QStringList entries;
  const QList<QAction *> items = windowMenu->actions();
  // Window entries begin two past mnuIcon. Each is written as its text, then + if checkable and *
  // if checked, so the active window's entry is the caption followed by +*.
  for (qsizetype i = items.indexOf(active()->mnuIcon) + 2; i < items.size(); ++i)
    entries << items[i]->text() + (items[i]->isCheckable() ? "+" : "") +
                   (items[i]->isChecked() ? "*" : "");
  // Only the active window's entry carries a mark, and no other shows an empty box.
  EXPECT_EQ(entries, (QStringList{app::UNTITLED_CAPTION, app::UNTITLED_CAPTION + "+*"}));
}

}  // namespace
}  // namespace koromi::test
