// A long save runs as a job: the text is locked and the window stays while
// it writes; Cancel at once, half-way or at the end leaves the old file as
// it was, nothing beside it and the document modified, whichever way the
// file is written; a file another program changed is asked about first.
#include "framefixture.h"
#include "jobhold.h"

#include "ui/document/documentview.h"
#include "ui/document/filejob.h"
#include "ui/document/fileprogressdialog.h"
#include "ui/app/appconstants.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>


#include <optional>

#include <unistd.h>

namespace koromi::test {
namespace {

using document::FileJob;
using document::FileProgressDialog;

// As many characters as bytes, more than a job's threshold of either.
QByteArray longText() { return longBody("abc def\r\n"); }

QStringList namesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class LongSave : public FrameTest {
 protected:
  // A long file opened and edited at its start.
  document::frmEdit *openEdited(const QString &file) {
    writeFile(file, longText());
    document::frmEdit *window = open(file);
    EXPECT_TRUE(window);
    if (!window) return nullptr;
    QTest::keyClicks(window->txtEdit->view(), u"x"_qs);
    EXPECT_TRUE(window->isModified());
    return window;
  }
};

TEST_F(LongSave, LocksTheTextUntilTheFileHoldsIt) {
  const QString file = path(u"長い.txt"_qs);
  document::frmEdit *window = openEdited(file);
  ASSERT_TRUE(window);
  Hold hold(1);
  EXPECT_FALSE(frame->edit().SaveDocument(*window));  // not yet written
  ASSERT_TRUE(hold.waitUntilReached());
  QTest::keyClicks(window->txtEdit->view(), u"y"_qs);
  EXPECT_TRUE(window->txtEdit->Text().startsWith(u"xa"_qs));  // no y
  EXPECT_FALSE(window->askToClose());
  EXPECT_FALSE(frame->edit().SaveDocument(*window));  // one save at a time
  hold.letGo();
  settle();
  EXPECT_FALSE(window->isModified());
  EXPECT_EQ(readFile(file), "x" + longText());
  QTest::keyClicks(window->txtEdit->view(), u"z"_qs);
  EXPECT_TRUE(window->txtEdit->Text().startsWith(u"xz"_qs));
  EXPECT_TRUE(dialogs.messages().empty());
}

enum class When { AtOnce, HalfWay, AtTheEnd };

struct Stop {
  When when;
  bool inPlace;  // a second name makes the save write in place
};

void PrintTo(const Stop &s, std::ostream *out) {
  *out << (s.when == When::AtOnce ? "at once" : s.when == When::HalfWay ? "half-way" : "at the end")
       << (s.inPlace ? ", in place" : ", replacing");
}

class CancelledSave : public LongSave, public ::testing::WithParamInterface<Stop> {};

TEST_P(CancelledSave, LeavesTheOldFileAndTheDocumentModified) {
  const QString file = path(u"長い.txt"_qs);
  document::frmEdit *window = openEdited(file);
  ASSERT_TRUE(window);
  if (GetParam().inPlace) {
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(path(u"second.txt"_qs)).constData()), 0);
  }
  const QStringList before = namesIn(dir.path());
  // Three pieces and the moment before the new file takes the old one's
  // place (in place: before the first byte).
  constexpr int kSafePoints = 4;
  const int holdAt = GetParam().when == When::AtOnce    ? 1
                     : GetParam().when == When::HalfWay ? 2
                                                         : kSafePoints;
  Hold hold(holdAt);
  frame->edit().SaveDocument(*window);
  ASSERT_TRUE(hold.waitUntilReached());
  auto *progress = frame->findChild<FileProgressDialog *>();
  ASSERT_TRUE(progress);
  progress->findChild<QPushButton *>()->click();
  hold.letGo();
  settle();

  EXPECT_EQ(hold.calls(), holdAt);
  EXPECT_EQ(readFile(file), longText());
  EXPECT_EQ(namesIn(dir.path()), before);
  EXPECT_TRUE(window->isModified());
  EXPECT_FALSE(window->isSaving());
  EXPECT_TRUE(dialogs.messages().empty());
  QTest::keyClicks(window->txtEdit->view(), u"y"_qs);
  EXPECT_TRUE(window->txtEdit->Text().startsWith(u"xy"_qs));
}

INSTANTIATE_TEST_SUITE_P(Stops, CancelledSave,
                         ::testing::Values(Stop{When::AtOnce, false}, Stop{When::HalfWay, false},
                                           Stop{When::AtTheEnd, false}, Stop{When::AtOnce, true},
                                           Stop{When::HalfWay, true}, Stop{When::AtTheEnd, true}));

TEST_F(LongSave, AsksBeforeOverwritingWhatAnotherProgramWrote) {
  const QString file = path(u"長い.txt"_qs);
  document::frmEdit *window = openEdited(file);
  ASSERT_TRUE(window);
  QByteArray theirs = longText();
  theirs[0] = 'T';  // as many bytes, other content
  writeFile(file, theirs);
  dialogs.message(app::MsgAnswer::No);
  frame->edit().SaveDocument(*window);
  settle();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(u"別のプログラム"_qs));
  EXPECT_EQ(readFile(file), theirs);
  EXPECT_TRUE(window->isModified());

  dialogs.message(app::MsgAnswer::Yes);
  frame->edit().SaveDocument(*window);
  settle();
  EXPECT_EQ(readFile(file), "x" + longText());
  EXPECT_FALSE(window->isModified());
}

// An exit or a close that comes while a save writes waits for it: the
// file is never cut off half-way, the status bar says what is awaited, and
// the request goes on once the save has ended.
class RequestDuringSave : public LongSave {
 protected:
  // The long file, edited, being saved and held at its first safe point;
  // an untitled window modified beside it.
  void startHeldSave() {
    other = frame->edit().NewDocument();
    ASSERT_TRUE(other);
    other->txtEdit->setText(u"other"_qs);
    saving = openEdited(file);
    ASSERT_TRUE(saving);
    hold.emplace(1);  // the open is done: the save's first safe point
    EXPECT_FALSE(frame->edit().SaveDocument(*saving));
    ASSERT_TRUE(hold->waitUntilReached());
  }
  // Not settled: the save's worker is held.
  void expectWaitingAndUntouched() {
    QCoreApplication::processEvents();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(frame->panel1().contains(u"保存が終わるのを待っています"_qs)) << frame->panel1().toStdString();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(saving->isSaving());
  }

  const QString file = path(u"長い.txt"_qs);
  std::optional<Hold> hold;
  document::frmEdit *saving = nullptr;
  document::frmEdit *other = nullptr;
};

TEST_F(RequestDuringSave, ExitWaitsForTheSaveThenAsksAboutWhatIsStillModified) {
  startHeldSave();
  frame->edit().ExitApplication();
  frame->edit().ExitApplication();  // asked again: still one exit
  EXPECT_FALSE(frame->close());
  expectWaitingAndUntouched();
  EXPECT_EQ(readFile(file), longText());
  dialogs.message(app::MsgAnswer::No);  // the untitled window's save prompt
  hold->letGo();
  settle();
  EXPECT_EQ(readFile(file), "x" + longText());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(app::UNTITLED_CAPTION));
  EXPECT_EQ(programEnds, 1);
}

TEST_F(RequestDuringSave, ClosingTheFrameWaitsForTheSaveThenGoesOn) {
  startHeldSave();
  EXPECT_FALSE(frame->close());
  expectWaitingAndUntouched();
  dialogs.message(app::MsgAnswer::No);
  hold->letGo();
  settle();
  EXPECT_EQ(readFile(file), "x" + longText());
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(programEnds, 1);
}

TEST_F(RequestDuringSave, ClosingTheWindowWaitsForItsSaveThenCloses) {
  startHeldSave();
  auto *window = qobject_cast<QMdiSubWindow *>(saving->parentWidget());
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->close());
  expectWaitingAndUntouched();
  const QPointer<document::frmEdit> watched(saving);
  hold->letGo();
  settle();
  EXPECT_EQ(readFile(file), "x" + longText());
  EXPECT_FALSE(watched) << "closed once saved";
  EXPECT_TRUE(frame->documents().contains(other));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(programEnds, 0);
}

TEST_F(RequestDuringSave, ACancelledSaveLeavesTheExitToAskAgain) {
  startHeldSave();
  frame->edit().ExitApplication();
  expectWaitingAndUntouched();
  frame->findChild<FileProgressDialog *>()->findChild<QPushButton *>()->click();
  dialogs.message(app::MsgAnswer::Cancel);  // the long file's save prompt
  hold->letGo();
  settle();
  EXPECT_EQ(readFile(file), longText());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(file));
  EXPECT_TRUE(saving->isModified());
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->panel1(), saving->Caption()) << "no word of a wait that is over";
}

TEST_F(LongSave, AnExitWhosePromptStartsASaveGoesOnOnceItHasEnded) {
  const QString file = path(u"長い.txt"_qs);
  document::frmEdit *window = openEdited(file);
  ASSERT_TRUE(window);
  Hold hold(1);
  dialogs.message(app::MsgAnswer::Yes);
  frame->edit().ExitApplication();
  ASSERT_TRUE(hold.waitUntilReached());
  QCoreApplication::processEvents();
  EXPECT_EQ(programEnds, 0);
  EXPECT_TRUE(frame->panel1().contains(u"保存が終わるのを待っています"_qs));
  hold.letGo();
  settle();
  EXPECT_EQ(readFile(file), "x" + longText());
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(programEnds, 1);
}

}  // namespace
}  // namespace koromi::test
