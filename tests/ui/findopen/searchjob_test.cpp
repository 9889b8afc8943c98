// The search as a job: it can be stopped from the dialog while the walk is
// slow, it keeps the frame waiting as a question does, it passes over a file
// whose reading fails, and closing the frame during a question ends it.
#include "findopenfixture.h"

#include "ui/app/appconstants.h"
#include "core/findopen/contentsearch.h"

#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

namespace koromi::test {
namespace {

// Holds the walk at one folder until released, as a slow network share would.
class WalkGate {
 public:
  explicit WalkGate(QByteArray folder) : folder_(std::move(folder)) {}
  void enter(const QByteArray &folder) {
    if (!folder.startsWith(folder_)) return;
    std::unique_lock lock(mutex_);
    reached_ = true;
    opened_.wait(lock, [&] { return released_; });
  }
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    opened_.notify_all();
  }

 private:
  const QByteArray folder_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool reached_ = false;
  bool released_ = false;
};

class SearchJobRun : public FindOpenTest {
 protected:
  void SetUp() override {
    FindOpenTest::SetUp();
    writeFile(at(QStringLiteral("a.txt")), "abc\r\n");
    writeFile(at(QStringLiteral("b.txt")), "abc\r\n");
    writeFile(at(QStringLiteral("c.txt")), "abc\r\n");
    makeFolder(QStringLiteral("slow"));
    writeFile(at(QStringLiteral("slow/x.txt")), "abc\r\n");
  }
  void releaseHooks() override {
    if (gate) gate->release();
  }

  QStringList asked() const {
    QStringList paths;
    for (const app::MessagePrompt &m : dialogs.messages())
      if (m.title == QStringLiteral("検索して開く")) paths << m.text;
    return paths;
  }
  QString prompt(const QString &name) const { return findopen::searchPrompt(at(name), QStringLiteral("abc")); }

  // Starts a search of the tree; every question before the slow folder is
  // answered Yes, and the walk then waits in that folder.
  findopen::frmSearchOpen *startHeldSearch() {
    findopen::frmSearchOpen *d = show();
    gate = std::make_shared<WalkGate>(QFile::encodeName(at(QStringLiteral("slow"))));
    d->beforeListing = [gate = gate](const QByteArray &folder) { gate->enter(folder); };
    d->chkFolder->setChecked(true);
    d->txtSearch->setText(QStringLiteral("abc"));
    for (int i = 0; i < 3; ++i) dialogs.message(app::MsgAnswer::Yes);
    const qsizetype askedBefore = asked().size();
    QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(gate->reached() && asked().size() == askedBefore + 3, 30000); }();
    return d;
  }

  std::shared_ptr<WalkGate> gate;
};

TEST_F(SearchJobRun, EveryWayOfClosingTheDialogStopsASlowWalkAtOnce) {
  const struct {
    const char *route;
    void (*close)(findopen::frmSearchOpen *);
  } routes[] = {
      {"Esc", [](findopen::frmSearchOpen *d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"Cancel", [](findopen::frmSearchOpen *d) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); }},
      {"close box", [](findopen::frmSearchOpen *d) { d->close(); }},
  };
  for (const auto &r : routes) {
    const qsizetype windowsBefore = frame->documents().size();
    findopen::frmSearchOpen *d = startHeldSearch();
    ASSERT_TRUE(d->isSearching()) << r.route;
    using Kind = document::DocumentSet::JobKind;
    EXPECT_TRUE(frame->edit().documents().runs(Kind::FolderSearch)) << r.route << ": the exit sees it";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor) << r.route;
    EXPECT_EQ(QApplication::activeModalWidget(), d) << r.route << ": the frame waits as under a question";
    QTRY_VERIFY_WITH_TIMEOUT(d->windowTitle().endsWith(QStringLiteral("/slow")), 10000);
    QTest::keyClick(d, Qt::Key_Return);  // the default button again: no second search
    r.close(d);
    settle();
    EXPECT_EQ(dialog(), nullptr) << r.route;
    EXPECT_FALSE(frame->edit().documents().runs(Kind::FolderSearch)) << r.route;
    EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty()) << r.route;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << r.route;
    EXPECT_EQ(frame->documents().size(), windowsBefore + 3) << r.route << ": the windows opened stay";
    // The walk goes on to the slow folder's file only once let go, and then
    // asks nothing: the search is over.
    gate->release();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_FALSE(asked().contains(prompt(QStringLiteral("slow/x.txt")))) << r.route;
    EXPECT_TRUE(dialogs.scriptDone()) << r.route;
  }
}

TEST_F(SearchJobRun, ClosingTheFrameDuringAQuestionEndsTheSearchThenTheExitRuns) {
  findopen::frmSearchOpen *d = show();
  bool closedOnce = false;
  hooked.beforeAnswer = [&](const app::MessagePrompt &m) {
    if (m.title != QStringLiteral("検索して開く") || closedOnce) return;
    closedOnce = true;
    frame->close();  // as the close box does while the question is up
    EXPECT_EQ(programEnds, 0) << "the exit waits for the question";
  };
  dialogs.message(app::MsgAnswer::Yes);
  d->txtSearch->setText(QStringLiteral("abc"));
  QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(programEnds, 1, 30000);
  EXPECT_EQ(asked(), QStringList{prompt(QStringLiteral("a.txt"))}) << "no question after the one on screen";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialogs.scriptDone());
}

// However many close requests come, by whatever route, while the question
// is up: the search ends after the answer, then one exit asks its save
// prompts, none of them over the question.
TEST_F(SearchJobRun, EveryCloseRequestDuringAQuestionEndsTheSearchTheSameWay) {
  active()->txtEdit->setText(QStringLiteral("unsaved"));
  findopen::frmSearchOpen *d = show();
  bool searchQuestionUp = false, requested = false;
  int savePrompts = 0;
  hooked.beforeAnswer = [&](const app::MessagePrompt &m) {
    if (m.title != QStringLiteral("検索して開く")) {
      EXPECT_FALSE(searchQuestionUp) << "a prompt over the search's question";
      ++savePrompts;
      return;
    }
    if (requested) return;
    requested = searchQuestionUp = true;
    for (int i = 0; i < 3; ++i) {
      frame->close();
      frame->edit().ExitApplication();
    }
    settle();
    EXPECT_EQ(programEnds, 0) << "the exit waits for the question";
    searchQuestionUp = false;  // answered once this returns
  };
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No);
  d->txtSearch->setText(QStringLiteral("abc"));
  QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(programEnds, 1, 30000);
  settle();
  EXPECT_EQ(programEnds, 1);
  EXPECT_EQ(savePrompts, 1);
  EXPECT_EQ(asked(), QStringList{prompt(QStringLiteral("a.txt"))});
  EXPECT_TRUE(dialogs.scriptDone());
}

TEST_F(SearchJobRun, FileWhoseReadingFailsIsNamedInTheEndMessage) {
  findopen::frmSearchOpen *d = show();
  d->beforeReading = [](const QByteArray &path) {
    if (path.endsWith("b.txt")) throw std::bad_alloc();
  };
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::OK);
  d->txtSearch->setText(QStringLiteral("abc"));
  QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(dialog() == nullptr, 30000);
  const std::vector<app::MessagePrompt> shown = dialogs.messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(asked(), (QStringList{prompt(QStringLiteral("a.txt")), prompt(QStringLiteral("c.txt"))}));
  EXPECT_EQ(shown.back().title, app::APP_TITLE);
  EXPECT_TRUE(shown.back().text.contains(at(QStringLiteral("b.txt")))) << shown.back().text.toStdString();
  EXPECT_TRUE(shown.back().text.contains(QStringLiteral(" 1 件")));
}

}  // namespace
}  // namespace koromi::test
