// A long open runs as a job: its window equals the one of a plain read on
// every form, and Cancel at once, half-way or at the end opens nothing and
// leaves the frame as it was and usable.
#include "framefixture.h"
#include "jobhold.h"

#include "core/document/textfile.h"
#include "core/document/textform.h"
#include "ui/document/documentview.h"
#include "ui/document/filejob.h"
#include "ui/document/fileprogressdialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cctype>

namespace koromi::test {
namespace {

using document::FileJob;
using document::FileProgressDialog;

struct Form {
  const char *name;
  QByteArray bytes;
  bool told = false;  // a binary file is told to open read-only
};

void PrintTo(const Form &form, std::ostream *out) { *out << form.name; }

class OpenJob : public FrameTest, public ::testing::WithParamInterface<Form> {};

TEST_P(OpenJob, WindowEqualsAPlainRead) {
  const QString file = path(u"長い.txt"_qs);
  writeFile(file, GetParam().bytes);
  const document::ReadResult plain = document::ReadDocumentFile(file);
  ASSERT_TRUE(plain.ok);
  // Read a piece at a time, each piece's memory given back behind it, the
  // file reads as its bytes decoded whole.
  const document::DocumentText whole = document::decodeDocumentBytes(GetParam().bytes);
  ASSERT_TRUE(plain.document.text == whole.text);
  EXPECT_EQ(plain.document.altForms.size(), whole.altForms.size());
  EXPECT_EQ(plain.document.format.lineBreak, whole.format.lineBreak);
  dialogs.then(OpenAnswer{app::OpenFileAnswer{file, false}});
  if (GetParam().told) dialogs.message(app::MsgAnswer::OK);
  frame->edit().OpenDocument();
  settle();
  document::frmEdit *window = active();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Caption(), file);
  EXPECT_TRUE(window->txtEdit->Text() == plain.document.text);
  EXPECT_EQ(window->document().format().form, plain.document.format.form);
  EXPECT_EQ(window->document().format().lineBreak, plain.document.format.lineBreak);
  EXPECT_FALSE(window->isModified());
  // The paragraphs found on the worker are those of the text.
  const document::ParagraphIndex &kept = window->document().buffer().paragraphs();
  document::ParagraphIndex fresh;
  fresh.rebuild(plain.document.text);
  ASSERT_EQ(kept.count(), fresh.count());
  for (qsizetype k = 0; k < fresh.count(); ++k) ASSERT_EQ(kept.start(k), fresh.start(k)) << k;
  // The first unreadable byte found on the worker is the one in the text.
  const qsizetype bad = document::firstInvalidUnit(plain.document.text);
  if (!GetParam().told) {
    EXPECT_EQ(window->formToolTip().isEmpty(), bad < 0);
    if (bad >= 0) {
      EXPECT_TRUE(window->formToolTip().contains(QString::number(fresh.find(bad) + 1) + u" 行目"_qs))
          << window->formToolTip().toStdString();
    }
  }
  // The first edits of the text, near its start and at its end, keep it exact.
  QString expected = plain.document.text;
  window->txtEdit->replaceRange(1, 2, u"字"_qs);
  expected.replace(1, 1, u"字"_qs);
  window->txtEdit->replaceRange(expected.size(), expected.size(), u"末"_qs);
  expected.append(u"末"_qs);
  EXPECT_TRUE(window->txtEdit->Text() == expected);
}

QByteArray utf16(const QString &text, bool bigEndian) {
  QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  for (const QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, OpenJob,
    ::testing::Values(
        Form{"CP932", longBody("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\r\n")},
        Form{"CP932 with LF", longBody("\x93\xfa\x96\x7b abc\n")},
        Form{"CP932 with a bad byte at the end",
             longBody("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\r\n") + "\x85\x40\r\n"},
        Form{"lone CR", longBody("abc\rdef\r\n")},
        Form{"UTF-8", longBody("日本語の文\r\n")},
        Form{"UTF-8 with a mark", "\xEF\xBB\xBF" + longBody("日本語の文\n")},
        Form{"UTF-16LE", utf16(QString::fromUtf8(longBody("日本語の文\r\n")).left(9'000'000), false)},
        Form{"UTF-16BE", utf16(QString::fromUtf8(longBody("日本語の文\r\n")).left(9'000'000), true)},
        Form{"binary", longBody(QByteArrayView("a\0b\r\n", 5)), true}),
    [](const auto &info) {
      std::string name;
      for (const char c : std::string(info.param.name))
        if (std::isalnum(uchar(c))) name += c;
      return name;
    });

enum class When { AtOnce, HalfWay, AtTheEnd };

class CancelledOpen : public FrameTest, public ::testing::WithParamInterface<When> {};

// The number of safe points of a whole read of file.
int safePointsOf(const QString &file) {
  struct Counter : document::FileProgress {
    int calls = 0;
    bool proceed(qint64, qint64) override { return ++calls, true; }
  } counter;
  EXPECT_TRUE(document::ReadDocumentFile(file, &counter).ok);
  return counter.calls;
}

TEST_P(CancelledOpen, OpensNothingAndLeavesTheFrameUsable) {
  const QString file = path(u"長い.txt"_qs);
  writeFile(file, longBody("\x93\xfa\x96\x7b\r\n"));
  const int points = safePointsOf(file);
  ASSERT_GE(points, 4);
  const int holdAt = GetParam() == When::AtOnce ? 1 : GetParam() == When::HalfWay ? points / 2 : points;

  document::frmEdit *before = active();
  ASSERT_TRUE(before);
  const qsizetype windows = frame->documents().size();
  Hold hold(holdAt);
  dialogs.then(OpenAnswer{app::OpenFileAnswer{file, false}});
  frame->edit().OpenDocument();
  ASSERT_TRUE(hold.waitUntilReached());

  // Meanwhile the frame paints and takes keys.
  QApplication::processEvents();
  frame->repaint();
  QTest::keyClicks(before->txtEdit->view(), u"ok"_qs);
  EXPECT_TRUE(before->txtEdit->Text().startsWith(u"ok"_qs));

  auto *progress = frame->findChild<FileProgressDialog *>();
  ASSERT_TRUE(progress);
  QPushButton *cancel = progress->findChild<QPushButton *>();
  ASSERT_TRUE(cancel);
  cancel->click();
  hold.letGo();
  settle();

  EXPECT_EQ(frame->documents().size(), windows);
  EXPECT_EQ(active(), before);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(frame->findChild<FileProgressDialog *>());
  EXPECT_EQ(hold.calls(), holdAt);  // the job stopped where it was told
}

INSTANTIATE_TEST_SUITE_P(Stops, CancelledOpen,
                         ::testing::Values(When::AtOnce, When::HalfWay, When::AtTheEnd));

}  // namespace
}  // namespace koromi::test
