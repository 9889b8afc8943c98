#pragma once
// Files and folders for the document file tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "line_end_model.h"

#include <gtest/gtest.h>

namespace koromi::test {

inline void writeBytes(const QString &path, QByteArrayView bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
}

inline QByteArray readBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<unreadable>");
  return file.readAll();
}

// Every name in a folder, hidden ones included, so a left-over temporary
// file shows.
inline QStringList entryNames(const QString &folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

class FileTest : public ::testing::Test {
 protected:
  QString pathOf(const QString &name) const { return dir_.filePath(name); }
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace koromi::test
