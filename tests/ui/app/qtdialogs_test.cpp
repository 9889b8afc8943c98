// Qt's own dialogs as the running program shows them.
#include "app/qtdialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace koromi {
namespace {

QString sharedQtSettingsFile() {
  return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

TEST(QtDialogs, KeepQtsDialogStateForThisRunOnly) {
  QStandardPaths::setTestModeEnabled(true);  // a failure must not write the user's own file
  const QString everyQtProgram = sharedQtSettingsFile();
  QString thisRun;
  {
    QtDialogs dialogs;
    thisRun = sharedQtSettingsFile();
    EXPECT_NE(thisRun, everyQtProgram);
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///tmp"));
    EXPECT_TRUE(QFileInfo::exists(thisRun));
  }
  EXPECT_FALSE(QFileInfo::exists(thisRun));
}

}  // namespace
}  // namespace koromi
