/*
 * Puts log-outs and exit signals to a frame with modified documents, with scripted answers in
 * place of message boxes and a stub in place of the session manager. A log-out goes through
 * commitSessionData, which may ask, and calls the log-out off through cancel, but closes no
 * document itself. A signal goes through what handleSessionEnd installs and, once every prompt is
 * answered, ends the program, which programEnds counts. Prompts come newest document first and
 * take the queued answers in that order, so a test queues them before it lets the prompts come up.
 * Signal dispositions belong to the whole process, so the fixtures set them before the handling is
 * installed.
 */
#include "ui/app/session.h"

#include "framefixture.h"
#include "ui/app/appconstants.h"

#include <QApplication>
#include <QDialog>

#include <QDBusConnection>
#include <QMdiSubWindow>

#include <csignal>
#include <functional>

namespace koromi::test {
namespace {

// A session manager that lets the user be asked or not, and notes what the
// program told it.
class TestSession : public app::SessionRequest {
 public:
  explicit TestSession(bool interaction) : interaction_(interaction) {}
  bool allowsInteraction() override {
    // Records leave that was given, not the mere question: with interaction_ false it stays false
    // even when called. Tests that check asked therefore build the session with true.
    asked = interaction_;
    return interaction_;
  }
  void cancel() override { cancelled = true; }
  void release() override { released = true; }

  bool asked = false;
  bool cancelled = false;
  bool released = false;

 private:
  bool interaction_;
};

// Three modified windows A, B, C created in that order.
class ThreeModifiedDocuments : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The frame already has one document, so two more make three.
    for (int i = 0; i < 2; ++i) frame->edit().NewDocument();
    settle();
    // Kept in creation order, so that docs[0] is A and docs[2] is C. Tests compare the frame's
    // list with this one to show that nothing was closed.
    docs = frame->documents();
    const char *names[] = {"A.txt", "B.txt", "C.txt"};
    for (int i = 0; i < 3; ++i) {
      // Gives the document a path without writing a file there; expectUntouched relies on the file
      // being absent until a save.
      docs[i]->setCaption(path(QString::fromLatin1(names[i])));
      docs[i]->txtEdit->setText(QStringLiteral("文書 %1").arg(i));
    }
  }
  // Still modified, same text, no file at its path: together these rule out a save, a discard and
  // a changed text for document i.
  void expectUntouched(int i) {
    EXPECT_TRUE(docs[i]->isModified()) << i;
    EXPECT_EQ(docs[i]->txtEdit->Text(), QStringLiteral("文書 %1").arg(i));
    EXPECT_FALSE(QFile::exists(docs[i]->Caption())) << i;
  }
  QList<document::frmEdit *> docs;
};

using SessionEnd = ThreeModifiedDocuments;

TEST_F(SessionEnd, CancelCallsTheLogOutOffAndLeavesEveryDocumentAsItWas) {
  // C takes the No and B the Cancel. A is never asked, so two messages are all there may be.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::Cancel);
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(path("C.txt")));
  EXPECT_TRUE(dialogs.messages()[1].text.contains(path("B.txt")));
  EXPECT_TRUE(session.cancelled);
  EXPECT_FALSE(session.released);  // the cancel ends the asking
  EXPECT_EQ(programEnds, 0);
  // C, answered No before the Cancel, is not thrown away either.
  EXPECT_EQ(frame->documents(), docs);
  for (int i = 0; i < 3; ++i) expectUntouched(i);
}

TEST_F(SessionEnd, AnsweredPromptsCloseNothingAndTheEndThatFollowsAsksNoMore) {
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::Yes);
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_EQ(dialogs.messages().size(), 3u);
  EXPECT_TRUE(dialogs.messages()[2].text.contains(path("A.txt")));
  // The text was set without a line break, and the saved file ends with CR LF.
  EXPECT_EQ(readFile(path("A.txt")), QByteArray("\x95\xb6\x8f\x91 0\r\n"));  // "文書 0" saved
  EXPECT_FALSE(QFile::exists(path("B.txt")));
  EXPECT_FALSE(session.cancelled);
  EXPECT_TRUE(session.released);
  // Inside the request nothing closes and the program does not end.
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents(), docs);
  EXPECT_EQ(docs[2]->txtEdit->Text(), QStringLiteral("文書 2"));

  // The session manager then ends the program: nothing is asked again.
  app::requestExit(*frame);
  settle();
  // B and C were answered No but are still open with their changes. The count staying at 3 shows
  // that the answers given during the log-out are kept for the exit.
  EXPECT_EQ(dialogs.messages().size(), 3u);
  EXPECT_EQ(programEnds, 1);
}

// Told that all is kept, the manager would end the program next.
TEST_F(SessionEnd, WithoutInteractionTheLogOutIsCalledOffAndEveryDocumentStays) {
  TestSession session(false);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_TRUE(dialogs.shown().empty());
  // With no leave to ask, the changes can be neither saved nor discarded on the user's word, so
  // calling the log-out off is the only way to keep them.
  EXPECT_TRUE(session.cancelled);
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents(), docs);
  for (int i = 0; i < 3; ++i) expectUntouched(i);
}

TEST_F(SessionEnd, UntitledDocumentWhoseSaveAsIsCancelledCallsTheLogOutOff) {
  docs[2]->setCaption(app::UNTITLED_CAPTION);
  // Yes on an untitled document leads on to the save dialog, and the empty answer is that dialog
  // being cancelled. It counts as a Cancel for the whole log-out, so B and A need no answers here.
  dialogs.message(app::MsgAnswer::Yes).then(SaveAnswer{std::nullopt});
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_TRUE(session.cancelled);
  EXPECT_EQ(frame->documents(), docs);
  EXPECT_TRUE(docs[2]->isModified());
}

// A signal's exit request, through the signal handling the program installs.
class SignalExit : public ThreeModifiedDocuments {
 protected:
  void SetUp() override {
    ThreeModifiedDocuments::SetUp();
    // A test run started in the background may inherit them ignored.
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) std::signal(signalNumber, SIG_DFL);
    // No connection was opened under this name, so the object is a disconnected one and the
    // session bus plays no part in these tests.
    app::handleSessionEnd(*qApp, *frame, QDBusConnection(u"koromi-no-bus"_qs));
  }
  void raiseAndSettle(int signalNumber) {
    ::raise(signalNumber);
    // The signal has been delivered when raise returns, but the prompts and the end of the program
    // come from the event loop, which has to run for them.
    settle();
  }
};

TEST_F(SignalExit, EachExitSignalAsksNewestFirstAndCancelKeepsTheRest) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    // The messages add up over the three rounds, so each round checks for one more than before
    // instead of a fixed number.
    const size_t before = dialogs.messages().size();
    dialogs.message(app::MsgAnswer::Cancel);
    raiseAndSettle(signalNumber);
    ASSERT_EQ(dialogs.messages().size(), before + 1) << signalNumber;
    EXPECT_TRUE(dialogs.messages().back().text.contains(path("C.txt")));
    // A cancelled exit must leave the handling ready for the next signal, which the next round
    // raises on the same frame.
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(frame->documents(), docs);
  }
  for (int i = 0; i < 3; ++i) expectUntouched(i);
}

TEST_F(SignalExit, AnsweringEveryPromptEndsTheProgram) {
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::Yes);
  raiseAndSettle(SIGTERM);
  EXPECT_EQ(dialogs.messages().size(), 3u);
  EXPECT_EQ(readFile(path("A.txt")), QByteArray("\x95\xb6\x8f\x91 0\r\n"));
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SignalExit, NothingModifiedEndsAtOnce) {
  for (document::frmEdit *document : docs) document->discardChanges();
  raiseAndSettle(SIGTERM);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SignalExit, ARequestWhileAnotherDialogIsUpWaitsUntilItHasClosed) {
  // Made with new so that the test can delete it halfway through and so end its modal state.
  auto *other = new QDialog(frame.get());
  other->setModal(true);
  other->show();
  ASSERT_EQ(QApplication::activeModalWidget(), other);
  raiseAndSettle(SIGTERM);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(programEnds, 0);

  // Queued only now, since nothing may be asked while the other dialog is up. Deleting it must let
  // the waiting request go on without a second signal.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::No);
  delete other;
  settle();
  EXPECT_EQ(dialogs.messages().size(), 3u);
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SessionEnd, ALogOutWhileAnotherDialogIsUpAsksNothingOverIt) {
  QDialog other(frame.get());
  other.setModal(true);
  other.show();
  TestSession session(true);
  // The results are read without settling: the session manager must have its answer by the time
  // the call returns.
  app::commitSessionData(*frame, session);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(session.cancelled);  // modified documents
  EXPECT_FALSE(session.released);

  for (document::frmEdit *document : docs) document->discardChanges();
  TestSession nothingToLose(true);
  app::commitSessionData(*frame, nothingToLose);
  // With nothing modified the open dialog does not matter: no leave is asked for, and the log-out
  // is not called off.
  EXPECT_FALSE(nothingToLose.asked);
  EXPECT_FALSE(nothingToLose.cancelled);
}

TEST_F(SessionEnd, NothingModifiedAsksNotEvenForTheLeaveToAsk) {
  for (document::frmEdit *document : docs) document->discardChanges();
  TestSession session(true);
  app::commitSessionData(*frame, session);
  EXPECT_FALSE(session.asked);
  EXPECT_FALSE(session.cancelled);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(frame->documents(), docs);
}

// A long save cannot be waited for inside the manager's request: the
// log-out is called off, and the user is told why until the save ends.
TEST_F(SessionEnd, ALogOutDuringASaveIsCalledOffWithAWord) {
  document::DocumentSet &jobs = frame->edit().documents();
  // Only marks a save of A as running. No file is written, and the job lasts until jobEnded is
  // called with the number returned here.
  const int save = jobs.jobStarted(document::DocumentSet::JobKind::Save, u"保存"_qs, &docs[0]->document());
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_TRUE(session.cancelled);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(frame->panel1().contains(u"ログアウトを取りやめました"_qs)) << frame->panel1().toStdString();
  EXPECT_EQ(frame->documents(), docs);
  for (int i = 0; i < 3; ++i) expectUntouched(i);
  // Ending the job must also take the message out of panel 1, which the check after it looks for.
  jobs.jobEnded(save);
  settle();
  EXPECT_FALSE(frame->panel1().contains(u"ログアウト"_qs)) << "no word of a save that is over";
}

using IgnoredSignal = ThreeModifiedDocuments;

TEST_F(IgnoredSignal, StaysIgnoredAsNohupLeftIt) {
  // Set before handleSessionEnd, as nohup does before it starts a program. Installing a handler
  // over it would make a hang-up end a program that was meant to survive it.
  std::signal(SIGHUP, SIG_IGN);
  app::handleSessionEnd(*qApp, *frame, QDBusConnection(u"koromi-no-bus"_qs));
  ::raise(SIGHUP);
  settle();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(programEnds, 0);
  frame.reset();  // its watcher gives the signal back as it was
  struct sigaction now {};
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  // The disposition outlives the test, so the default is put back for whatever runs next in this
  // process.
  std::signal(SIGHUP, SIG_DFL);
}

// Passes each prompt on to the script, after `during` ran while it is up
// (where a real message box runs the event loop).
class PromptHook final : public app::DialogService {
 public:
  explicit PromptHook(app::DialogService &script) : script_(script) {}
  std::function<void()> during;
  app::MsgAnswer message(QWidget *owner, const app::MessagePrompt &prompt) override {
    // Runs before the script is asked, so the outer prompt has not yet taken its answer. A nested
    // prompt would take the next answer in the queue and show up in the message count.
    if (during) during();
    return script_.message(owner, prompt);
  }
  std::optional<app::OpenFileAnswer> openFile(QWidget *o, const app::FileDialogRequest &r) override {
    return script_.openFile(o, r);
  }
  std::optional<QString> saveFile(QWidget *o, const app::FileDialogRequest &r) override {
    return script_.saveFile(o, r);
  }
  bool printDialog(QWidget *o, QPrinter &p) override { return script_.printDialog(o, p); }
  bool pageSetup(QWidget *o, QPrinter &p) override { return script_.pageSetup(o, p); }
  std::optional<app::FontChoice> font(QWidget *o, const app::FontChoice &f) override {
    return script_.font(o, f);
  }
  std::optional<QColor> color(QWidget *o, const QColor &c) override { return script_.color(o, c); }

 private:
  app::DialogService &script_;
};

// Builds its own frame, because the frame must be given the hook as its dialog service from the
// start. It has two modified documents.
class SecondRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<app::frmMain>(hook);
    frame->onProgramEnd = [this] { ++programEnds; };
    frame->show();
    frame->Load();
    frame->edit().NewDocument();
    FrameTest::settle();
    for (document::frmEdit *document : frame->documents()) document->txtEdit->setText(u"本文"_qs);
    std::signal(SIGTERM, SIG_DFL);
    app::handleSessionEnd(*qApp, *frame, QDBusConnection(u"koromi-no-bus"_qs));
  }
  void TearDown() override {
    // The callback captures the fixture; it is cleared first so that nothing during the frame's
    // destruction is counted as a program end.
    frame->onProgramEnd = nullptr;
    frame.reset();
    FrameTest::settle();
  }
  ScriptedDialogs script;
  // Holds a reference to script, so script is declared before it. The frame comes after both and
  // is destroyed before them.
  PromptHook hook{script};
  std::unique_ptr<app::frmMain> frame;
  int programEnds = 0;
};

TEST_F(SecondRequest, ASignalWhileThePromptsAreUpStacksNoSecondSet) {
  // Runs at each of the two prompts, so the signal is raised twice more. Two messages and one
  // program end show that neither started a run of its own.
  hook.during = [] {
    ::raise(SIGTERM);
    FrameTest::settle();
  };
  script.message(app::MsgAnswer::No).message(app::MsgAnswer::No);
  ::raise(SIGTERM);
  FrameTest::settle();
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SecondRequest, ALogOutWhileTheExitPromptsAreUpWaitsForThem) {
  TestSession session(true);
  // The log-out arrives inside the only prompt, before its Cancel is given. One message in all
  // shows that it brought up no prompts of its own.
  hook.during = [&] { app::commitSessionData(*frame, session); };
  script.message(app::MsgAnswer::Cancel);
  ::raise(SIGTERM);
  FrameTest::settle();
  EXPECT_EQ(script.messages().size(), 1u);
  EXPECT_TRUE(session.cancelled);
  EXPECT_FALSE(session.released);
  EXPECT_EQ(frame->documents().size(), 2);
}

}  // namespace
}  // namespace koromi::test
