/*
 * Looks corpus files up under a compiled-in folder and reads them whole; a file that cannot be
 * opened reads as empty.
 */
#include "corpus.h"

#include <QFile>
#include <QFileInfo>

namespace koromi::test {

std::optional<QString> corpusFile(const QString &name) {
  const QString path = QStringLiteral(KOROMI_CORPUS_DIR "/") + name;
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return path;
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

} // namespace koromi::test
