/*
 * Runs print jobs meant for a queue and checks what lp is asked to do, what becomes of the
 * temporary PDF and what the user is told on failure. The fixture writes a shell script to stand
 * in for lp and points TMPDIR at its own folder. A job then runs either through PrintRun and the
 * event loop or directly as a PrintJob on a QPrinterDevice. The script leaves a log and a copy of
 * the PDF, which the tests read back afterwards. Two further tests need no queue: one checks the
 * page size of a PDF printed to a file, the other compares the argument lists that lpArguments
 * builds.
 */
#include "ui/printing/printspool.h"
#include "ui/printing/printrun.h"
#include "core/printing/printjob.h"
#include "ui/printing/qprinterdevice.h"

#include "ui/app/appconstants.h"
#include "core/document/textfile.h"
#include "poppler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QCoreApplication>

#include <cerrno>

namespace koromi::printing {
namespace {

using test::poppler;

PrintRequest requestFor(const QString &text) {
  return {text, u"IPAGothic"_qs, 10.5f, app::APP_TITLE};
}

PrintHooks captionHooks() {
  return {.caption = [] { return std::optional<QString>(u"/home/koromi/文書.txt"_qs); }};
}

// Sixty lines run over onto a second page. The page count below relies on that, and the cancel
// test needs a job that is unfinished after its first slice.
QString sixtyLines() {
  QString text;
  for (int line = 1; line <= 60; ++line) text += u"本文の%1行目\r\n"_qs.arg(line);
  return text;
}

// What the stand-in for lp was asked: one entry per call, its arguments.
struct LpCall {
  // The arguments stand in the order given, without the program's name. fileSize stays -1 if the
  // log has no size line for the call.
  QStringList arguments;
  qint64 fileSize = -1;
};

// A job on a real print queue of this machine, whose lp is a stand-in that
// logs each call, keeps a copy of the file it was given and answers as told.
// Temporary files go to a folder of the test's own.
class QueueJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue_ = QPrinterInfo::defaultPrinterName();
    // A machine may have queues but no default one; the first queue then serves as well, since lp
    // itself is replaced.
    if (queue_.isEmpty() && !QPrinterInfo::availablePrinterNames().isEmpty())
      queue_ = QPrinterInfo::availablePrinterNames().first();
    if (queue_.isEmpty()) GTEST_SKIP() << "no print queue on this machine";
    printer.setPrinterName(queue_);
    // Everything below assumes a printer that goes to a queue rather than to a file, so the setup
    // stops here if that does not hold.
    ASSERT_TRUE(printsToQueue(printer));

    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"tmp"_qs));
    savedTmpDir_ = qgetenv("TMPDIR");
    // Qt takes its temporary folder from TMPDIR on Unix. The spool file therefore lands in an
    // empty folder of this test's own, where any leftover is easy to see.
    qputenv("TMPDIR", tmpDir().toLocal8Bit());
    fakeLp(0, {});
  }
  void TearDown() override { qputenv("TMPDIR", savedTmpDir_); }

  void fakeLp(int exitCode, const QString &complaint) {
    QFile script(lp());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script finds its folder from its own path, so the log and the copy land beside it. Each
    // argument gets a line of its own, which keeps a title with spaces whole, and the loop leaves
    // the last argument in file. The copy is needed because the spool file is gone once the job
    // has ended.
    script.write(QStringLiteral(
                     "#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "echo call >>\"$here/lp.log\"\n"
                     "for a in \"$@\"; do printf 'arg %s\\n' \"$a\" >>\"$here/lp.log\"; file=$a; done\n"
                     "printf 'size %s\\n' \"$(wc -c <\"$file\")\" >>\"$here/lp.log\"\n"
                     "cp \"$file\" \"$here/job.pdf\"\n"
                     "printf '%s' '%1' >&2\n"
                     "exit %2\n")
                     .arg(complaint)
                     .arg(exitCode)
                     .toUtf8());
    // Closing writes out the buffered text, and Linux can refuse to run a file that is still open
    // for writing.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }

  QString lp() const { return dir_.filePath(u"lp"_qs); }
  QString tmpDir() const { return dir_.filePath(u"tmp"_qs); }
  QString keptJob() const { return dir_.filePath(u"job.pdf"_qs); }
  QStringList temporaryFiles() const { return QDir(tmpDir()).entryList(QDir::Files); }

  QList<LpCall> lpCalls() const {
    QList<LpCall> calls;
    QFile log(dir_.filePath(u"lp.log"_qs));
    // The log comes into being with the first call, so no log means that lp was not run. The tests
    // that expect no call rely on this empty list.
    if (!log.open(QIODevice::ReadOnly)) return calls;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      // A "call" line opens a new entry and the lines after it fill that entry, so the script has
      // to write "call" first; last() needs a list that is not empty. For example, "arg -d" gives
      // "-d" and "size 1234" gives 1234.
      if (line == u"call") calls.append(LpCall{});
      else if (line.startsWith(u"arg ")) calls.last().arguments << line.mid(4);
      else if (line.startsWith(u"size ")) calls.last().fileSize = line.mid(5).toLongLong();
    }
    return calls;
  }

  // The job as the program runs it: from the event loop, lp on its own.
  PrintOutcome print(const QString &lpProgram) {
    PrintRun run(printer, requestFor(sixtyLines()), captionHooks(), {}, lpProgram);
    std::optional<PrintOutcome> outcome;
    // Connected before start(), so that even an outcome reported at once is caught.
    QObject::connect(&run, &PrintRun::finished, [&](const PrintOutcome &o) { outcome = o; });
    run.start();
    // The wait keeps the event loop turning, which the run needs to make progress, and gives up
    // after 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30'000));
    // Carries out the deleteLater requests still pending, so that what those objects hold is let
    // go before a test looks for leftover files.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A run that never finishes comes back as a failure with its own message, which matches
    // neither a printed job nor the wording the failure tests expect.
    return outcome.value_or(PrintOutcome{PrintOutcome::Failed, u"timed out"_qs});
  }

  QPrinter printer{QPrinter::HighResolution};
  QString queue_;

 private:
  QTemporaryDir dir_;
  QByteArray savedTmpDir_;
};

TEST_F(QueueJobTest, FinishedJobGoesToTheQueueOnceAsAWholePdf) {
  ASSERT_EQ(print(lp()).status, PrintOutcome::Printed);

  const QList<LpCall> calls = lpCalls();
  ASSERT_EQ(calls.size(), 1);
  const QStringList &arguments = calls.first().arguments;
  // Eight is the least that can be right: -d, -n and -t with a value each, then -- and the file.
  // The indexing below depends on it.
  ASSERT_GE(arguments.size(), 8);
  EXPECT_EQ(arguments.mid(0, 4), (QStringList{u"-d"_qs, queue_, u"-n"_qs, u"1"_qs}));
  // If -t were missing, indexOf would give -1 and this would compare the first argument, -d, so
  // the check fails without reading out of range.
  EXPECT_EQ(arguments.at(arguments.indexOf(u"-t"_qs) + 1), app::APP_TITLE);
  EXPECT_EQ(arguments.at(arguments.size() - 2), u"--"_qs);
  EXPECT_EQ(QFileInfo(arguments.last()).absolutePath(), QFileInfo(tmpDir()).absoluteFilePath());
  // The script measured the file while lp was running, so this shows that the PDF was there and
  // had content at that moment; the next check shows that it was removed afterwards.
  EXPECT_GT(calls.first().fileSize, 0);
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(u' ').toStdString();

  const std::optional<QString> info = poppler(u"pdfinfo"_qs, {keptJob()});
  const std::optional<QString> words = poppler(u"pdftotext"_qs, {keptJob(), u"-"_qs});
  // The checks on the queue have already run by now; only those on the PDF's content are skipped
  // without the tools.
  if (!info || !words) GTEST_SKIP() << "poppler-utils absent";
  EXPECT_TRUE(info->contains(QRegularExpression(u"Pages:\\s+2\\n"_qs))) << info->toStdString();
  EXPECT_TRUE(words->contains(u"本文の60行目"_qs));
}

TEST_F(QueueJobTest, CancelledJobNeverReachesTheQueueAndLeavesNoFile) {
  QPrinterDevice device(printer, lp());
  PrintJob job(device, requestFor(sixtyLines()), captionHooks());
  ASSERT_FALSE(job.runSlice());
  // The first slice left the job unfinished. The flag is acted on in the next slice, which returns
  // the outcome.
  job.blnPrintCancel = true;
  ASSERT_EQ(job.runSlice()->status, PrintOutcome::Cancelled);
  EXPECT_TRUE(lpCalls().isEmpty());
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(u' ').toStdString();
}

// The job's title at the queue is the document's caption, which the print
// command gives the printer as its document name.
TEST_F(QueueJobTest, AFailedWriteOfTheSpoolFailsTheJobWithTheReasonAndSendsNothing) {
  PdfFileCalls calls = PdfFileCalls::system();
  // Fails from the first write on, with errno set just before the return so that the reason can be
  // picked up.
  calls.write = [](int, const void *, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  QPrinterDevice device(printer, lp(), calls);
  PrintJob job(device, requestFor(sixtyLines()), captionHooks());
  const PrintOutcome outcome = job.run();
  EXPECT_EQ(outcome.status, PrintOutcome::Failed);
  EXPECT_TRUE(outcome.message.startsWith(u"印刷できませんでした。"_qs));
  EXPECT_TRUE(outcome.message.contains(document::systemErrorText(EIO))) << outcome.message.toStdString();
  // A failed job must leave no finished spool to hand over, or a broken PDF could still be sent to
  // the queue.
  EXPECT_TRUE(device.takeFinishedSpool() == nullptr);
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(u' ').toStdString();
  EXPECT_TRUE(lpCalls().isEmpty());
}

TEST_F(QueueJobTest, TheQueueListsTheJobUnderItsDocumentName) {
  // With no document name set, the title is the request's, as the first test shows; a name set on
  // the printer takes its place.
  printer.setDocName(u"/home/koromi/文書.txt"_qs);
  ASSERT_EQ(print(lp()).status, PrintOutcome::Printed);
  ASSERT_EQ(lpCalls().size(), 1);
  const QStringList arguments = lpCalls().first().arguments;  // lpCalls() gives a copy
  EXPECT_EQ(arguments.at(arguments.indexOf(u"-t"_qs) + 1), u"/home/koromi/文書.txt"_qs);
}

struct LpFailureCase {
  const char *name;
  bool lpExists;
  int exitCode;
  QString complaint;
  QStringList expectedInMessage;
};

// QueueJobTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class QueueJobLpFailureTest : public QueueJobTest,
                              public ::testing::WithParamInterface<LpFailureCase> {};

TEST_P(QueueJobLpFailureTest, FailsTheJobWithLpsWordsAndLeavesNoFile) {
  const LpFailureCase &failure = GetParam();
  fakeLp(failure.exitCode, failure.complaint);
  // For a missing lp the path has a suffix that no file bears, so the program cannot be started at
  // all. The case's exit code and complaint then play no part.
  const PrintOutcome outcome = print(failure.lpExists ? lp() : lp() + u"-missing"_qs);

  EXPECT_EQ(outcome.status, PrintOutcome::Failed);
  EXPECT_TRUE(outcome.message.startsWith(u"印刷できませんでした。\n"_qs));
  EXPECT_TRUE(outcome.message.contains(queue_)) << outcome.message.toStdString();
  for (const QString &expected : failure.expectedInMessage)
    EXPECT_TRUE(outcome.message.contains(expected)) << outcome.message.toStdString();
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(u' ').toStdString();
}

// A refusal must show both the exit code and what lp wrote to its error output. SilentFailure
// writes nothing there, so the code alone has to explain it.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueJobLpFailureTest,
    ::testing::Values(
        LpFailureCase{"QueueRefusesTheJob", true, 1,
                      u"lp: The printer or class does not exist."_qs,
                      {u"終了コード 1"_qs, u"lp: The printer or class does not exist."_qs}},
        LpFailureCase{"SilentFailure", true, 3, {}, {u"終了コード 3"_qs}},
        LpFailureCase{"LpMissing", false, 0, {}, {u"起動できませんでした"_qs}}),
    [](const auto &info) { return std::string(info.param.name); });

// The PDF of a job has the printer's paper, orientation and margins, so it
// is laid out exactly as measured on the printer.
TEST(QPrinterDevice, LaysThePdfOutLikeThePrinter) {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(u"a5.pdf"_qs));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                    QMarginsF(12, 15, 18, 21), QPageLayout::Millimeter));
  {
    QPrinterDevice device(printer);
    PrintJob job(device, requestFor(u"本文"_qs), captionHooks());
    ASSERT_EQ(job.run().status, PrintOutcome::Printed);
  }
  const std::optional<QString> info = poppler(u"pdfinfo"_qs, {printer.outputFileName()});
  if (!info) GTEST_SKIP() << "poppler-utils absent";
  // A5 is 148 x 210 mm. Turned to landscape, the width is 210 / 25.4 * 72 = 595.3 points and the
  // height 148 / 25.4 * 72 = 419.5, which may also be rounded to 420.
  EXPECT_TRUE(info->contains(QRegularExpression(u"Page size:\\s+595[.\\d]* x 4(19|20)[.\\d]* pts"_qs)))
      << info->toStdString();
  const std::optional<QString> words = poppler(u"pdftotext"_qs, {u"-layout"_qs, printer.outputFileName(), u"-"_qs});
  EXPECT_TRUE(words && words->contains(u"本文"_qs));
}

struct LpArgumentsCase {
  const char *name;
  QueueOrder order;
  QStringList expected;
};

class LpArgumentsTest : public ::testing::TestWithParam<LpArgumentsCase> {};

TEST_P(LpArgumentsTest, TellsLpTheQueueCopiesSidesAndTitle) {
  // The whole list is compared, so order counts as well as content. The path is only passed
  // through as text here.
  EXPECT_EQ(lpArguments(GetParam().order, u"/tmp/job.pdf"_qs), GetParam().expected);
}

// The title contains a space, which shows that it stays one argument and is not split or quoted.
QueueOrder order(int copies, QPrinter::DuplexMode duplex, QPageLayout::Orientation orientation,
                 bool collate, const QString &media) {
  return {u"Q"_qs, copies, duplex, orientation, collate, media, u"題 名"_qs};
}

constexpr auto Portrait = QPageLayout::Portrait;
constexpr auto Landscape = QPageLayout::Landscape;

// The cases pin down when an option is left out. collate=true appears for three collated copies,
// but not for a single copy even with collate on, nor for two uncollated ones. An empty media
// gives no media option. Automatic duplex follows the orientation: portrait binds the long edge,
// landscape the short one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LpArgumentsTest,
    ::testing::Values(
        LpArgumentsCase{"OneSidedA4", order(1, QPrinter::DuplexNone, Portrait, true, u"A4"_qs),
                        {u"-d"_qs, u"Q"_qs, u"-n"_qs, u"1"_qs, u"-o"_qs, u"sides=one-sided"_qs,
                         u"-o"_qs, u"media=A4"_qs, u"-t"_qs, u"題 名"_qs, u"--"_qs,
                         u"/tmp/job.pdf"_qs}},
        LpArgumentsCase{"CollatedLongEdge",
                        order(3, QPrinter::DuplexLongSide, Landscape, true, {}),
                        {u"-d"_qs, u"Q"_qs, u"-n"_qs, u"3"_qs, u"-o"_qs,
                         u"sides=two-sided-long-edge"_qs, u"-o"_qs, u"collate=true"_qs, u"-t"_qs,
                         u"題 名"_qs, u"--"_qs, u"/tmp/job.pdf"_qs}},
        LpArgumentsCase{"UncollatedShortEdge",
                        order(2, QPrinter::DuplexShortSide, Portrait, false, u"Letter"_qs),
                        {u"-d"_qs, u"Q"_qs, u"-n"_qs, u"2"_qs, u"-o"_qs,
                         u"sides=two-sided-short-edge"_qs, u"-o"_qs, u"media=Letter"_qs,
                         u"-t"_qs, u"題 名"_qs, u"--"_qs, u"/tmp/job.pdf"_qs}},
        LpArgumentsCase{"AutoDuplexLandscapeBindsTheShortEdge",
                        order(1, QPrinter::DuplexAuto, Landscape, false, {}),
                        {u"-d"_qs, u"Q"_qs, u"-n"_qs, u"1"_qs, u"-o"_qs,
                         u"sides=two-sided-short-edge"_qs, u"-t"_qs, u"題 名"_qs, u"--"_qs,
                         u"/tmp/job.pdf"_qs}},
        LpArgumentsCase{"AutoDuplexPortraitBindsTheLongEdge",
                        order(1, QPrinter::DuplexAuto, Portrait, false, {}),
                        {u"-d"_qs, u"Q"_qs, u"-n"_qs, u"1"_qs, u"-o"_qs,
                         u"sides=two-sided-long-edge"_qs, u"-t"_qs, u"題 名"_qs, u"--"_qs,
                         u"/tmp/job.pdf"_qs}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koromi::printing
