// The find-and-open dialog: its lists, its pattern, its life and its routes.
#include "findopenfixture.h"

#include "ui/app/appconstants.h"
#include "ui/app/twips.h"
#include "userlayout.h"
#include "core/document/textfile.h"
#include "core/findopen/folderlisting.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QElapsedTimer>

#include <cerrno>

namespace koromi::test {
namespace {

class SearchOpenDialog : public FindOpenTest {
 protected:
  void SetUp() override {
    FindOpenTest::SetUp();
    for (const char *name : {"a.txt", "b.INI", "c.htm", "D.TXT", "notes.md", ".hidden.txt"})
      writeFile(at(QString::fromLatin1(name)), "x\r\n");
    makeFolder(QStringLiteral("sub"));
    makeFolder(QStringLiteral(".git"));
    writeFile(at(QStringLiteral("sub/inner.txt")), "x\r\n");
  }

  static QStringList tabChain(findopen::frmSearchOpen *d) {
    const QList<QWidget *> named = {d->Drive1, d->Dir1, d->File1, d->cboPattern, d->txtSearch,
                                    d->chkKubetu, d->chkFolder, d->cmdSearch, d->cmdCancel};
    QStringList chain;
    QWidget *w = d->Drive1;
    do {
      if (named.contains(w)) chain << w->objectName();
      w = w->nextInFocusChain();
    } while (w != d->Drive1 && chain.size() < 20);
    return chain;
  }

  void typePattern(findopen::frmSearchOpen *d, const QString &text) const {
    d->cboPattern->lineEdit()->selectAll();
    QTest::keyClicks(d->cboPattern->lineEdit(), text);
    settleLists();
  }
};

TEST_F(SearchOpenDialog, StartsInTheCurrentFolderFromTheDesignValues) {
  findopen::frmSearchOpen *d = show();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("検索して開く"));
  EXPECT_EQ(d->parentWidget(), frame.get());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(d->focusWidget(), d->Drive1);
  EXPECT_EQ(tabChain(d), (QStringList{"Drive1", "Dir1", "File1", "cboPattern", "txtSearch",
                                      "chkKubetu", "cmdSearch", "cmdCancel", "chkFolder"}));

  EXPECT_EQ(d->Dir1->path(), base);
  QStringList entries = findopen::folderAncestors(base);
  entries << at(QStringLiteral("sub"));
  EXPECT_EQ(d->Dir1->entryPaths(), entries);
  EXPECT_EQ(d->File1->path(), base);
  EXPECT_EQ(d->File1->fileNames(), (QStringList{"a.txt", "b.INI", "D.TXT"}));
  EXPECT_EQ(d->Drive1->currentData().toString(), findopen::driveOfPath(base, findopen::listDrives()));

  EXPECT_EQ(d->cboPattern->currentText(), QStringLiteral("*.txt;*.ini"));
  ASSERT_EQ(d->cboPattern->count(), 1);
  EXPECT_EQ(d->cboPattern->itemText(0), QStringLiteral("*.txt;*.ini"));
  EXPECT_EQ(d->Frame1->title(), QStringLiteral("検索する文字列"));
  EXPECT_TRUE(d->txtSearch->text().isEmpty());
  EXPECT_FALSE(d->chkKubetu->isChecked());
  EXPECT_FALSE(d->chkFolder->isChecked());
  EXPECT_EQ(d->chkKubetu->text(), QStringLiteral("大/小文字、全角/半角、カナ/ひらがなを区別(&K)"));
  EXPECT_EQ(d->chkFolder->text(), QStringLiteral("サブフォルダも探す(&S)"));
  EXPECT_EQ(d->cmdSearch->text(), QStringLiteral("検索開始(&F)"));
  EXPECT_TRUE(d->cmdSearch->isDefault());
  EXPECT_EQ(d->cmdCancel->text(), QStringLiteral("キャンセル"));
}

// The dialog is as large as drawn; nothing cut off or overlapping (the
// frame's controls inside the frame), Tab through the controls in their
// order with the sub-folder box last, the dialog fixed in size and on the
// screen.
TEST_F(SearchOpenDialog, ShowsEveryControlWholeInTabOrderAtItsDrawnSize) {
  findopen::frmSearchOpen *d = show();
  EXPECT_EQ(d->size(), app::twipsSize(6060, 4215, d)) << d->width() << " x " << d->height();
  const QList<QWidget *> tabs = {d->Drive1,    d->Dir1,      d->File1,     d->cboPattern, d->txtSearch,
                                 d->chkKubetu, d->cmdSearch, d->cmdCancel, d->chkFolder};
  test::expectLaidOutForTheUser(*d, QList<QWidget *>{d->Frame1} + tabs, tabs);
}

TEST_F(SearchOpenDialog, OneClickEntersASubFolderAndOneGoesUp) {
  findopen::frmSearchOpen *d = show();
  clickEntry(d->Dir1, at(QStringLiteral("sub")));
  EXPECT_EQ(d->Dir1->path(), at(QStringLiteral("sub")));
  EXPECT_EQ(d->File1->path(), at(QStringLiteral("sub")));
  EXPECT_EQ(d->File1->fileNames(), QStringList{"inner.txt"});

  clickEntry(d->Dir1, base);
  EXPECT_EQ(d->Dir1->path(), base);
  EXPECT_EQ(d->File1->fileNames(), (QStringList{"a.txt", "b.INI", "D.TXT"}));
}

TEST_F(SearchOpenDialog, DoubleClickEntersOnlyTheFolderClicked) {
  makeFolder(QStringLiteral("sub/deeper"));
  makeFolder(QStringLiteral("zz"));
  makeFolder(QStringLiteral("zz/below"));
  findopen::frmSearchOpen *d = show();
  // After entering zz, its own sub-folder lies where zz was.
  QTreeWidgetItem *zz = d->Dir1->entryAt(int(d->Dir1->entryPaths().indexOf(at("zz"))));
  const QPoint where = d->Dir1->visualItemRect(zz).center();
  QTest::mouseClick(d->Dir1->viewport(), Qt::LeftButton, {}, where);
  settleLists();
  ASSERT_EQ(d->Dir1->entryAt(int(d->Dir1->entryPaths().indexOf(at("zz/below")))),
            d->Dir1->itemAt(where));
  // The second click as the system delivers it: press, double click, release.
  QWidget *view = d->Dir1->viewport();
  QTest::mousePress(view, Qt::LeftButton, {}, where);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, where, view->mapToGlobal(where),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &doubleClick);
  QTest::mouseRelease(view, Qt::LeftButton, {}, where);
  settleLists();
  EXPECT_EQ(d->Dir1->path(), at(QStringLiteral("zz")));
}

// A large folder fills a slice at a time, the first entries showing before
// the last; a change of folder drops the fill that runs.
TEST_F(SearchOpenDialog, LargeFolderFillsInSlicesAndAChangeOfFolderDropsTheFill) {
  makeFolder(QStringLiteral("big"));
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) writeFile(at(QStringLiteral("big/f%1.txt").arg(i, 4, 10, QLatin1Char('0'))), {});
  ASSERT_TRUE(QDir::setCurrent(at(QStringLiteral("big"))));
  frame->showFindOpen();
  findopen::frmSearchOpen *d = dialog();
  ASSERT_NE(d, nullptr);
  QElapsedTimer waited;
  waited.start();
  while (d->File1->count() == 0 && waited.elapsed() < 10000) {
    QApplication::processEvents();
    QThread::msleep(1);
  }
  EXPECT_LT(d->File1->count(), kFiles) << "the first entries show while the rest is still to come";
  EXPECT_TRUE(d->File1->isFilling());
  settleLists();
  EXPECT_EQ(d->File1->count(), kFiles);
  EXPECT_EQ(d->File1->fileNames().size(), kFiles);

  d->close();
  settle();
  frame->showFindOpen();
  d = dialog();
  ASSERT_EQ(d->Dir1->setPath(at(QStringLiteral("sub"))), 0);  // while the big folder is read
  settleLists();
  EXPECT_EQ(d->File1->fileNames(), QStringList{"inner.txt"});
  ASSERT_EQ(d->File1->count(), 1);
  EXPECT_EQ(d->File1->item(0)->text(), QStringLiteral("inner.txt"));
}

TEST_F(SearchOpenDialog, EnterOnTheSelectedEntryEntersIt) {
  findopen::frmSearchOpen *d = show();
  d->Dir1->setFocus();
  d->Dir1->setCurrentItem(d->Dir1->entryAt(int(d->Dir1->entryPaths().indexOf(at("sub")))));
  QTest::keyClick(d->Dir1, Qt::Key_Return);
  settleLists();
  EXPECT_EQ(d->Dir1->path(), at(QStringLiteral("sub")));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SearchOpenDialog, FolderGoneSinceListedIsToldAndNotEntered) {
  findopen::frmSearchOpen *d = show();
  ASSERT_TRUE(QDir(at(QStringLiteral("sub"))).removeRecursively());
  dialogs.message(app::MsgAnswer::OK);
  clickEntry(d->Dir1, at(QStringLiteral("sub")));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const app::MessagePrompt told = dialogs.messages()[0];
  EXPECT_TRUE(told.text.contains(at(QStringLiteral("sub"))));
  EXPECT_TRUE(told.text.contains(document::systemErrorText(ENOENT)));
  EXPECT_EQ(told.title, app::APP_TITLE);
  EXPECT_EQ(d->Dir1->path(), base);
  EXPECT_EQ(d->File1->path(), base);
}

TEST_F(SearchOpenDialog, PatternEditsFilterAtOnceWithoutRegardToCase) {
  findopen::frmSearchOpen *d = show();
  const struct {
    const char *typed;
    QStringList shown;
  } cases[] = {
      {"*.htm", {"c.htm"}},
      {"*.TXT", {"a.txt", "D.TXT"}},
      {"a*;*.md", {"a.txt", "notes.md"}},
      {"?.*", {"a.txt", "b.INI", "c.htm", "D.TXT"}},
  };
  for (const auto &c : cases) {
    typePattern(d, QString::fromLatin1(c.typed));
    EXPECT_EQ(d->File1->fileNames(), c.shown) << c.typed;
  }
}

TEST_F(SearchOpenDialog, InvalidPatternLeavesTheListAsItWas) {
  findopen::frmSearchOpen *d = show();
  typePattern(d, QStringLiteral("*.htm"));
  for (const char *invalid : {"", "*.htm/", ";"}) {
    d->cboPattern->setEditText(QString::fromLatin1(invalid));
    EXPECT_EQ(d->File1->fileNames(), QStringList{"c.htm"}) << invalid;
  }
  clickEntry(d->Dir1, at(QStringLiteral("sub")));
  EXPECT_TRUE(d->File1->fileNames().isEmpty()) << "the last valid pattern, *.htm, still applies";
}

TEST_F(SearchOpenDialog, EveryRouteShowsTheOneInstanceAsItWas) {
  findopen::frmSearchOpen *first = show();
  first->txtSearch->setText(QStringLiteral("探す"));
  first->chkFolder->setChecked(true);
  document::frmEdit *doc = active();
  ASSERT_NE(doc, nullptr);
  QAction *frameItem = nullptr;
  for (QAction *a : frame->frameFileMenu()->actions())
    if (a->text() == QStringLiteral("検索して開く(&F)...")) frameItem = a;
  ASSERT_NE(frameItem, nullptr);
  for (QAction *route : {frameItem, doc->mnuFindOpen, doc->mnuFindOpenSC}) {
    route->trigger();
    settle();
    EXPECT_EQ(frame->findChildren<findopen::frmSearchOpen *>().size(), 1);
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(first->txtSearch->text(), QStringLiteral("探す"));
    EXPECT_TRUE(first->chkFolder->isChecked());
  }
}

TEST_F(SearchOpenDialog, EveryWayOfClosingUnloadsAndTheNextShowingStartsAfresh) {
  const std::pair<const char *, std::function<void(findopen::frmSearchOpen *)>> ways[] = {
      {"Esc", [](findopen::frmSearchOpen *d) { QTest::keyClick(d->txtSearch, Qt::Key_Escape); }},
      {"Cancel", [](findopen::frmSearchOpen *d) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); }},
      {"close box", [](findopen::frmSearchOpen *d) { d->close(); }},
  };
  for (const auto &[name, closeIt] : ways) {
    findopen::frmSearchOpen *d = show();
    clickEntry(d->Dir1, at(QStringLiteral("sub")));
    typePattern(d, QStringLiteral("*.htm"));
    d->txtSearch->setText(QStringLiteral("abc"));
    d->chkKubetu->setChecked(true);
    d->chkFolder->setChecked(true);
    closeIt(d);
    settle();
    EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty()) << name;

    d = show();
    EXPECT_EQ(d->Dir1->path(), base) << name;
    EXPECT_EQ(d->cboPattern->currentText(), QStringLiteral("*.txt;*.ini")) << name;
    EXPECT_EQ(d->File1->fileNames(), (QStringList{"a.txt", "b.INI", "D.TXT"})) << name;
    EXPECT_TRUE(d->txtSearch->text().isEmpty()) << name;
    EXPECT_FALSE(d->chkKubetu->isChecked()) << name;
    EXPECT_FALSE(d->chkFolder->isChecked()) << name;
    d->close();
    settle();
  }
}

}  // namespace
}  // namespace koromi::test
