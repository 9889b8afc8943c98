// What screen readers get from the document view: its interface as Qt's
// accessibility bridge reads it. (The offscreen platform has no bridge, so
// the events are read over a real AT-SPI bus: tests/e2e/accessibility_test.sh.)
#include "ui/document/documentview.h"
#include "ui/document/textbox.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>


namespace koromi::document {
namespace {

// A document window's text box, titled as a document window is.
struct Window {
  TextBuffer buffer;  // the document's text, which outlives the box
  QWidget window;
  TextBox *box = new TextBox(buffer, &window);
  explicit Window(const QString &text) {
    window.setWindowTitle(QStringLiteral("/tmp/メモ.txt"));
    window.resize(300, 200);
    box->resize(300, 200);
    window.show();
    box->setText(text);
    box->SetFocus();
  }
  QAccessibleInterface *a11y() const { return QAccessible::queryAccessibleInterface(box->view()); }
  QAccessibleTextInterface *text() const { return a11y()->textInterface(); }
};

TEST(Accessible, AnEditableMultiLineTextNamedAfterItsDocumentReadOnlyWhileLocked) {
  Window w(QStringLiteral("ab"));
  QAccessibleInterface *view = w.a11y();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->role(), QAccessible::EditableText);
  EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("/tmp/メモ.txt"));
  EXPECT_TRUE(view->state().editable);
  EXPECT_TRUE(view->state().multiLine);
  EXPECT_FALSE(view->state().readOnly);
  ASSERT_TRUE(view->editableTextInterface());
  view->editableTextInterface()->insertText(1, QStringLiteral("x\ny"));
  EXPECT_EQ(w.box->Text(), QStringLiteral("ax\r\nyb"));  // as Paste puts it
  w.box->setLocked(true);
  EXPECT_TRUE(view->state().readOnly);
  EXPECT_FALSE(view->state().editable);
  view->editableTextInterface()->deleteText(0, 2);
  view->editableTextInterface()->replaceText(0, 1, QStringLiteral("z"));
  EXPECT_EQ(w.box->Text(), QStringLiteral("ax\r\nyb"));  // refused
  w.text()->setSelection(0, 0, 2);  // selecting is no edit
  EXPECT_EQ(w.box->SelStart(), 0);
  EXPECT_EQ(w.box->SelLength(), 2);
}

struct LookUp {
  const char *name;
  int offset;
  QAccessible::TextBoundaryType boundary;
  const char16_t *at;
  int start;
};

// "one two\r\n漢字かな", the second line wrapping nowhere.
const LookUp LOOK_UPS[] = {
    {"Character", 4, QAccessible::CharBoundary, u"t", 4},
    {"LineBreakIsOneCharacter", 7, QAccessible::CharBoundary, u"\r\n", 7},
    {"SurrogatePairIsOneCharacter", 14, QAccessible::CharBoundary, u"\U00020B9F", 13},
    {"Word", 5, QAccessible::WordBoundary, u"two", 4},
    {"FirstLineWithItsBreak", 2, QAccessible::LineBoundary, u"one two\r\n", 0},
    {"SecondLine", 10, QAccessible::LineBoundary, u"漢字かな\U00020B9F", 9},
    {"Paragraph", 3, QAccessible::ParagraphBoundary, u"one two\r\n", 0},
    {"Everything", 3, QAccessible::NoBoundary, u"one two\r\n漢字かな\U00020B9F", 0},
};

class LookUps : public ::testing::TestWithParam<LookUp> {};

TEST_P(LookUps, FindTheUnitAtAnOffset) {
  const LookUp &c = GetParam();
  Window w(QString::fromUtf16(u"one two\r\n漢字かな\U00020B9F"));
  int start = -1, end = -1;
  const QString at = w.text()->textAtOffset(c.offset, c.boundary, &start, &end);
  EXPECT_EQ(at, QString::fromUtf16(c.at));
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(end, c.start + at.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, LookUps, ::testing::ValuesIn(LOOK_UPS),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Accessible, BeforeAndAfterAnOffsetAreTheNeighbouringUnits) {
  Window w(QStringLiteral("one two\r\nthree"));
  int start = -1, end = -1;
  EXPECT_EQ(w.text()->textAfterOffset(1, QAccessible::LineBoundary, &start, &end), QStringLiteral("three"));
  EXPECT_EQ(start, 9);
  EXPECT_EQ(w.text()->textBeforeOffset(10, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("one two\r\n"));
  EXPECT_EQ(w.text()->textBeforeOffset(2, QAccessible::LineBoundary, &start, &end), QString());
  EXPECT_EQ(w.text()->characterCount(), 14);
  EXPECT_EQ(w.text()->text(4, 7), QStringLiteral("two"));
}

TEST(Accessible, ACharacterShownHasARectangleThatLeadsBackToIt) {
  Window w(QStringLiteral("one two"));
  const QRect rect = w.text()->characterRect(4);
  ASSERT_FALSE(rect.isEmpty());
  EXPECT_EQ(w.text()->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), 4);
}

}  // namespace
}  // namespace koromi::document
