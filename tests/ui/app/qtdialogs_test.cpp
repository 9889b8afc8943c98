// Qt's own dialogs as the running program shows them.
#include "app/qtdialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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

bool everyTextFitsItsColumn(const QTreeView &details) {
  const QAbstractItemModel *files = details.model();
  const int rows = files ? files->rowCount(details.rootIndex()) : 0;
  if (rows == 0) return false;
  for (int row = 0; row < rows; ++row)
    for (int column = 1; column < files->columnCount(); ++column) {
      const QString text = files->index(row, column, details.rootIndex()).data().toString();
      if (details.fontMetrics().horizontalAdvance(text) > details.columnWidth(column)) return false;
    }
  return true;
}

TEST(QtDialogs, FileDialogWidensItsDetailColumnsToTheirTexts) {
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("memo.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(1048566));  // "1023.99 KiB": longer than the text Qt sizes it for
  file.close();

  bool fitted = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (const auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
      fitted = QTest::qWaitFor([&] { return everyTextFitsItsColumn(*details); }, 5000);
    dialog->reject();
  });
  QtDialogs dialogs;
  EXPECT_FALSE(dialogs.openFile(nullptr, {QStringLiteral("開く"), {QStringLiteral("すべて (*)")},
                                          file.fileName()}));
  EXPECT_TRUE(fitted);
}

}  // namespace
}  // namespace koromi
