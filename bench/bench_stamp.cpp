// The changed-on-disk check of a save on a 1 GB file: with its stamp as it
// was (no byte read), and after a touch, when its bytes are hashed again a
// piece at a time. Run: bench_stamp [--benchmark_repetitions=N]

#include "core/document/filestamp.h"
#include "core/document/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

using namespace koromi::document;

class BigFile {
 public:
  static const BigFile &get() {
    static const BigFile file;
    return file;
  }
  const QString &path() const { return path_; }
  const FileStamp &stamp() const { return stamp_; }

 private:
  BigFile() : dir_(QStringLiteral("bench-stamp-XXXXXX")), path_(dir_.filePath(QStringLiteral("big.txt"))) {
    QByteArray line(1023, 'a');
    line += '\n';
    QByteArray piece;
    for (int i = 0; i < 1024; ++i) piece += line;  // 1 MiB
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    for (int i = 0; i < 1024; ++i) file.write(piece);
    file.close();
    stamp_ = currentStamp(path_).value_or(FileStamp{});
  }
  QTemporaryDir dir_;
  QString path_;
  FileStamp stamp_;
};

void BM_UnchangedStamp(benchmark::State &state) {
  const BigFile &file = BigFile::get();
  for (auto _ : state) benchmark::DoNotOptimize(fileStillMatches(file.path(), file.stamp()));
}

void BM_TouchedFile(benchmark::State &state) {
  const BigFile &file = BigFile::get();
  FileStamp before = file.stamp();
  before.ctimeNs -= 1;  // as after a touch: the bytes are compared
  for (auto _ : state) {
    const bool same = fileStillMatches(file.path(), before);
    if (!same) state.SkipWithError("the same bytes did not match");
  }
}

BENCHMARK(BM_UnchangedStamp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchedFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
