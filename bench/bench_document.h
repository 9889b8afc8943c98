#pragma once
// The Japanese document the search and conversion benchmarks work on: the
// corpus prose, decoded from CP932, repeated to a given number of UTF-16
// units, with one marker line near the end for the searches to find.
//
// The corpus is KOROMI_CORPUS, or ../shared/corpus beside the source tree.
// `--write-input=PATH --input-units=N` writes the document as UTF-8 (for the
// sed and perl runs of the peer script) and exits.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>
#include <cstdlib>
#include <map>
#include <string_view>

#include "core/document/cp932.h"

namespace koromi::bench {

inline constexpr qsizetype k100MB = 50'000'000;  // UTF-16 units
inline constexpr qsizetype k20MB = 10'000'000;

// Written 1000 units before the end; found only there.
inline const QString kMarker = QStringLiteral("ＫＯＲＯＭＩの終点マーカー");

// A field of /proc/self/status in KiB ("VmHWM" is the peak memory).
inline long statusKiB(const char *field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return 0;
}

inline QString corpusDir() {
  if (const char *dir = std::getenv("KOROMI_CORPUS")) return QString::fromLocal8Bit(dir);
  return QFileInfo(QStringLiteral(__FILE__))
      .absoluteDir()
      .filePath(QStringLiteral("../../shared/corpus"));
}

inline QString corpusProse() {
  QByteArray bytes;
  for (const char *name : {"debian-reference.ja.cp932-crlf.txt", "maint-guide.ja.cp932-lf.txt",
                           "debian-faq.ja.cp932-crlf.txt"}) {
    QFile file(QDir(corpusDir()).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s (set KOROMI_CORPUS)\n", qPrintable(file.fileName()));
      std::exit(1);
    }
    bytes += file.readAll();
  }
  return cp932::decode(bytes);
}

// The CRLF prose of the corpus, as CP932 bytes, repeated up to `size` bytes
// and cut after a line; empty where the corpus is absent.
inline QByteArray proseBytes(qsizetype size) {
  QByteArray prose;
  for (const char *name : {"debian-reference.ja.cp932-crlf.txt", "debian-faq.ja.cp932-crlf.txt"}) {
    QFile file(QDir(corpusDir()).filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::ReadOnly)) prose += file.readAll();
  }
  if (prose.isEmpty()) return {};
  QByteArray text;
  text.reserve(size + prose.size());
  while (text.size() < size) text += prose;
  text.truncate(text.lastIndexOf("\r\n", size) + 2);
  return text;
}

inline QString buildDocument(qsizetype units) {
  const QString prose = corpusProse();
  QString text;
  text.reserve(units + prose.size());
  while (text.size() < units) text += prose;
  text.truncate(units);
  text.replace(units - 1000, kMarker.size(), kMarker);
  return text;
}

// Built once per size and kept for the whole run.
inline const QString &document(qsizetype units) {
  static std::map<qsizetype, QString> documents;
  QString &text = documents[units];
  if (text.isEmpty()) text = buildDocument(units);
  return text;
}

inline std::string_view optionValue(std::string_view arg, std::string_view name) {
  return arg.substr(0, name.size()) == name ? arg.substr(name.size()) : std::string_view();
}

// Handles --write-input; false when the benchmarks are to run.
inline bool writeInputIfAsked(int argc, char **argv) {
  std::string_view path;
  qsizetype units = k100MB;
  for (int i = 1; i < argc; ++i) {
    if (auto v = optionValue(argv[i], "--write-input="); !v.empty()) path = v;
    if (auto v = optionValue(argv[i], "--input-units="); !v.empty()) units = std::atoll(v.data());
  }
  if (path.empty()) return false;
  QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
  if (!file.open(QIODevice::WriteOnly) || file.write(buildDocument(units).toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", path.data());
    std::exit(1);
  }
  return true;
}

}  // namespace koromi::bench
