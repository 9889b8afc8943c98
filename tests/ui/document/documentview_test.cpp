// The document view's keys, mouse, scrolling and undo, seen through the text
// box: caret and selection in text positions, CR LF one step.
#include "document/documentview.h"
#include "document/textbox.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace koromi::document {
namespace {

struct Box {
  TextBox box;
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
  QWidget window;
  TextBox first(&window), second(&window);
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
  EXPECT_GT(b.view()->verticalScrollBar()->value(), 4900);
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
  QWidget window;
  TextBox other(&window), box(&window);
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

TEST(DocumentView, DropInsertsAtTheDropPoint) {
  Box b(QStringLiteral("ab\r\ncd"));
  b.box.setSelStart(5);
  const QPointF at = b.caretRect().center();
  b.box.setSelStart(0);
  QMimeData dropped;
  dropped.setText(QStringLiteral("X"));
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(b.view()->viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(b.view()->viewport(), &drop);
  EXPECT_EQ(b.box.Text(), QStringLiteral("ab\r\ncXd"));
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

}  // namespace
}  // namespace koromi::document
