// The form after panel 1 says when the file holds bytes its form cannot
// read, and its tooltip where the first one stands; both follow the edits.
#include "framefixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusBar>

namespace koromi::test {
namespace {

struct FormCase {
  const char *name;
  QByteArray bytes;
  QString form;     // panel 1's form
  QString toolTip;  // empty: none
};

void PrintTo(const FormCase &c, std::ostream *out) { *out << c.name; }

class InvalidBytes : public FrameTest {
 protected:
  QLabel *formLabel() const {
    return frame->statusBar()->findChild<QLabel *>(QStringLiteral("panel1Form"));
  }
  // The tooltip as the label shows it when the pointer rests on it.
  QString shownToolTip() const {
    QLabel *label = formLabel();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(label, &help);
    return label->toolTip();
  }
};

class FormLabel : public InvalidBytes, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormLabel, SaysWhetherAndWhereTheFileHoldsUnreadableBytes) {
  const QString file = path(u"f.txt"_qs);
  writeFile(file, GetParam().bytes);
  document::frmEdit *doc = open(file);
  ASSERT_TRUE(doc);
  EXPECT_EQ(frame->panel1Form(), GetParam().form);
  EXPECT_EQ(doc->formName(), GetParam().form);
  EXPECT_EQ(shownToolTip(), GetParam().toolTip);
  EXPECT_TRUE(dialogs.messages().empty());  // nothing asked at open
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormLabel,
    ::testing::Values(
        FormCase{"clean_utf8", "日本語の文章です。\n二行目の文です。\nあいうえお\n",
                 u"UTF-8・LF"_qs, {}},
        FormCase{"clean_cp932", "abc\r\n\x82\xa0\x82\xa2\r\n", u"Shift-JIS・CR+LF"_qs, {}},
        FormCase{"cp932_with_a_lead_byte_alone", "\x93\xfa\x96\x7b\x8c\xea\r\n\x82\xa0\x82\r\n",
                 u"Shift-JIS・CR+LF・不正なバイトあり"_qs, u"最初の不正なバイト：2 行目、2 文字目"_qs},
        FormCase{"utf8_with_a_latin1_byte", "日本語の文章です。\n二行目の文です。\nあいう\xE9えお\n",
                 u"UTF-8・LF・不正なバイトあり"_qs, u"最初の不正なバイト：3 行目、4 文字目"_qs},
        FormCase{"utf8_cut_in_a_character", "日本語の文章です。\r\n二行目の文です。\r\n最後\xE3\x81",
                 u"UTF-8・CR+LF・不正なバイトあり"_qs, u"最初の不正なバイト：3 行目、3 文字目"_qs},
        // A character outside the basic plane is one character of the column.
        FormCase{"utf8_behind_a_surrogate_pair", "𠮷野家の牛丼です。\nここに𠮷\xFFがある。\n",
                 u"UTF-8・LF・不正なバイトあり"_qs, u"最初の不正なバイト：2 行目、5 文字目"_qs},
        FormCase{"two_bad_bytes_the_first_named",
                 "日本語の文章です。\n一\xFF行目\n二\xFE行目\n",
                 u"UTF-8・LF・不正なバイトあり"_qs, u"最初の不正なバイト：2 行目、2 文字目"_qs}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvalidBytes, MarkFollowsEditsOfTheTextAndGoesWithTheLastBadByte) {
  const QString file = path(u"f.txt"_qs);
  writeFile(file, "日本語の文章です。\n二行目の文です。\nあいう\xE9えお\n");
  document::frmEdit *doc = open(file);
  ASSERT_EQ(frame->panel1Form(), u"UTF-8・LF・不正なバイトあり"_qs);
  document::TextBox &box = *doc->txtEdit;

  box.replaceRange(0, 0, u"前\n"_qs);  // a line above moves it down
  EXPECT_EQ(shownToolTip(), u"最初の不正なバイト：4 行目、4 文字目"_qs);
  const qsizetype bad = box.Text().indexOf(QChar(0xDCE9));
  ASSERT_GE(bad, 0);
  box.replaceRange(bad - 1, bad - 1, u"ん"_qs);  // in front of it on its line
  EXPECT_EQ(shownToolTip(), u"最初の不正なバイト：4 行目、5 文字目"_qs);
  box.replaceRange(bad + 2, bad + 3, u"X"_qs);  // behind it
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF・不正なバイトあり"_qs);

  box.replaceRange(bad + 1, bad + 2, u"é"_qs);  // the user puts the letter meant
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF"_qs);
  EXPECT_EQ(shownToolTip(), QString());
  box.Undo();  // brings the byte back
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF・不正なバイトあり"_qs);
  EXPECT_EQ(shownToolTip(), u"最初の不正なバイト：4 行目、5 文字目"_qs);
}

// The label is the active document's: another window's edits leave it.
TEST_F(InvalidBytes, MarkIsTheActiveDocumentsOwn) {
  const QString bad = path(u"bad.txt"_qs);
  writeFile(bad, "日本語の文章です。\nあいう\xE9えお\n");
  document::frmEdit *withByte = open(bad);
  const QString clean = path(u"clean.txt"_qs);
  writeFile(clean, "日本語の文章です。\n");
  open(clean);
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF"_qs);
  const qsizetype at = withByte->txtEdit->Text().indexOf(QChar(0xDCE9));
  withByte->txtEdit->replaceRange(at, at + 1, {});
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF"_qs);
  frame->activateDocument(withByte);
  settle();
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・LF"_qs);
}

}  // namespace
}  // namespace koromi::test
