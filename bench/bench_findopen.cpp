// The tree-scope content search on a tree of about 5,000 CP932 files
// (about 300 MB, folders up to six deep, .txt/.ini/other mixed, cut from the
// corpus prose), every prompt answered No, in both comparison modes, with
// one thread per processor and with one thread.
//
//   bench_findopen --write-tree=DIR     builds the tree and exits
//   bench_findopen --write-lf-tree=DIR  three 120 MB files whose lines end in LF
//                                       alone (one line each to the reader)
//   bench_findopen --tree=DIR [benchmark flags]
//
// bench_findopen.sh builds the tree and runs ripgrep and grep beside it.
// The corpus is KOROMI_CORPUS, or ../shared/corpus beside the source tree.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/document/cp932.h"
#include "core/findopen/contentsearch.h"
#include "bench_document.h"

namespace {

// One line of a few files holds each marker; the prose holds neither.
const char kJapaneseMarker[] = "目印の文字列";
const char kAsciiMarker[] = "KOROMI-marker";
constexpr int kFiles = 5000;
constexpr int kFolders = 400;
constexpr int kMaxDepth = 6;
constexpr int kMarkedFiles = 5;

// The corpus prose cut into lines, each with its own line end.
std::vector<QByteArray> proseLines() {
  std::vector<QByteArray> lines;
  for (const char *name : {"debian-reference.ja.cp932-crlf.txt", "maint-guide.ja.cp932-lf.txt",
                           "debian-faq.ja.cp932-crlf.txt"}) {
    QFile file(QDir(koromi::bench::corpusDir()).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "bench_findopen: cannot read %s (set KOROMI_CORPUS)\n", qPrintable(file.fileName()));
      std::exit(1);
    }
    const QByteArray prose = file.readAll();
    for (qsizetype pos = 0; pos < prose.size();) {
      qsizetype end = prose.indexOf('\n', pos);
      end = end < 0 ? prose.size() : end + 1;
      lines.push_back(prose.sliced(pos, end - pos));
      pos = end;
    }
  }
  return lines;
}

struct Folder {
  QString path;
  int depth;
};

std::vector<Folder> makeFolders(const QString &root, std::mt19937 &random) {
  std::vector<Folder> folders{{root, 0}};
  while (int(folders.size()) <= kFolders) {
    const Folder parent = folders[random() % folders.size()];
    if (parent.depth == kMaxDepth) continue;
    const Folder child{parent.path + QStringLiteral("/d%1").arg(folders.size()), parent.depth + 1};
    QDir().mkpath(child.path);
    folders.push_back(child);
  }
  return folders;
}

const char *extensionFor(std::mt19937 &random) {
  static const char *const kinds[] = {".txt", ".txt", ".txt", ".TXT", ".txt", ".ini", ".ini", ".dat", ".htm", ".txt"};
  return kinds[random() % std::size(kinds)];
}

int writeTree(const QString &root) {
  std::mt19937 random(932);
  const std::vector<QByteArray> lines = proseLines();
  const std::vector<Folder> folders = makeFolders(root, random);
  const QByteArray japanese = koromi::cp932::encode(QString::fromUtf8(kJapaneseMarker)).bytes;
  qint64 total = 0;
  int marked = 0;
  for (int i = 0; i < kFiles; ++i) {
    const char *extension = extensionFor(random);
    const bool mark = marked < kMarkedFiles && std::strcmp(extension, ".txt") == 0 && i % 997 == 0;
    const qsizetype size = 20000 + qsizetype(random() % 80000);
    QByteArray bytes;
    for (size_t line = random() % lines.size(); bytes.size() < size; line = (line + 1) % lines.size()) {
      bytes += lines[line];
      if (mark && bytes.size() > size / 2 && !bytes.contains(japanese)) {
        bytes += "ここに" + japanese + "と " + QByteArray(kAsciiMarker) + " があります。\r\n";
        ++marked;
      }
    }
    QFile file(folders[random() % folders.size()].path + QStringLiteral("/f%1").arg(i) + QLatin1String(extension));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "bench_findopen: cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
    total += bytes.size();
  }
  std::printf("%d files, %lld bytes, %d folders, marker in %d files\n", kFiles, static_cast<long long>(total),
              int(folders.size()), marked);
  return 0;
}

// The prose with LF line ends, repeated to 120 MB a file.
int writeLfTree(const QString &root) {
  QDir().mkpath(root);
  QByteArray prose;
  for (const QByteArray &line : proseLines()) prose += line.endsWith("\r\n") ? line.chopped(2) + '\n' : line;
  constexpr qint64 kFileBytes = qint64(120) << 20;
  for (int i = 1; i <= 3; ++i) {
    QFile file(root + QStringLiteral("/lf%1.txt").arg(i));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    for (qint64 written = 0; written < kFileBytes; written += prose.size())
      if (file.write(prose) != prose.size()) return 1;
  }
  return 0;
}

QString treeRoot;

void BM_TreeSearch(benchmark::State &state, koromi::search::CompareMode mode, const std::string &needle) {
  koromi::findopen::SearchRequest request;
  request.searchString = QString::fromStdString(needle);
  request.folder = treeRoot;
  request.mode = mode;
  request.scope = koromi::findopen::SearchScope::FolderTree;
  request.threads = int(state.range(0));
  int prompts = 0;
  const koromi::findopen::SearchCallbacks callbacks{[&](const QString &) {
                                            ++prompts;
                                            return koromi::findopen::Answer::No;
                                          },
                                          [](const QString &) {}, {}};
  koromi::findopen::SearchSummary summary;
  for (auto _ : state) {
    prompts = 0;
    summary = koromi::findopen::SearchFiles(request, callbacks);
  }
  state.counters["prompts"] = prompts;
  state.counters["files"] = double(summary.filesRead);
}

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--write-tree=", 0) == 0) return writeTree(QString::fromLocal8Bit(arg.substr(13).c_str()));
    if (arg.rfind("--write-lf-tree=", 0) == 0) return writeLfTree(QString::fromLocal8Bit(arg.substr(16).c_str()));
    if (arg.rfind("--tree=", 0) == 0) treeRoot = QString::fromLocal8Bit(arg.substr(7).c_str());
  }
  if (treeRoot.isEmpty()) {
    std::fprintf(stderr, "usage: bench_findopen --write-tree=DIR | --tree=DIR [benchmark flags]\n");
    return 2;
  }
  // Text mode with an ASCII needle cannot search bytes (every letter has
  // four forms) and decodes instead; it shows that path's speed.
  auto add = [](const char *name, koromi::search::CompareMode mode, const std::string &needle) {
    benchmark::RegisterBenchmark(name, BM_TreeSearch, mode, needle)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  add("exact/japanese", koromi::search::BinaryCompare, kJapaneseMarker);
  add("text/japanese", koromi::search::TextCompare, kJapaneseMarker);
  add("exact/ascii", koromi::search::BinaryCompare, kAsciiMarker);
  add("text/ascii-lowercase", koromi::search::TextCompare, "koromi-marker");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
