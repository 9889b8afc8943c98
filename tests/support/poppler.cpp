/*
 * Runs an external tool found on the PATH and returns its standard output as UTF-8 text.
 */
#include "poppler.h"

#include <QProcess>
#include <QStandardPaths>

namespace koromi::test {

std::optional<QString> poppler(const QString &tool, const QStringList &arguments) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess process;
  process.start(tool, arguments);
  // Waiting stops after 60 seconds, which counts as failure: a null text, still a value.
  if (!process.waitForFinished(60'000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace koromi::test
