// The fixture of the find-and-open tests (a test file so that the test
// program picks it up).
#include "findopenfixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

namespace koromi::test {

void FindOpenTest::SetUp() {
  FrameTest::SetUp();
  // The same frame again, now with prompts that can run a hook first.
  frame = std::make_unique<app::frmMain>(hooked);
  frame->onProgramEnd = [this] { ++programEnds; };
  frame->show();
  frame->Load();
  settle();
  base = QDir(dir.path()).canonicalPath();
  savedCurrent = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(base));
}

void FindOpenTest::TearDown() {
  releaseHooks();
  QThreadPool::globalInstance()->waitForDone();  // a stopped search ends on its own
  QDir::setCurrent(savedCurrent);
  FrameTest::TearDown();
}

findopen::frmSearchOpen *FindOpenTest::show() {
  frame->showFindOpen();
  settleLists();
  return dialog();
}

void FindOpenTest::settleLists() const {
  settle();
  findopen::frmSearchOpen *d = dialog();
  if (!d) return;
  QElapsedTimer waited;
  waited.start();
  while ((d->Dir1->isFilling() || d->File1->isFilling()) && waited.elapsed() < 10000)
    QTest::qWait(2);
  EXPECT_FALSE(d->Dir1->isFilling() || d->File1->isFilling()) << "the lists did not fill in 10 s";
}

findopen::frmSearchOpen *FindOpenTest::dialog() const {
  for (findopen::frmSearchOpen *open : frame->findChildren<findopen::frmSearchOpen *>())
    if (open->isVisible()) return open;
  return nullptr;
}

void FindOpenTest::clickEntry(findopen::FolderListBox *list, const QString &folder) const {
  const int index = int(list->entryPaths().indexOf(folder));
  ASSERT_GE(index, 0) << folder.toStdString();
  QTreeWidgetItem *entry = list->entryAt(index);
  list->scrollToItem(entry);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
  settleLists();
}

}  // namespace koromi::test
