#include "framefixture.h"
#include "ui/printing/frmprinting.h"
#include "core/printing/printjob.h"

#include "ui/app/appconstants.h"
#include "poppler.h"
#include "userlayout.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <map>

namespace koromi::test {
namespace {

// Watches every progress dialog the program shows: how often one appeared,
// each text of its progress box, and what to do once it shows some blocks.
class ProgressWatch : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  int dialogsShown = 0;
  QStringList texts;
  // Runs once, before the job's next page after `blocks` showed.
  void at(int blocks, std::function<void(printing::frmPrinting &)> action) { actions_[blocks] = action; }

 protected:
  bool eventFilter(QObject *object, QEvent *event) override {
    auto *dialog = qobject_cast<printing::frmPrinting *>(object);
    if (dialog && event->type() == QEvent::Show && !watched_.contains(dialog)) {
      ++dialogsShown;
      watched_ << dialog;
      QObject::connect(dialog->txtProgress, &QLineEdit::textChanged, dialog,
                       [this, dialog](const QString &text) { progressed(*dialog, text); });
    }
    return false;
  }

 private:
  void progressed(printing::frmPrinting &dialog, const QString &text) {
    texts << text;
    auto action = actions_.find(int(text.size()));
    if (action == actions_.end()) return;
    QPointer<printing::frmPrinting> target = &dialog;
    QMetaObject::invokeMethod(
        qApp, [target, run = action->second] { if (target) run(*target); }, Qt::QueuedConnection);
    actions_.erase(action);
  }

  QList<QObject *> watched_;
  std::map<int, std::function<void(printing::frmPrinting &)>> actions_;
};

// 25 lines of equal length: each printed line is one more block.
QString twentyFiveLines() {
  QStringList lines;
  for (int i = 1; i <= 25; ++i) lines << QStringLiteral("第%1行 あいうえお").arg(i, 2, 10, QLatin1Char('0'));
  return lines.join(QStringLiteral("\r\n"));
}

QString manyPages() {
  QStringList lines;
  for (int i = 1; i <= 300; ++i) lines << QStringLiteral("行%1 印刷のテスト").arg(i);
  return lines.join(QStringLiteral("\r\n"));
}

class PrintCommands : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    usePdf(path(QStringLiteral("out.pdf")));
  }
  void usePdf(const QString &file) {
    QPrinter &printer = frame->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  }
  QString pdf() const { return path(QStringLiteral("out.pdf")); }
  bool printed() const { return QFile::exists(pdf()); }
  void printFromToolbar() {
    frame->ButtonClick(app::KEY_PRINT);
    waitForTheJob();
  }
  // The job runs from the event loop until its progress dialog goes.
  void waitForTheJob() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !jobRunning(); }, 60'000));
    settle();
  }
  // `then`: the answer to a message the job shows afterwards.
  void printFromMenu(bool accept, std::optional<app::MsgAnswer> then = std::nullopt) {
    dialogs.then(PrintAnswer{accept});
    if (then) dialogs.message(*then);
    active()->mnuPrint->trigger();
    waitForTheJob();
  }
  std::optional<int> pages() {
    const auto info = poppler(QStringLiteral("pdfinfo"), {pdf()});
    if (!info) return std::nullopt;
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(*info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  }
  std::optional<QString> pageText(int page) {
    const QString n = QString::number(page);
    return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf(), QStringLiteral("-")});
  }
  bool jobRunning() { return printing::frmPrinting::running(*frame) != nullptr; }

  ProgressWatch watch;
};

TEST_F(PrintCommands, CancelInThePrintDialogPrintsNothingAndShowsNoProgress) {
  active()->txtEdit->setText(QStringLiteral("本文"));
  printFromMenu(false);
  EXPECT_FALSE(printed());
  EXPECT_EQ(watch.dialogsShown, 0);
  EXPECT_TRUE(frame->CommonDialog1.CancelError);
  EXPECT_EQ(frame->CommonDialog1.Flags, 0x140004);
}

TEST_F(PrintCommands, TheMenuPrintsAfterThePrintDialog) {
  active()->txtEdit->setText(QStringLiteral("メニューから印刷"));
  printFromMenu(true);
  ASSERT_TRUE(printed());
  EXPECT_EQ(watch.dialogsShown, 1);
  EXPECT_FALSE(jobRunning());
  const auto text = pageText(1);
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_TRUE(text->contains(QStringLiteral("メニューから印刷"))) << text->toStdString();
}

TEST_F(PrintCommands, TheToolbarPrintsAtOnceWithoutADialog) {
  active()->txtEdit->setText(QStringLiteral("ツールバーから"));
  printFromToolbar();
  EXPECT_TRUE(printed());
  EXPECT_EQ(dialogs.shown().size(), 0u);
  EXPECT_EQ(watch.texts.constLast(), QString(25, u'■'));
}

TEST_F(PrintCommands, TheToolbarAsksForAPrinterWhenThereIsNowhereToPrint) {
  QPrinter &printer = frame->printer();
  printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::PdfFormat);  // what Qt gives without any printer
  active()->txtEdit->setText(QStringLiteral("本文"));
  dialogs.then(PrintAnswer{false});
  printFromToolbar();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, Shown::Print);
  EXPECT_EQ(watch.dialogsShown, 0);
}

TEST_F(PrintCommands, PageSetupShowsThePrinterSetupAndPrintsNothing) {
  dialogs.then(PageSetupAnswer{false});
  active()->mnuPageStyle->trigger();
  settle();
  EXPECT_FALSE(frame->CommonDialog1.CancelError);
  EXPECT_EQ(frame->CommonDialog1.Flags, 0x40);
  EXPECT_FALSE(printed());
}

TEST_F(PrintCommands, AnEmptyDocumentPrintsOnePageWithItsFrame) {
  printFromToolbar();
  ASSERT_TRUE(printed());
  EXPECT_TRUE(watch.texts.isEmpty());  // the progress box stays empty
  const auto count = pages();
  const auto text = pageText(1);
  if (!count || !text) GTEST_SKIP() << "poppler tools are not installed";
  EXPECT_EQ(*count, 1);
  for (const QString &part : {app::UNTITLED_CAPTION, QStringLiteral("1頁"), app::APP_TITLE})
    EXPECT_TRUE(text->contains(part)) << part.toStdString() << " missing in " << text->toStdString();
}

// Cancel, Esc and the close box all stop the job before its next line.
struct CancelWay {
  const char *name;
  std::function<void(printing::frmPrinting &)> press;
};

class CancellingTheJob : public PrintCommands, public ::testing::WithParamInterface<CancelWay> {};

// The job prints a page between two looks at the window events.
TEST_P(CancellingTheJob, StopsBeforeTheNextPageWithoutEndingTheJob) {
  active()->txtEdit->setText(manyPages());
  qsizetype textsAtCancel = -1;
  watch.at(3, [&](printing::frmPrinting &dialog) {
    textsAtCancel = watch.texts.size();
    GetParam().press(dialog);
  });
  printFromToolbar();
  EXPECT_EQ(watch.texts.size(), textsAtCancel);  // nothing printed after the press
  EXPECT_LT(watch.texts.constLast().size(), 25);
  EXPECT_FALSE(printed());  // abandoned: the unfinished file is gone
  EXPECT_FALSE(jobRunning());
  EXPECT_TRUE(dialogs.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancellingTheJob,
    ::testing::Values(CancelWay{"CancelButton", [](printing::frmPrinting &d) { d.cmdCancel->click(); }},
                      CancelWay{"Escape", [](printing::frmPrinting &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
                      CancelWay{"CloseBox", [](printing::frmPrinting &d) { d.close(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The progress dialog shows its text, its progress and its Cancel whole,
// on the screen, above the frame and without holding it.
TEST_F(PrintCommands, TheProgressDialogShowsItsControlsWhole) {
  active()->txtEdit->setText(manyPages());
  bool checked = false;
  watch.at(1, [&](printing::frmPrinting &d) {
    checked = true;
    test::expectLaidOutForTheUser(d, {d.Label1, d.txtProgress, d.cmdCancel}, {});
    EXPECT_GE(d.txtProgress->contentsRect().width(),
              d.txtProgress->fontMetrics().horizontalAdvance(QString(printing::kProgressBlocks, u'■')))
        << "a full progress box is cut off";
    EXPECT_EQ(d.windowTitle(), QStringLiteral("印刷中"));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("現在、ドキュメントを印刷しています..."));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(d.txtProgress->isReadOnly());
    EXPECT_EQ(d.txtProgress->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.parentWidget(), frame.get());
  });
  printFromToolbar();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(printed());
}

// A job that cannot go on ends cleanly and says why, whatever its route.
struct FailingJob {
  const char *name;
  bool fromMenu;
  bool unwritableOutput;  // otherwise a font too small for a 1 mm pitch
};

class FailedJobs : public PrintCommands, public ::testing::WithParamInterface<FailingJob> {};

TEST_P(FailedJobs, EndCleanlyWithAMessage) {
  const FailingJob &failing = GetParam();
  active()->txtEdit->setText(twentyFiveLines());
  if (failing.unwritableOutput) {
    usePdf(path(QStringLiteral("no-such-folder/out.pdf")));
  } else {
    QFont tiny = active()->txtEdit->Font();
    tiny.setPointSizeF(1);
    active()->txtEdit->setFont(tiny);
  }
  if (failing.fromMenu) {
    printFromMenu(true, app::MsgAnswer::OK);
  } else {
    dialogs.message(app::MsgAnswer::OK);
    printFromToolbar();
  }
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.startsWith(QStringLiteral("印刷できませんでした。")));
  EXPECT_EQ(dialogs.messages()[0].title, app::APP_TITLE);
  EXPECT_FALSE(jobRunning());
  EXPECT_FALSE(printed());
  // The printer is free again: the next job prints.
  if (failing.unwritableOutput) usePdf(pdf());
  else active()->txtEdit->setFont(QFont(QStringLiteral("IPAGothic"), 10));
  printFromToolbar();
  EXPECT_TRUE(printed());
}

INSTANTIATE_TEST_SUITE_P(Routes, FailedJobs,
                         ::testing::Values(FailingJob{"ToolbarZeroPitch", false, false},
                                           FailingJob{"MenuZeroPitch", true, false},
                                           FailingJob{"ToolbarUnwritable", false, true},
                                           FailingJob{"MenuUnwritable", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintCommands, ASecondPrintWhileAJobRunsIsRefused) {
  active()->txtEdit->setText(manyPages());
  dialogs.message(app::MsgAnswer::OK).message(app::MsgAnswer::OK).message(app::MsgAnswer::OK);
  watch.at(2, [&](printing::frmPrinting &) {
    frame->ButtonClick(app::KEY_PRINT);
    active()->mnuPrint->trigger();
    active()->mnuPageStyle->trigger();
  });
  printFromToolbar();
  ASSERT_EQ(dialogs.messages().size(), 3u);
  for (const app::MessagePrompt &refusal : dialogs.messages())
    EXPECT_TRUE(refusal.text.startsWith(QStringLiteral("ほかの文書を印刷しています。")));
  EXPECT_EQ(watch.dialogsShown, 1);
  EXPECT_EQ(watch.texts.constLast(), QString(25, u'■'));  // the first job went on to the end
  EXPECT_TRUE(printed());
}

TEST_F(PrintCommands, ClosingEveryDocumentMidJobKeepsTheTextAndTheLastCaption) {
  const QString file = path(QStringLiteral("長い文書.txt"));
  writeFile(file, "x\r\n");
  open(file);
  active()->txtEdit->setText(manyPages());
  watch.at(1, [&](printing::frmPrinting &) {
    for (document::frmEdit *document : frame->documents())
      qobject_cast<QWidget *>(document->parent())->close();
  });
  dialogs.message(app::MsgAnswer::No);  // the changed document is closed without saving
  printFromToolbar();
  EXPECT_TRUE(frame->documents().isEmpty());
  ASSERT_TRUE(printed());
  const auto count = pages();
  if (!count) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_GT(*count, 2);
  const auto last = pageText(*count);
  EXPECT_TRUE(last->contains(QStringLiteral("長い文書.txt"))) << last->toStdString();
  EXPECT_TRUE(last->contains(QStringLiteral("行300"))) << last->toStdString();
}

TEST_F(PrintCommands, EndingTheProgramMidJobAbandonsTheJob) {
  active()->txtEdit->setText(manyPages());
  watch.at(1, [&](printing::frmPrinting &) { frame->edit().ExitApplication(); });
  dialogs.message(app::MsgAnswer::No);
  printFromToolbar();
  EXPECT_EQ(programEnds, 1);
  EXPECT_FALSE(jobRunning());
  EXPECT_FALSE(printed());
}

// A modal dialog opened while a job runs has an event loop of its own, and
// the job goes on in it to its end.
TEST_F(PrintCommands, AModalDialogOpenedDuringTheJobDoesNotStopIt) {
  active()->txtEdit->setText(manyPages());
  bool endedUnderTheDialog = false;
  watch.at(2, [&](printing::frmPrinting &) {
    QDialog modal(frame.get());
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &modal, [&] {
      if (jobRunning()) return;
      endedUnderTheDialog = true;
      modal.accept();
    });
    look.start(10);
    QTimer::singleShot(60'000, &modal, &QDialog::reject);  // a job that never ends
    modal.exec();
  });
  printFromToolbar();
  EXPECT_TRUE(endedUnderTheDialog);
  EXPECT_EQ(watch.texts.constLast(), QString(25, u'■'));
  const auto count = pages();
  if (!count) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_GT(*count, 2);
}

// The pages chosen in the print dialog are printed exactly ("1,3": pages 1
// and 3), numbered as in the whole document; the next job's dialog starts
// again with all pages, and the toolbar prints all.
TEST_F(PrintCommands, ThePrintDialogsPagesPrintOnlyThoseAndOnlyForThatJob) {
  active()->txtEdit->setText(manyPages());
  printFromToolbar();
  const auto all = pages();
  if (!all) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_GE(*all, 4);
  const auto wholeFirst = pageText(1);
  const auto wholeThird = pageText(3);

  QPageRanges firstAndThird;
  firstAndThird.addPage(1);
  firstAndThird.addPage(3);
  dialogs.then(PrintAnswer{true, firstAndThird});
  active()->mnuPrint->trigger();
  waitForTheJob();
  ASSERT_EQ(pages(), 2);
  EXPECT_EQ(pageText(1), wholeFirst);
  EXPECT_EQ(pageText(2), wholeThird);
  EXPECT_TRUE(pageText(2)->contains(QStringLiteral("3頁")));

  printFromMenu(true);
  EXPECT_EQ(frame->printer().printRange(), QPrinter::AllPages);
  EXPECT_EQ(pages(), all);
  printFromToolbar();
  EXPECT_EQ(pages(), all);
}

// A job that reaches its thousandth page with more to print asks once
// whether to go on: No cancels it as the progress dialog's Cancel does,
// Yes prints it to its end.
TEST_F(PrintCommands, AJobOfAThousandPagesAsksOnceWhetherToGoOn) {
  active()->txtEdit->setText(QStringLiteral("頁\r\n").repeated(80'000));
  for (const app::MsgAnswer answer : {app::MsgAnswer::No, app::MsgAnswer::Yes}) {
    SCOPED_TRACE(answer == app::MsgAnswer::Yes ? "Yes" : "No");
    QFile::remove(pdf());
    const size_t before = dialogs.messages().size();
    dialogs.message(answer);
    frame->ButtonClick(app::KEY_PRINT);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !jobRunning(); }, 300'000));
    settle();
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    const app::MessagePrompt question = dialogs.messages().back();
    EXPECT_TRUE(question.text.contains(QStringLiteral("1000 頁"))) << question.text.toStdString();
    EXPECT_EQ(question.buttons, app::MsgButtons::YesNo);
    if (answer == app::MsgAnswer::No) {
      EXPECT_FALSE(printed());
      continue;
    }
    const auto count = pages();
    if (!count) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_GT(*count, 1000);
  }
}

// The disk fills up while the PDF is written: the process may write no file
// past 16 KiB for the while.
TEST_F(PrintCommands, AFullDiskEndsTheJobWithAMessageAndLeavesNoFile) {
  active()->txtEdit->setText(manyPages().repeated(5));
  dialogs.message(app::MsgAnswer::OK);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  rlimit full = saved;
  full.rlim_cur = 16 * 1024;
  setrlimit(RLIMIT_FSIZE, &full);
  frame->ButtonClick(app::KEY_PRINT);
  waitForTheJob();
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.startsWith(QStringLiteral("印刷できませんでした。")));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty())
      << QDir(dir.path()).entryList(QDir::Files).join(u' ').toStdString();
}

// A job for a queue is handed to lp, which runs on its own; the program
// ending meanwhile waits for lp to take the job instead of losing it. The
// stand-in for lp, first on the PATH, holds on until told to go.
TEST_F(PrintCommands, EndingTheProgramWhileLpRunsStillHandsTheJobOver) {
  const QStringList queues = QPrinterInfo::availablePrinterNames();
  if (queues.isEmpty()) GTEST_SKIP() << "no print queue on this machine";
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
  const QString bin = path(QStringLiteral("bin"));
  const QString lp = bin + QStringLiteral("/lp");
  writeFile(lp,
            "#!/bin/sh\n"
            "here=$(dirname \"$0\")\n"
            "for a in \"$@\"; do file=$a; done\n"
            ": >\"$here/started\"\n"
            "i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n"
            "cp \"$file\" \"$here/job.pdf\"\n");
  QFile::setPermissions(lp, QFile::permissions(lp) | QFileDevice::ExeOwner);
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", bin.toLocal8Bit() + ':' + savedPath);

  QPrinter &printer = frame->printer();
  printer.setOutputFileName(QString());
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(queues.first());
  active()->txtEdit->setText(twentyFiveLines());
  frame->ButtonClick(app::KEY_PRINT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(bin + QStringLiteral("/started")); }, 30'000));
  EXPECT_TRUE(jobRunning());  // until lp has the job
  dialogs.message(app::MsgAnswer::No);
  frame->edit().ExitApplication();
  EXPECT_EQ(programEnds, 1);
  writeFile(bin + QStringLiteral("/go"), {});
  frame.reset();  // the end of the program
  qputenv("PATH", savedPath);
  EXPECT_TRUE(QFile::exists(bin + QStringLiteral("/job.pdf")));
}

TEST_F(PrintCommands, TheJobPrintsInTheWindowsFontSize) {
  active()->txtEdit->setText(twentyFiveLines());
  printFromToolbar();
  const auto small = pages();
  if (!small) GTEST_SKIP() << "pdfinfo is not installed";
  dialogs.then(FontAnswer{app::FontChoice{QStringLiteral("IPAGothic"), 40, true, true}});
  active()->mnuFont->trigger();
  printFromToolbar();
  EXPECT_EQ(*small, 1);
  EXPECT_GT(*pages(), 3);
}

}  // namespace
}  // namespace koromi::test
