// The document view's keys, mouse, scrolling and undo, seen through the text
// box: caret and selection in text positions, CR LF one step.
#include "ui/document/documentview.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "framefixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QTextCharFormat>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace koromi::document {
namespace {

struct Box {
  TextBuffer buffer;  // the document's text, which outlives the box
  TextBox box{buffer};
  explicit Box(const QString &text, QSize size = {300, 200}) {
    box.resize(size);
    box.show();
    box.setText(text);
    box.clearUndo();
    box.SetFocus();
  }
  DocumentView *view() const { return box.view(); }
  void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view(), Qt::Key(key), modifiers); }
  // The caret's place in the viewport, from what the input method is told.
  QRectF caretRect() const {
    const QRectF inView = view()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    return inView.translated(-view()->viewport()->pos());
  }
};

struct KeyCase {
  const char *name;
  const char16_t *text;
  qsizetype anchor, caret;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char16_t *expectedText;
  qsizetype expectedStart, expectedLength;
};

const KeyCase KEY_CASES[] = {
    {"RightStepsOverCrLf", u"ab\r\ncd", 2, 2, Qt::Key_Right, {}, u"ab\r\ncd", 4, 0},
    {"LeftStepsBackOverCrLf", u"ab\r\ncd", 4, 4, Qt::Key_Left, {}, u"ab\r\ncd", 2, 0},
    {"RightStepsOverASurrogatePair", u"a\U0001F600b", 1, 1, Qt::Key_Right, {}, u"a\U0001F600b", 3, 0},
    {"ShiftRightExtends", u"ab\r\ncd", 1, 1, Qt::Key_Right, Qt::ShiftModifier, u"ab\r\ncd", 1, 1},
    {"RightAcrossASelectionLandsOnItsEnd", u"abcd", 1, 3, Qt::Key_Right, {}, u"abcd", 3, 0},
    {"LoneLfIsALineOfItsOwn", u"ab\ncd", 1, 1, Qt::Key_Down, {}, u"ab\ncd", 4, 0},
    {"LoneCrStaysInItsLine", u"ab\rcd\r\nef", 1, 1, Qt::Key_Down, {}, u"ab\rcd\r\nef", 8, 0},
    {"UpKeepsTheColumn", u"abc\r\nabcdef", 9, 9, Qt::Key_Up, {}, u"abc\r\nabcdef", 3, 0},
    {"HomeAndEndOfTheLine", u"x\r\nabc\r\ny", 4, 4, Qt::Key_End, {}, u"x\r\nabc\r\ny", 6, 0},
    {"HomeOfTheLine", u"x\r\nabc\r\ny", 5, 5, Qt::Key_Home, {}, u"x\r\nabc\r\ny", 3, 0},
    {"CtrlEndGoesToTheEnd", u"a\r\nb\r\nc", 0, 0, Qt::Key_End, Qt::ControlModifier, u"a\r\nb\r\nc", 7, 0},
    {"CtrlShiftHomeSelectsToTheStart", u"a\r\nb", 4, 4, Qt::Key_Home,
     Qt::ControlModifier | Qt::ShiftModifier, u"a\r\nb", 0, 4},
    {"CtrlAllSelectsEverything", u"a\r\nb", 1, 1, Qt::Key_A, Qt::ControlModifier, u"a\r\nb", 0, 4},
    {"BackspaceTakesAWholeCrLf", u"ab\r\ncd", 4, 4, Qt::Key_Backspace, {}, u"abcd", 2, 0},
    {"BackspaceTakesASurrogatePair", u"a\U0001F600", 3, 3, Qt::Key_Backspace, {}, u"a", 1, 0},
    {"DeleteTakesAWholeCrLf", u"ab\r\ncd", 2, 2, Qt::Key_Delete, {}, u"abcd", 2, 0},
    {"DeleteTakesTheSelection", u"abcd", 1, 3, Qt::Key_Delete, {}, u"ad", 1, 0},
    {"CtrlBackspaceTakesTheWord", u"one two", 7, 7, Qt::Key_Backspace, Qt::ControlModifier, u"one ", 4, 0},
    {"TabInsertsATab", u"ab", 1, 1, Qt::Key_Tab, {}, u"a\tb", 2, 0},
    {"AltLetterIsNoText", u"ab", 1, 1, Qt::Key_Q, Qt::AltModifier, u"ab", 1, 0},
    {"EnterReplacesTheSelection", u"abcd", 1, 3, Qt::Key_Return, {}, u"a\r\nd", 3, 0},
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, MoveSelectOrEdit) {
  const KeyCase &c = GetParam();
  Box b(QString::fromUtf16(c.text));
  b.view()->select(c.anchor, c.caret);
  b.key(c.key, c.modifiers);
  EXPECT_EQ(b.box.Text(), QString::fromUtf16(c.expectedText));
  EXPECT_EQ(b.box.SelStart(), c.expectedStart);
  EXPECT_EQ(b.box.SelLength(), c.expectedLength);
}

INSTANTIATE_TEST_SUITE_P(Cases, Keys, ::testing::ValuesIn(KEY_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentView, TabIsTypedNotAMoveToTheNextControl) {
  TextBuffer firstText, secondText;
  QWidget window;
  TextBox first(firstText, &window), second(secondText, &window);
  second.move(0, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first.SetFocus();
  ASSERT_TRUE(first.view()->hasFocus());
  QTest::keyClick(first.view(), Qt::Key_Tab);
  EXPECT_EQ(first.Text(), QStringLiteral("\t"));
  EXPECT_TRUE(first.view()->hasFocus());
}

TEST(DocumentView, TypesCharactersBeyondTheBasicPlane) {
  Box b(QString{});
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf16(u"\U00020B9F"));
  QApplication::sendEvent(b.view(), &key);
  EXPECT_EQ(b.box.Text(), QString::fromUtf16(u"\U00020B9F"));
}

TEST(DocumentView, TypingIsOneUndoStepAndRedoBringsItBack) {
  Box b(QStringLiteral("x"));
  b.box.setSelStart(1);
  QTest::keyClicks(b.view(), QStringLiteral("abc"));
  b.key(Qt::Key_Return);
  QTest::keyClicks(b.view(), QStringLiteral("de"));
  ASSERT_EQ(b.box.Text(), QStringLiteral("xabc\r\nde"));
  b.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(b.box.Text(), QStringLiteral("xabc\r\n"));
  b.key(Qt::Key_Z, Qt::ControlModifier);
  b.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(b.box.Text(), QStringLiteral("x"));
  EXPECT_EQ(b.box.SelStart(), 1);
  EXPECT_FALSE(b.box.isUndoAvailable());
  b.key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(b.box.Text(), QStringLiteral("xabc"));
  b.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(b.box.Text(), QStringLiteral("xabc\r\n"));
}

TEST(DocumentView, UndoOfACommandEditRestoresTheSelection) {
  Box b(QStringLiteral("one two three"));
  b.box.setSelStart(4);
  b.box.setSelLength(3);
  b.box.setSelText(QStringLiteral("2"));
  b.box.Undo();
  EXPECT_EQ(b.box.Text(), QStringLiteral("one two three"));
  EXPECT_EQ(b.box.SelStart(), 4);
  EXPECT_EQ(b.box.SelLength(), 3);
}

TEST(DocumentView, LockedRefusesDeletingAndUndoButMoves) {
  Box b(QStringLiteral("ab\r\ncd"));
  b.box.setSelStart(0);
  b.box.setSelText(QStringLiteral("!"));  // a command edit to undo
  b.box.setLocked(true);
  b.box.setSelStart(3);
  for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab}) b.key(key);
  b.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(b.box.Text(), QStringLiteral("!ab\r\ncd"));
  b.key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(b.box.SelStart(), 3);
  EXPECT_EQ(b.box.SelLength(), 2);
}

TEST(DocumentView, LongLinesWrapAndDownMovesWithinThem) {
  Box b(QString(400, u'あ') + QStringLiteral("\r\nz"));
  b.box.setSelStart(0);
  b.key(Qt::Key_Down);
  EXPECT_GT(b.box.SelStart(), 0);  // the next visual line of the same paragraph
  EXPECT_LT(b.box.SelStart(), 400);
  b.key(Qt::Key_End);
  EXPECT_LT(b.box.SelStart(), 400);
}

TEST(DocumentView, TheCaretStaysInSightWhenItMovesFar) {
  QString text;
  for (int i = 0; i < 5000; ++i) text += QStringLiteral("行%1\r\n").arg(i);
  Box b(text);
  const QRectF inside(b.view()->viewport()->rect());
  b.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(inside.contains(b.caretRect()));
  EXPECT_EQ(b.view()->verticalScrollBar()->value(), b.view()->verticalScrollBar()->maximum());
  b.key(Qt::Key_PageUp);
  EXPECT_TRUE(inside.contains(b.caretRect()));
  EXPECT_LT(b.box.SelStart(), text.size() - 20);
  b.key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(b.view()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(inside.contains(b.caretRect()));
}

TEST(DocumentView, MousePlacesDragsAndDoubleClickSelectsAWord) {
  Box b(QStringLiteral("alpha beta\r\ngamma"));
  QWidget *port = b.view()->viewport();
  const QRect first = [&] { b.box.setSelStart(0); return b.caretRect().toRect(); }();
  const QPoint lineOne(first.x() + 1, first.center().y());
  const QPoint lineTwo(lineOne.x(), first.center().y() + first.height());
  QTest::mouseClick(port, Qt::LeftButton, {}, lineTwo);
  EXPECT_EQ(b.box.SelStart(), 12);  // in front of "gamma"
  QTest::mousePress(port, Qt::LeftButton, {}, lineOne);
  QTest::mouseMove(port, lineTwo);
  QTest::mouseRelease(port, Qt::LeftButton, {}, lineTwo);
  EXPECT_EQ(b.box.SelStart(), 0);
  EXPECT_EQ(b.box.SelLength(), 12);
  b.box.setSelStart(8);  // inside "beta"
  const QPoint inBeta = b.caretRect().center().toPoint();
  QTest::mouseDClick(port, Qt::LeftButton, {}, inBeta);
  EXPECT_EQ(b.box.SelText(), QStringLiteral("beta"));
}

TEST(DocumentView, ClickTakesTheFocusAndDraggingBelowScrolls) {
  TextBuffer otherText, boxText;
  QWidget window;
  TextBox other(otherText, &window), box(boxText, &window);
  box.setGeometry(0, 100, 300, 200);
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("行%1\r\n").arg(i);
  box.setText(text);
  box.setSelStart(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other.SetFocus();
  QWidget *port = box.view()->viewport();
  QTest::mousePress(port, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(box.view()->hasFocus());
  QTest::mouseMove(port, QPoint(5, port->height() + 30));
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.view()->verticalScrollBar()->value() > 3; }, 5000));
  QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(5, port->height() + 30));
  EXPECT_EQ(box.SelStart(), 0);
  EXPECT_GT(box.SelLength(), 40);
}

TEST(DocumentView, ALoneCrTakesNoRoomInItsLine) {
  Box b(QStringLiteral("a\rb"));
  b.box.setSelStart(1);
  const QRectF beforeCr = b.caretRect();
  b.box.setSelStart(2);
  EXPECT_EQ(b.caretRect(), beforeCr);
}

// Sends a drag that enters the view and drops at `at`; the action it ended with.
Qt::DropAction drop(DocumentView *view, QPointF at, const QMimeData &dropped,
                    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  QDragEnterEvent enter(at.toPoint(), actions, &dropped, Qt::LeftButton, {});
  enter.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(view->viewport(), &enter);
  QDropEvent release(at, actions, &dropped, Qt::LeftButton, {});
  release.setDropAction(Qt::MoveAction);  // what a file manager proposes with Shift
  QApplication::sendEvent(view->viewport(), &release);
  return release.isAccepted() ? release.dropAction() : Qt::IgnoreAction;
}

TEST(DocumentView, DroppedTextGoesInAtTheDropPointWithCrLfAsACopy) {
  Box b(QStringLiteral("ab\r\ncd"));
  b.box.setSelStart(5);
  const QPointF at = b.caretRect().center();
  b.box.setSelStart(0);
  QMimeData dropped;
  dropped.setText(QStringLiteral("X\nY"));
  EXPECT_EQ(drop(b.view(), at, dropped), Qt::CopyAction);
  EXPECT_EQ(b.box.Text(), QStringLiteral("ab\r\ncX\r\nYd"));
}

TEST(DocumentView, ALockedViewRefusesDroppedText) {
  Box b(QStringLiteral("ab"));
  b.box.setLocked(true);
  QMimeData dropped;
  dropped.setText(QStringLiteral("X"));
  EXPECT_EQ(drop(b.view(), QPointF(5, 5), dropped), Qt::IgnoreAction);
  EXPECT_EQ(b.box.Text(), QStringLiteral("ab"));
}

class Drops : public test::FrameTest {};

TEST_F(Drops, DroppedFilesOpenEachInAWindowAndAFailureIsToldAsOpenTellsIt) {
  writeFile(path(QStringLiteral("a.txt")), "first\r\n");
  writeFile(path(QStringLiteral("b.txt")), "second\r\n");
  frmEdit *target = open(path(QStringLiteral("a.txt")), /*readOnly=*/true);  // locked
  ASSERT_TRUE(target);
  const qsizetype before = frame->documents().size();
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(path(QStringLiteral("b.txt"))),
                   QUrl::fromLocalFile(path(QStringLiteral("missing.txt")))});
  dropped.setText(path(QStringLiteral("b.txt")));  // file managers send the paths as text too
  dialogs.message(app::MsgAnswer::OK);
  EXPECT_EQ(drop(target->txtEdit->view(), QPointF(5, 5), dropped), Qt::CopyAction);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.scriptDone(); }, 5000));
  settle();
  EXPECT_EQ(frame->documents().size(), before + 1);
  EXPECT_EQ(active()->Caption(), path(QStringLiteral("b.txt")));
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("second\r\n"));
  EXPECT_EQ(target->txtEdit->Text(), QStringLiteral("first\r\n"));  // nothing went into the text
  const std::vector<app::MessagePrompt> told = dialogs.messages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told.front().text.startsWith(QStringLiteral("ファイルを開けませんでした。")));
  EXPECT_TRUE(told.front().text.contains(path(QStringLiteral("missing.txt"))));
}

// No drag source can be scripted on the offscreen platform, so the drop is
// sent as the platform delivers it: to the widget under the pointer, here
// the frame's empty workspace with no document open.
TEST_F(Drops, FilesDroppedOnTheEmptyWorkspaceOpenAsOpenOpensThem) {
  writeFile(path(QStringLiteral("c.txt")), "third\r\n");
  frame->activeDocument()->close();
  settle();
  ASSERT_TRUE(frame->documents().isEmpty());
  QWidget *workspace = frame->mdiArea()->viewport();
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(path(QStringLiteral("c.txt")))});
  const QPoint at = workspace->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(workspace, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent release(at, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(workspace, &release);
  EXPECT_EQ(release.dropAction(), Qt::CopyAction);  // the file stays where it is
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->documents().size() == 1; }, 5000));
  settle();
  ASSERT_TRUE(active());
  EXPECT_EQ(active()->Caption(), path(QStringLiteral("c.txt")));
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("third\r\n"));
  QMimeData text;
  text.setText(QStringLiteral("no file"));
  QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, {});
  QApplication::sendEvent(workspace, &textEnter);
  EXPECT_FALSE(textEnter.isAccepted());  // text has no document to go into here
}

TEST(DocumentView, InputMethodReplacementRangeIsReplaced) {
  Box b(QStringLiteral("かんじ"));
  b.box.setSelStart(3);
  QInputMethodEvent reconvert;
  reconvert.setCommitString(QStringLiteral("漢字"), -3, 3);
  QApplication::sendEvent(b.view(), &reconvert);
  EXPECT_EQ(b.box.Text(), QStringLiteral("漢字"));
  EXPECT_EQ(b.box.SelStart(), 2);
  EXPECT_EQ(b.view()->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("漢字"));
}

// ---- repainting

// What the screen shows of the view, from the window's backing store, which
// keeps what earlier paints left where later ones repainted only a part.
QImage onScreen(QWidget *w) {
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
  return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

TEST(DocumentView, EditsAndMovesLeaveTheScreenAsAWholeRepaintWouldDrawIt) {
  QString text;
  for (int i = 0; i < 60; ++i) text += QStringLiteral("行%1 の文字 word %2\r\n").arg(i).arg(QString(i % 7 * 9, u'x'));
  Box b(text, {400, 300});
  QApplication::setCursorFlashTime(0);  // no blinking caret to race with
  QWidget *port = b.view()->viewport();
  b.box.setSelStart(40);
  const auto matches = [&] {
    QApplication::processEvents();  // paints only what was marked as needing it
    const QImage partial = onScreen(port);
    port->repaint();
    return partial == onScreen(port);
  };
  QTest::keyClicks(b.view(), QStringLiteral("abc"));
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Return);
  EXPECT_TRUE(matches());
  QTest::keyClicks(b.view(), QString(60, u'y'));  // wraps onto a new line
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Backspace);
  b.key(Qt::Key_Backspace);
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Down, Qt::ShiftModifier);
  b.key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Up);
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Delete);
  EXPECT_TRUE(matches());
  b.box.replaceRange(0, 10, QStringLiteral("先頭\r\n\r\n"));
  EXPECT_TRUE(matches());
  b.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(matches());
  QApplication::setCursorFlashTime(1000);
}

// ---- input methods

void compose(DocumentView *view, const QString &preedit,
             const QList<QInputMethodEvent::Attribute> &attributes = {}) {
  QInputMethodEvent composing(preedit, attributes);
  QApplication::sendEvent(view, &composing);
}

// What the input method sends when it is asked to commit: here a moment
// later, as fcitx5 answers over its bus.
void commitLater(DocumentView *view, const QString &text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(view, &commit);
}

// A click, a command or the focus leaving ends a composition: the view asks
// the input method to commit and drops what was composed, so the input
// method's commit is the only one, and it goes in where the composition stood.
TEST(InputMethod, AClickDuringACompositionLeavesTheOneCommitToTheInputMethod) {
  Box b(QStringLiteral("abc def\r\nxyz"));
  b.box.setSelStart(3);
  compose(b.view(), QStringLiteral("かな"));
  ASSERT_EQ(b.box.preeditText(), QStringLiteral("かな"));
  QTest::mouseClick(b.view()->viewport(), Qt::LeftButton, {}, QPoint(1, 5));
  EXPECT_EQ(b.box.Text(), QStringLiteral("abc def\r\nxyz"));  // never the view's own insertion
  EXPECT_TRUE(b.box.preeditText().isEmpty());
  EXPECT_EQ(b.box.SelStart(), 0);
  commitLater(b.view(), QStringLiteral("かな"));
  EXPECT_EQ(b.box.Text(), QStringLiteral("abcかな def\r\nxyz"));
  EXPECT_EQ(b.box.SelStart(), 0);  // the caret stays where the click put it
  commitLater(b.view(), QStringLiteral("x"));  // typed later: at the caret
  EXPECT_EQ(b.box.Text(), QStringLiteral("xabcかな def\r\nxyz"));
}

TEST(InputMethod, ACommandEditDuringACompositionKeepsItsPlaceForTheCommit) {
  Box b(QStringLiteral("one two"));
  b.box.setSelStart(3);
  compose(b.view(), QStringLiteral("か"));
  b.box.replaceRange(0, 3, QStringLiteral("1"));  // "one", as the command saw the text
  EXPECT_EQ(b.box.Text(), QStringLiteral("1 two"));
  commitLater(b.view(), QStringLiteral("か"));
  EXPECT_EQ(b.box.Text(), QStringLiteral("1か two"));
}

TEST(InputMethod, LockingOrUndoCancelsAndFocusLeavingAsksForTheCommit) {
  Box b(QStringLiteral("ab"));
  b.box.setSelStart(1);
  compose(b.view(), QStringLiteral("か"));
  b.box.setLocked(true);
  EXPECT_EQ(b.box.Text(), QStringLiteral("ab"));
  EXPECT_TRUE(b.box.preeditText().isEmpty());
  Box c(QStringLiteral("ab"));
  c.box.setSelStart(1);
  compose(c.view(), QStringLiteral("か"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(c.view(), &out);
  EXPECT_EQ(c.box.Text(), QStringLiteral("ab"));
  commitLater(c.view(), QStringLiteral("か"));
  EXPECT_EQ(c.box.Text(), QStringLiteral("aかb"));
  compose(c.view(), QStringLiteral("な"));
  c.box.Undo();
  EXPECT_EQ(c.box.Text(), QStringLiteral("ab"));
  EXPECT_TRUE(c.box.preeditText().isEmpty());
}

TEST(InputMethod, TheCaretAndItsRectangleFollowTheComposition) {
  Box b(QStringLiteral("ab"));
  b.box.setSelStart(1);
  const QRectF before = b.caretRect();
  compose(b.view(), QStringLiteral("かな"));
  EXPECT_GT(b.caretRect().x(), before.x());
}

int pixelsOf(const QImage &image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
  return count;
}

TEST(InputMethod, TheCompositionIsDrawnWithTheFormatsItCameWith) {
  Box b(QStringLiteral("ab"));
  b.box.setSelStart(1);
  const QColor clause(255, 0, 0);
  compose(b.view(), QStringLiteral("かな"));
  EXPECT_EQ(pixelsOf(b.view()->viewport()->grab().toImage(), clause), 0);
  QTextCharFormat selected;
  selected.setBackground(clause);
  QTextCharFormat underlined;
  underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  compose(b.view(), QStringLiteral("かな"),
          {{QInputMethodEvent::TextFormat, 0, 1, selected},
           {QInputMethodEvent::TextFormat, 1, 1, underlined}});
  EXPECT_GT(pixelsOf(b.view()->viewport()->grab().toImage(), clause), 20);
}

// ---- one long line

QString repeated(const QString &unit, qsizetype length) {
  QString text;
  text.reserve(length + unit.size());
  while (text.size() < length) text += unit;
  text.truncate(length);
  return text;
}

QString hexDigits(qsizetype length) {
  QString text(length, Qt::Uninitialized);
  for (qsizetype i = 0; i < length; ++i) text[i] = QLatin1Char("0123456789abcdef"[(i * 7919) % 16]);
  return text;
}

struct LongLineCase {
  const char *name;
  QString text;
};

class LongLines : public ::testing::TestWithParam<LongLineCase> {};

// Opening, going to the end and typing there finish as in a text of short
// lines (a whole-line layout would take minutes); the positions are right.
TEST_P(LongLines, OpenGoToTheEndAndType) {
  const QString &text = GetParam().text;
  Box b(text, {1000, 700});
  const QRectF inside(b.view()->viewport()->rect());
  b.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(b.box.SelStart(), text.size());
  EXPECT_TRUE(inside.contains(b.caretRect()));
  EXPECT_EQ(b.view()->verticalScrollBar()->value(), b.view()->verticalScrollBar()->maximum());
  b.key(Qt::Key_Z);
  EXPECT_EQ(b.box.Text().size(), text.size() + 1);
  EXPECT_EQ(b.box.Text().back(), u'z');
  EXPECT_TRUE(inside.contains(b.caretRect()));
  b.key(Qt::Key_Home);  // the start of the last visual line, near the end
  const qsizetype lineStart = b.box.SelStart();
  EXPECT_LT(lineStart, text.size() + 1);
  EXPECT_GT(lineStart, text.size() - 1000);
  b.key(Qt::Key_Up);
  EXPECT_LT(b.box.SelStart(), lineStart);
  b.key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(b.box.SelStart(), 0);
  EXPECT_TRUE(inside.contains(b.caretRect()));
  b.key(Qt::Key_Right, Qt::ControlModifier);  // one word, not the whole line for text with words
  EXPECT_GT(b.box.SelStart(), 0);
  b.key(Qt::Key_PageDown);
  EXPECT_GT(b.box.SelStart(), 1000);
  EXPECT_TRUE(inside.contains(b.caretRect()));
  EXPECT_GT(b.view()->verticalScrollBar()->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    OneLine, LongLines,
    ::testing::Values(LongLineCase{"Xs", QString(4 << 20, u'x')},
                      LongLineCase{"HexDigits", hexDigits(2 << 20)},
                      LongLineCase{"DoubleByte", QString(1 << 20, u'あ')},
                      LongLineCase{"Words", repeated(QStringLiteral("word "), 2 << 20)},
                      LongLineCase{"SurrogatePairs", repeated(QString::fromUtf16(u"\U00020B9F"), 1 << 20)}),
    [](const auto &info) { return std::string(info.param.name); });

// The tests below walk through a paragraph far longer than one layout piece,
// so that every way through it crosses the places where it is cut.
const QString LONG_RUN(10000, u'x');

TEST(LongLine, RightAndLeftStepThroughEveryPosition) {
  Box b(LONG_RUN);
  b.box.setSelStart(0);
  for (qsizetype pos = 1; pos <= LONG_RUN.size(); ++pos) {
    b.key(Qt::Key_Right);
    ASSERT_EQ(b.box.SelStart(), pos);
  }
  for (qsizetype pos = LONG_RUN.size() - 1; pos >= 0; --pos) {
    b.key(Qt::Key_Left);
    ASSERT_EQ(b.box.SelStart(), pos);
  }
}

TEST(LongLine, DownAndUpWalkEveryVisualLine) {
  for (const QString &text : {LONG_RUN, repeated(QStringLiteral("word "), 10000),
                              QString(10000, u'あ')}) {
    Box b(text);
    int lines = 1;
    for (qsizetype lineStart = 0;; ++lines) {
      b.box.setSelStart(lineStart);
      b.key(Qt::Key_Down);
      b.key(Qt::Key_Home);
      const qsizetype next = b.box.SelStart();
      if (next == lineStart) break;  // the last line
      ASSERT_GT(next, lineStart);
      ASSERT_LT(next - lineStart, 200);  // one line of a 300-pixel view
      b.key(Qt::Key_Up);
      const qreal aboveY = b.caretRect().y();
      const qsizetype aboveStart = b.box.SelStart();
      b.key(Qt::Key_End);  // the end of the line above is where this one starts
      const qsizetype aboveEnd = b.box.SelStart();
      ASSERT_TRUE(aboveEnd == next || (aboveEnd + 1 == next && text[aboveEnd] == u' '))
          << aboveEnd << " " << next;
      // The caret stays on the line it went to the end of, and so does a second End.
      ASSERT_EQ(b.caretRect().y(), aboveY) << aboveEnd;
      b.key(Qt::Key_End);
      ASSERT_EQ(b.box.SelStart(), aboveEnd);
      ASSERT_EQ(b.caretRect().y(), aboveY) << aboveEnd;
      b.key(Qt::Key_Home);
      ASSERT_EQ(b.box.SelStart(), aboveStart);
      b.key(Qt::Key_End, Qt::ShiftModifier);
      ASSERT_EQ(b.box.SelStart() + b.box.SelLength(), aboveEnd);
      ASSERT_EQ(b.caretRect().y(), aboveY) << aboveEnd;
      lineStart = next;
    }
    EXPECT_GT(lines, text.size() / 200);
    b.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.box.SelStart(), text.size());
    for (qsizetype last = text.size(); b.box.SelStart() > 0; last = b.box.SelStart()) {
      b.key(Qt::Key_Up);
      ASSERT_LT(b.box.SelStart(), last);
    }
  }
}

// The lengths of the visual lines, walked with Down and Home from the start.
std::vector<qsizetype> lineLengths(Box &b) {
  std::vector<qsizetype> lengths;
  b.box.setSelStart(0);
  for (qsizetype start = 0;;) {
    b.key(Qt::Key_Down);
    b.key(Qt::Key_Home);
    const qsizetype next = b.box.SelStart();
    if (next == start) break;
    lengths.push_back(next - start);
    start = next;
  }
  return lengths;
}

// A run of one character wraps into lines of one length, the last aside, as
// one layout of the whole paragraph would wrap it: no line ends early where
// the paragraph is cut into pieces, once the view has found where the lines
// of the pieces before begin (it does so on the event loop).
TEST(LongLine, WrapsAtTheRightEdgeAcrossItsPieces) {
  for (const QString &text : {QString(30000, u'あ'), QString(30000, u'x')}) {
    Box b(text);
    b.key(Qt::Key_End, Qt::ControlModifier);  // the pieces at the end first
    b.key(Qt::Key_Home, Qt::ControlModifier);
    // Keys put the job off until they pause, so the check pauses between tries.
    const auto even = [&] {
      for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        QTest::qWait(200);
        const std::vector<qsizetype> lengths = lineLengths(b);
        if (std::all_of(lengths.begin(), lengths.end(), [&](qsizetype n) { return n == lengths.front(); }))
          return true;
      }
      return false;
    };
    EXPECT_TRUE(even());
    const std::vector<qsizetype> lengths = lineLengths(b);
    ASSERT_GT(lengths.size(), 100u);
    b.box.replaceRange(5000, 5000, text.left(2));  // an edit moves every line behind it
    EXPECT_TRUE(even());
    b.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.box.SelStart(), text.size() + 2);
  }
}

TEST(LongLine, AClickFindsEveryPositionItShows) {
  Box b(LONG_RUN, {400, 300});
  for (qsizetype pos = 3000; pos < 9000; pos += 7) {
    b.box.setSelStart(pos);
    const QRectF caret = b.caretRect();
    QTest::mouseClick(b.view()->viewport(), Qt::LeftButton, {}, QPoint(int(caret.x()), int(caret.center().y())));
    ASSERT_EQ(b.box.SelStart(), pos);
  }
}

TEST(LongLine, TheSelectionIsPaintedOnEveryLineItCovers) {
  Box b(LONG_RUN, {600, 1600});
  std::vector<QPoint> inside;
  for (qsizetype pos = 3000; pos < 9000; pos += 50) {
    b.box.setSelStart(pos);
    inside.push_back((b.caretRect().topLeft() + QPointF(2, 1)).toPoint());  // above the glyphs
  }
  ASSERT_LT(inside.back().y(), b.view()->viewport()->height());
  b.view()->select(2990, 9010);
  const QImage shown = b.view()->viewport()->grab().toImage();
  const QColor highlight = b.view()->palette().color(QPalette::Highlight);
  for (const QPoint &p : inside)
    ASSERT_EQ(shown.pixelColor(p * shown.devicePixelRatio()), highlight) << p.x() << "," << p.y();
}

TEST(LongLine, WordMovesCrossALongRun) {
  Box b(QStringLiteral("a ") + LONG_RUN + QStringLiteral(" b"));
  b.box.setSelStart(2);
  b.key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(b.box.SelStart(), 2 + LONG_RUN.size());
  b.key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(b.box.SelStart(), 2);
}

// ---- scrolling

struct WheelCase {
  const char *name;
  QPoint angle, pixels;
  int events;
};

const WheelCase WHEEL_CASES[] = {
    {"OneNotch", {0, -120}, {}, 1},
    {"HighResolutionWheel", {0, -15}, {}, 8},
    {"FineTouchpad", {0, -1}, {}, 120},
    {"TouchpadPixels", {0, -10}, {0, -4}, 20},
    {"NotchUp", {0, 120}, {}, 1},
};

void PrintTo(const WheelCase &c, std::ostream *os) { *os << c.name; }

class Wheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, AnyScrollInputMovesTheView) {
  const WheelCase &c = GetParam();
  QString text;
  for (int i = 0; i < 500; ++i) text += QStringLiteral("行%1\r\n").arg(i);
  Box b(text);
  b.box.setSelStart(text.size() / 2);  // the middle, so that either way can move
  QScrollBar *bar = b.view()->verticalScrollBar();
  const int before = bar->value();
  const QPointF at = b.view()->viewport()->rect().center();
  for (int i = 0; i < c.events; ++i) {
    QWheelEvent wheel(at, b.view()->viewport()->mapToGlobal(at), c.pixels, c.angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(b.view()->viewport(), &wheel);
  }
  if (c.angle.y() < 0) EXPECT_GT(bar->value(), before);
  else EXPECT_LT(bar->value(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wheel, ::testing::ValuesIn(WHEEL_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// The place a click at the view's bottom left finds, after scrolling.
qsizetype bottomLeft(Box &b) {
  QWidget *port = b.view()->viewport();
  QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(1, port->height() - 4));
  return b.box.SelStart();
}

TEST(DocumentView, TheLastLineOfATallLastParagraphCanBeReached) {
  const QString text = QStringLiteral("first\r\n") + repeated(QStringLiteral("word "), 6000);
  const qsizetype lastLine = text.size() - 60;  // a line of a 300-pixel view holds less
  {
    Box b(text);
    QScrollBar *bar = b.view()->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_GT(bottomLeft(b), lastLine);
  }
  {
    Box b(text);
    b.box.setSelStart(0);
    for (int i = 0; i < 1000; ++i) {
      QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(b.view()->viewport(), &wheel);
    }
    EXPECT_GT(bottomLeft(b), lastLine);
  }
  {
    Box b(text);
    b.box.setSelStart(0);
    QScrollBar *bar = b.view()->verticalScrollBar();
    for (int i = 0; i < 1000; ++i) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(bottomLeft(b), lastLine);
    for (int i = 0; i < 3000; ++i) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 0);
  }
}

// ---- a long line in little memory

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceIsShadowed = true;  // the sanitizer reserves terabytes
#else
constexpr bool kAddressSpaceIsShadowed = false;
#endif

qsizetype addressSpaceInUse() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
  return -1;
}

// A test with little memory runs again in a process of its own, whose
// address space it caps to what it has plus a budget before it goes on: true
// there, false in the first process, which has checked how the other ended.
// (A forked copy of this process would hang: the painter's threads are gone.)
const char *const LITTLE_MEMORY = "KOROMI_TEST_LITTLE_MEMORY";

bool inLittleMemory(qsizetype budget) {
  if (qEnvironmentVariableIsSet(LITTLE_MEMORY)) {
    const rlim_t cap = rlim_t(addressSpaceInUse() + budget);
    const rlimit limit{cap, cap};
    EXPECT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    return true;
  }
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(LITTLE_MEMORY), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                        QString::fromLatin1(test->name()))});
  EXPECT_TRUE(child.waitForFinished(600000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  return false;
}

class LongLineInLittleMemory : public test::FrameTest {
 protected:
  void SetUp() override {
    if (kAddressSpaceIsShadowed) GTEST_SKIP() << "the address space cannot be capped here";
    FrameTest::SetUp();
  }
};

// Its text takes 48 MB; laying it out whole would take gigabytes.
TEST_F(LongLineInLittleMemory, OpensShowsItsEndAndTakesAKey) {
  const QString file = path(QStringLiteral("one-line.txt"));
  writeFile(file, QByteArray(24'000'000, 'x'));
  if (!inLittleMemory(400 << 20)) return;
  frmEdit *document = open(file);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->txtEdit->Text().size(), 24'000'002);
  DocumentView *view = document->txtEdit->view();
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Z);
  view->viewport()->repaint();
  EXPECT_TRUE(document->txtEdit->Text().endsWith(QStringLiteral("xz\r\n")));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(LongLineInLittleMemory, TooBigForMemoryIsRefusedWithAMessage) {
  const QString file = path(QStringLiteral("huge.txt"));
  writeFile(file, {});
  ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 1 << 30), 0);  // a GiB of NULs, no line break
  if (!inLittleMemory(400 << 20)) return;
  const qsizetype before = frame->documents().size();
  dialogs.then(test::OpenAnswer{app::OpenFileAnswer{file, false}}).message(app::MsgAnswer::OK);
  frame->edit().OpenDocument();
  settle();
  EXPECT_EQ(frame->documents().size(), before);
  const std::vector<app::MessagePrompt> told = dialogs.messages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told.front().text.contains(QStringLiteral("メモリーが足りません")));
}

}  // namespace
}  // namespace koromi::document
