// The drive list of the find-and-open dialog: a drive change that fails
// asks Retry or Cancel; the three lists always stay on one folder.
#include "findopenfixture.h"

#include "ui/app/appconstants.h"
#include "core/document/textfile.h"

#include <QComboBox>

#include <cerrno>

namespace koromi::test {
namespace {

class DriveList : public FindOpenTest {
 protected:
  void SetUp() override {
    FindOpenTest::SetUp();
    writeFile(at(QStringLiteral("here.txt")), "x\r\n");
    medium = at(QStringLiteral("medium"));  // a drive whose medium is not in yet
  }

  // The dialog with "/" and the medium as its drives.
  findopen::frmSearchOpen *showWithMedium() {
    auto *d = new findopen::frmSearchOpen(*frame, {QStringLiteral("/"), medium});
    d->show();
    settleLists();
    return d;
  }

  void pick(findopen::frmSearchOpen *d, const QString &drive) const {
    d->Drive1->setCurrentIndex(d->Drive1->findData(drive));
    settleLists();
  }

  QString medium;
};

TEST_F(DriveList, FailureAsksRetryOrCancelAndCancelGoesBack) {
  findopen::frmSearchOpen *d = showWithMedium();
  ASSERT_EQ(d->Drive1->currentData().toString(), QStringLiteral("/"));
  dialogs.message(app::MsgAnswer::Retry).message(app::MsgAnswer::Cancel);
  pick(d, medium);

  const std::vector<app::MessagePrompt> shown = dialogs.messages();
  ASSERT_EQ(shown.size(), 2u) << "Retry tries again and fails again";
  for (const app::MessagePrompt &m : shown) {
    EXPECT_TRUE(m.text.contains(document::systemErrorText(ENOENT))) << m.text.toStdString();
    EXPECT_EQ(m.title, app::APP_TITLE);
    EXPECT_EQ(m.icon, app::MsgIcon::Information);
    EXPECT_EQ(m.buttons, app::MsgButtons::RetryCancel);
  }
  EXPECT_EQ(d->Drive1->currentData().toString(), QStringLiteral("/"));
  EXPECT_EQ(d->Dir1->path(), base);
  EXPECT_EQ(d->File1->fileNames(), QStringList{"here.txt"});
}

TEST_F(DriveList, RetryOnceTheMediumIsInMovesTheListsThere) {
  findopen::frmSearchOpen *d = showWithMedium();
  hooked.beforeAnswer = [this](const app::MessagePrompt &) {
    makeFolder(QStringLiteral("medium"));
    writeFile(medium + QStringLiteral("/on-medium.ini"), "x\r\n");
  };
  dialogs.message(app::MsgAnswer::Retry);
  pick(d, medium);
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(d->Drive1->currentData().toString(), medium);
  EXPECT_EQ(d->Dir1->path(), medium);
  EXPECT_EQ(d->File1->fileNames(), QStringList{"on-medium.ini"});
}

TEST_F(DriveList, EachDriveKeepsItsFolderAndTheListFollowsTheFolder) {
  makeFolder(QStringLiteral("medium/photos"));
  makeFolder(QStringLiteral("other"));
  findopen::frmSearchOpen *d = showWithMedium();
  clickEntry(d->Dir1, at(QStringLiteral("other")));
  pick(d, medium);
  clickEntry(d->Dir1, medium + QStringLiteral("/photos"));
  EXPECT_EQ(d->Drive1->currentData().toString(), medium);

  pick(d, QStringLiteral("/"));
  EXPECT_EQ(d->Dir1->path(), at(QStringLiteral("other"))) << "back where that drive was left";
  pick(d, medium);
  EXPECT_EQ(d->Dir1->path(), medium + QStringLiteral("/photos"));

  // Going up out of the medium through the folder list puts the drive list
  // back on the drive that holds the folder.
  clickEntry(d->Dir1, base);
  EXPECT_EQ(d->Drive1->currentData().toString(), QStringLiteral("/"));

  // A folder kept for a drive that has gone since: the drive's root instead.
  ASSERT_TRUE(QDir(medium + QStringLiteral("/photos")).removeRecursively());
  pick(d, medium);
  EXPECT_EQ(d->Dir1->path(), medium);
  EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
}  // namespace koromi::test
