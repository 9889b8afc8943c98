#include "ui/app/session.h"

#include "framefixture.h"

#include <QMdiSubWindow>

namespace koromi::test {
namespace {

// A session manager that lets the user be asked or not, and notes what the
// program told it.
class TestSession : public app::SessionRequest {
 public:
  explicit TestSession(bool interaction) : interaction_(interaction) {}
  bool allowsInteraction() override {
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

class SessionEnd : public FrameTest {
 protected:
  // Three modified windows A, B, C created in that order.
  void SetUp() override {
    FrameTest::SetUp();
    for (int i = 0; i < 2; ++i) frame->edit().NewDocument();
    settle();
    docs = frame->documents();
    const char *names[] = {"A.txt", "B.txt", "C.txt"};
    for (int i = 0; i < 3; ++i) {
      docs[i]->setCaption(path(QString::fromLatin1(names[i])));
      docs[i]->txtEdit->setText(QStringLiteral("文書 %1").arg(i));
    }
  }
  QList<document::frmEdit *> docs;
};

TEST_F(SessionEnd, AsksNewestFirstAndCancelCallsTheLogOutOff) {
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::Cancel);
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(path("C.txt")));
  EXPECT_TRUE(dialogs.messages()[1].text.contains(path("B.txt")));
  EXPECT_TRUE(session.cancelled);
  EXPECT_TRUE(session.released);
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents(), (QList<document::frmEdit *>{docs[0], docs[1]}));
  EXPECT_TRUE(docs[1]->isModified());
  EXPECT_EQ(docs[1]->txtEdit->Text(), QStringLiteral("文書 1"));
}

TEST_F(SessionEnd, AnsweringEveryPromptLetsTheSessionEnd) {
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::Yes);
  TestSession session(true);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_EQ(dialogs.messages().size(), 3u);
  EXPECT_TRUE(dialogs.messages()[2].text.contains(path("A.txt")));
  EXPECT_EQ(readFile(path("A.txt")), QByteArray("\x95\xb6\x8f\x91 0\r\n"));  // "文書 0" saved
  EXPECT_FALSE(session.cancelled);
  EXPECT_TRUE(session.released);
  EXPECT_EQ(programEnds, 1);
}

TEST_F(SessionEnd, WithoutInteractionEveryDocumentStaysAsItIs) {
  TestSession session(false);
  app::commitSessionData(*frame, session);
  settle();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(session.cancelled);
  EXPECT_EQ(programEnds, 0);
  EXPECT_EQ(frame->documents(), docs);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(docs[i]->isModified());
    EXPECT_EQ(docs[i]->txtEdit->Text(), QStringLiteral("文書 %1").arg(i));
    EXPECT_FALSE(QFile::exists(docs[i]->Caption()));
  }
}

}  // namespace
}  // namespace koromi::test
