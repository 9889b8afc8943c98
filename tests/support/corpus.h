#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace koromi::test {

// Path of a file of the shared Japanese CP932 corpus, or nothing where the
// corpus is not beside the repository (a user's clone has none).
std::optional<QString> corpusFile(const QString &name);

// Bytes of a corpus file; the calling test is skipped where it is absent.
#define KOROMI_CORPUS_BYTES(var, name)                                         \
  QByteArray var;                                                              \
  do {                                                                         \
    auto koromiCorpusPath = ::koromi::test::corpusFile(name);                  \
    if (!koromiCorpusPath) GTEST_SKIP() << "corpus file absent: " << name;     \
    var = ::koromi::test::readAll(*koromiCorpusPath);                          \
  } while (0)

QByteArray readAll(const QString &path);

} // namespace koromi::test
