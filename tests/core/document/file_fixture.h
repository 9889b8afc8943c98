#pragma once
// Files and folders for the document file tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "line_end_model.h"

#include <gtest/gtest.h>

namespace koromi::test {

// A path as the system calls take it.
inline QByteArray local(const QString &path) { return QFile::encodeName(path); }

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

// What a run of the read/write tool (koromi_file_tool) ended with.
struct ToolRun {
  bool finished = false;
  int exitCode = -1;
  int errorCode = 0;  // what the tool printed after a failure
  QString reason;
};

// Runs the read/write tool after `prefix` (a program that runs it, such as
// strace or setpriv; empty for none).
inline ToolRun runTool(QStringList prefix, const QStringList &arguments) {
  QProcess process;
  prefix << QStringLiteral(KOROMI_FILE_TOOL) << arguments;
  process.start(prefix.takeFirst(), prefix);
  ToolRun run;
  run.finished = process.waitForFinished(60000);
  if (!run.finished) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
  run.errorCode = lines.value(0).trimmed().toInt();
  run.reason = QString::fromUtf8(lines.value(1));
  return run;
}

// Whether strace is here and may trace, for the tests that make calls fail.
inline bool straceWorks() {
  return !QStandardPaths::findExecutable(u"strace"_qs).isEmpty() &&
         QProcess::execute(u"strace"_qs, {u"-o"_qs, u"/dev/null"_qs, u"true"_qs}) == 0;
}

class FileTest : public ::testing::Test {
 protected:
  QString pathOf(const QString &name) const { return dir_.filePath(name); }
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace koromi::test
