#include "app/japanese.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace koromi::app {
namespace {

TEST(Japanese, QtsOwnButtonsSpeakJapanese) {
  ASSERT_TRUE(installJapaneseTranslations(*QCoreApplication::instance()));
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
}

TEST(Japanese, FileDialogsNameFoldersAndDrivesInJapanese) {
  installJapaneseTranslations(*QCoreApplication::instance());
  QFileIconProvider types;
  EXPECT_EQ(types.type(QFileInfo(QDir::tempPath())), QStringLiteral("ファイル フォルダー"));
  EXPECT_EQ(types.type(QFileInfo(QDir::rootPath())), QStringLiteral("ドライブ"));
}

}  // namespace
}  // namespace koromi::app
