// The text box layer: exact text, positions counted with CR LF as two,
// one undo step per command edit.
#include "ui/document/documentview.h"
#include "ui/document/textbox.h"
#include "core/document/textfile.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

namespace koromi::document {
namespace {

using namespace std::string_view_literals;

// The cases are those a text widget tends to normalise: lone CR and LF, no-break spaces, Unicode
// separators, noncharacters and unpaired surrogates. The one with a NUL is a sv literal, which
// carries its length; read as a terminated string it would end at the NUL.
TEST(TextBox, KeepsEveryCharacterExactly) {
  const QString cases[] = {
      QString(),
      QStringLiteral("a\r\nb\r\n"),
      QStringLiteral("lone\nLF and lone\rCR\r\n\r\n"),
      QStringView(u"nbsp\u00A0 nul\0 ls\u2028 ps\u2029 fdd0\uFDD0\uFDD1 end"sv).toString(),
      QString::fromUtf16(u"\xDC85\xDCFF escaped bytes\r"),
      QStringLiteral("\r\n\r\n\n\r\r\n"),
  };
  // Each text goes in by both ways, setText and load, each into a buffer of its own so that the
  // second starts empty.
  for (const QString &text : cases) {
    TextBuffer buffer;
    TextBox box{buffer};
    box.setText(text);
    EXPECT_EQ(box.Text(), text);
    DocumentText loaded{text, {}};
    TextBuffer freshBuffer;
    TextBox fresh{freshBuffer};
    fresh.load(loaded);
    EXPECT_EQ(fresh.Text(), text);
  }
}

// The text's positions are a0 b1 CR2 LF3 c4 d5 CR6 LF7 e8 f9. A selection of 5 from 4 therefore
// ends behind the "e", with the CR LF taking two of the five.
TEST(TextBox, SelectionCountsCrLfAsTwo) {
  TextBuffer buffer;
  TextBox box{buffer};
  box.setText(QStringLiteral("ab\r\ncd\r\nef"));
  box.setSelStart(4);  // in front of 'c'
  box.setSelLength(5);
  EXPECT_EQ(box.SelStart(), 4);
  EXPECT_EQ(box.SelLength(), 5);
  EXPECT_EQ(box.SelText(), QStringLiteral("cd\r\ne"));
  // Three characters go in at 4, so the caret lands at 7. The LF stays a lone LF: text set by a
  // command is not fitted to the CR LF around it.
  box.setSelText(QStringLiteral("X\nY"));
  EXPECT_EQ(box.Text(), QStringLiteral("ab\r\nX\nYf"));
  EXPECT_EQ(box.SelStart(), 7);  // caret behind the inserted text
  EXPECT_EQ(box.SelLength(), 0);
  box.setSelStart(100);  // beyond the end: caret at the end
  EXPECT_EQ(box.SelStart(), box.Text().size());
}

// A load is no edit and leaves nothing to undo. The repeated setText adds neither a Change nor an
// undo step, so the one Undo goes straight back to the loaded text.
TEST(TextBox, CommandEditIsOneUndoStepAndOnlyTheDifferenceChanges) {
  TextBuffer buffer;
  TextBox box{buffer};
  DocumentText read{QStringLiteral("abc\r\ndef\r\n"), {}};
  box.load(read);
  EXPECT_FALSE(box.isUndoAvailable());
  int changes = 0;
  QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
  box.setText(QStringLiteral("abc\r\nDEF\r\n"));
  EXPECT_EQ(changes, 1);
  box.setText(QStringLiteral("abc\r\nDEF\r\n"));  // unchanged: no edit at all
  EXPECT_EQ(changes, 1);
  box.Undo();
  EXPECT_EQ(box.Text(), QStringLiteral("abc\r\ndef\r\n"));
  // The only difference is the LF at position 4, the second half of a pair, so the edit begins in
  // the middle of a line break.
  box.setText(QStringLiteral("abc\rdef\r\n"));  // a CR LF broken in two
  EXPECT_EQ(box.Text(), QStringLiteral("abc\rdef\r\n"));
}

// A duplicate form is a second CP932 code for the same character. The text alone cannot tell the
// two apart, so the code read from the file is remembered by position.
TEST(TextBox, RemembersDuplicateFormsWhereTheyStillStand) {
  // U+2252 read as 87 90 at text positions 4 and 9.
  DocumentText doc{QStringLiteral("ab\r\n\u2252x\r\ny\u2252"), {{4, 0x8790}, {9, 0x8790}}};
  TextBuffer buffer;
  TextBox box{buffer};
  box.load(doc);
  auto forms = box.altForms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].pos, 4);
  EXPECT_EQ(forms[1].pos, 9);
  box.setFont(QFont(QStringLiteral("IPAGothic"), 20));  // no text change
  EXPECT_EQ(box.altForms().size(), 2u);
  box.setSelStart(0);
  box.setSelText(QStringLiteral("前"));  // an edit before both moves them
  forms = box.altForms();
  ASSERT_EQ(forms.size(), 2u);
  // One character inserted at 0 moves 4 and 9 to 5 and 10.
  EXPECT_EQ(forms[0].pos, 5);
  // Replaces the character at 5 with the same character. The text stays equal, but the remembered
  // code must go, because it belonged to the character that was read; only the entry at 10 is
  // left.
  box.setSelStart(5);
  box.setSelLength(1);
  box.setSelText(QStringLiteral("\u2252"));  // retyped: the standard form
  forms = box.altForms();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].pos, 10);
}

TEST(TextBox, FontAndColoursNeverCountAsChanges) {
  TextBuffer buffer;
  TextBox box{buffer};
  int changes = 0;
  // Connected before the first setter, so that a Change from any of the three would be counted.
  QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
  box.setFont(QFont(QStringLiteral("IPAMincho"), 14));
  box.setForeColor(Qt::red);
  box.setBackColor(Qt::yellow);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(box.ForeColor(), QColor(Qt::red));
  EXPECT_EQ(box.BackColor(), QColor(Qt::yellow));
}

// Each way of input is sent straight to the widget that receives it: keys and commits to the view,
// drag and drop to its viewport. sendEvent returns after delivery, so one check of the text at the
// end covers them all.
TEST(TextBox, LockedRefusesTypingDropsAndInputMethodCommits) {
  TextBuffer buffer;
  TextBox box{buffer};
  box.show();
  box.setText(QStringLiteral("abc"));
  box.setLocked(true);
  box.SetFocus();
  QTest::keyClicks(box.view(), QStringLiteral("x"));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("漢字"));
  QApplication::sendEvent(box.view(), &commit);
  QMimeData dropped;
  dropped.setText(QStringLiteral("dropped"));
  const QPointF at = box.view()->viewport()->rect().center();
  // A drop is preceded by a drag enter, so both are sent, as in a real drag.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(box.view()->viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
  QApplication::sendEvent(box.view()->viewport(), &drop);
  EXPECT_EQ(box.Text(), QStringLiteral("abc"));
  box.setSelStart(0);
  box.setSelText(QStringLiteral("!"));  // commands still change it
  EXPECT_EQ(box.Text(), QStringLiteral("!abc"));

  box.setLocked(false);
  box.setSelStart(1);
  // The same commit event that the lock refused now goes in at the caret, behind the "!", which
  // shows that the lock was what stopped it.
  QApplication::sendEvent(box.view(), &commit);
  EXPECT_EQ(box.Text(), QStringLiteral("!漢字abc"));
}

// Qt's own text editors put U+2028 for Shift+Enter, which would end up in the file as a character.
// Here both keys must give CR LF, also in a box that has no line break yet to copy.
TEST(TextBox, EnterAndShiftEnterBreakLinesWithCrLf) {
  TextBuffer buffer;
  TextBox box{buffer};
  box.show();
  QTest::keyClicks(box.view(), QStringLiteral("a"));
  QTest::keyClick(box.view(), Qt::Key_Return);
  QTest::keyClicks(box.view(), QStringLiteral("b"));
  QTest::keyClick(box.view(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\r\n"));
}

}  // namespace
}  // namespace koromi::document

namespace koromi::document {
namespace {

// The caret stands between the brackets. The composition is shown there but kept out of Text(), so
// it could not be saved by accident; the commit puts two characters in its place and moves the
// caret from 1 to 3.
TEST(TextBox, InputMethodCompositionShowsAtTheCaretThenCommits) {
  TextBuffer buffer;
  TextBox box{buffer};
  box.show();
  box.setText(QStringLiteral("「」"));
  box.setSelStart(1);
  QInputMethodEvent composing(QStringLiteral("にほん"), {});
  QApplication::sendEvent(box.view(), &composing);
  EXPECT_EQ(box.Text(), QStringLiteral("「」"));  // the preedit is not text yet
  EXPECT_EQ(box.preeditText(), QStringLiteral("にほん"));
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("日本"));
  QApplication::sendEvent(box.view(), &commit);
  EXPECT_EQ(box.Text(), QStringLiteral("「日本」"));
  EXPECT_EQ(box.SelStart(), 3);
}

}  // namespace
}  // namespace koromi::document

namespace koromi::document {
namespace {

// The attribute and the query are both checked, since Qt may consult either before it starts a
// composition. Unlocking must bring the input method back.
TEST(TextBox, LockedTakesNoInputMethodComposition) {
  TextBuffer buffer;
  TextBox box{buffer};
  box.setLocked(true);
  EXPECT_FALSE(box.view()->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(box.view()->inputMethodQuery(Qt::ImEnabled).toBool());
  box.setLocked(false);
  EXPECT_TRUE(box.view()->inputMethodQuery(Qt::ImEnabled).toBool());
}

}  // namespace
}  // namespace koromi::document
