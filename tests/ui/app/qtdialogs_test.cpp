// Qt's own dialogs as the running program shows them.
#include "ui/app/qtdialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace koromi::app {
namespace {

// Opens the program's file and colour dialogs through QtDialogs and inspects them while they are
// on screen. The calls block until the dialog closes, so each test first sets a timer that fires
// inside the dialog's event loop, finds the dialog as the active modal widget, notes what it sees
// in local variables and rejects it. The checks on those variables follow after the call has
// returned. This helper serves the column test, which polls it until the texts fit.
bool everyTextFitsItsColumn(const QTreeView &details) {
  const QAbstractItemModel *files = details.model();
  const int rows = files ? files->rowCount(details.rootIndex()) : 0;
  // An empty list counts as not fitting, so that the wait goes on until the folder has been read.
  if (rows == 0) return false;
  // Column 0 is left out; just the detail columns after it are measured.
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
  // Ten bytes short of 1 MiB: 1048566 / 1024 is about 1023.99, so the size is still given in KiB,
  // with the most digits.
  ASSERT_TRUE(file.resize(1048566));  // "1023.99 KiB": longer than the text Qt sizes it for
  file.close();

  bool fitted = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Columns are widened after the files arrive, so the check is repeated for up to five seconds;
    // `fitted` stays false if they never fit.
    if (const auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
      fitted = QTest::qWaitFor([&] { return everyTextFitsItsColumn(*details); }, 5000);
    dialog->reject();
  });
  QtDialogs dialogs;
  // A rejected dialog gives no file.
  EXPECT_FALSE(dialogs.openFile(nullptr, {QStringLiteral("開く"), {QStringLiteral("すべて (*)")},
                                          file.fileName()}));
  EXPECT_TRUE(fitted);
}

TEST(QtDialogs, OpenIsEnabledForATypedPathThroughAHiddenFolder) {
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".config/koromi")));
  QFile file(dir.filePath(QStringLiteral(".config/koromi/memo.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  bool enabled = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    auto *files = dialog->findChild<QFileSystemModel *>();
    // Qt's dialog looks the name up in the folder once it has read it.
    QSignalSpy folderRead(files, &QFileSystemModel::directoryLoaded);
    if (name && buttons && files && folderRead.wait(5000)) {
      // Removes the name the dialog opened with, then types key by key, because the dialog reacts
      // to editing by the user and not only to the final text.
      name->clear();
      QTest::keyClicks(name, QStringLiteral(".config/koromi/memo.txt"));
      // Has to be read before reject() closes the dialog.
      enabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
    }
    dialog->reject();
  });
  QtDialogs dialogs;
  // none.txt was never created, so the button's state has to come from the typed path.
  dialogs.openFile(nullptr, {QStringLiteral("開く"), {QStringLiteral("すべて (*)")},
                             dir.filePath(QStringLiteral("none.txt"))});
  EXPECT_TRUE(enabled);
}

// The colour dialog opens on the current colour and shows no custom-colour
// part: one well of colours, no button that adds to a second.
TEST(QtDialogs, ColourDialogHasNoCustomColourPart) {
  QtDialogs dialogs;
  // Stays at -1 if the dialog never came up, which keeps "not inspected" apart from "no wells
  // found".
  int wells = -1;
  QStringList buttons;
  QColor shownColour;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    shownColour = dialog->currentColor();
    wells = 0;
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
      // Qt still creates the custom-colour widgets, so only what is visible may count.
      if (!child->isVisible()) continue;
      // The class of the colour wells is private to Qt, so it can be recognised only by its name.
      if (QByteArrayView(child->metaObject()->className()).contains("WellArray")) ++wells;
      if (auto *button = qobject_cast<QPushButton *>(child)) buttons << button->text();
    }
    dialog->reject();
  });
  EXPECT_FALSE(dialogs.color(nullptr, QColor(0, 0, 128)).has_value());
  EXPECT_EQ(shownColour, QColor(0, 0, 128));
  EXPECT_EQ(wells, 1);
  EXPECT_EQ(buttons.size(), 3) << buttons.join(u", ").toStdString();  // pick a screen colour, OK, Cancel
}

}  // namespace
}  // namespace koromi::app
