// Opening a large document: ReadDocumentFile on 20 MB and 100 MB CP932 files
// built from the Japanese corpus, with the peak memory it needs. Peers in the
// same run: reading the bytes alone (the floor) and ICU's windows-31j
// converter over the same bytes. Times are wall-clock: a long file is read on
// several threads.
//
// The corpus is found through KOROMI_CORPUS or ../shared/corpus beside the
// source tree. Files are written to a temporary folder, so the page cache is
// warm. Run: bench_open_file [--benchmark_repetitions=N]

#include "bench_document.h"
#include "core/document/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// One file of each size, made once for the whole run.
class TestFiles {
 public:
  static const TestFiles &get() {
    static const TestFiles files;
    return files;
  }
  QString path(qsizetype mib) const { return dir_.filePath(QString::number(mib) + QStringLiteral("MB.txt")); }
  bool ready() const { return ready_; }

 private:
  TestFiles() {
    for (const qsizetype mib : {20, 100}) {
      const QByteArray text = koromi::bench::proseBytes(mib * kMiB);
      QFile file(path(mib));
      if (text.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return;
    }
    ready_ = true;
  }
  QTemporaryDir dir_;
  bool ready_ = false;
};

// Measures how far the resident size rises above where it was at the start
// (Linux: writing 5 to clear_refs resets the peak).
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    baseKiB_ = koromi::bench::statusKiB("VmRSS");
  }
  double risenMiB() const { return double(koromi::bench::statusKiB("VmHWM") - baseKiB_) / 1024.0; }

 private:
  long baseKiB_;
};

template <typename Open>
void measureOpening(benchmark::State &state, Open open) {
  const TestFiles &files = TestFiles::get();
  if (!files.ready()) {
    state.SkipWithError("the corpus is missing; set KOROMI_CORPUS");
    return;
  }
  const QString path = files.path(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const PeakMemory memory;
    state.ResumeTiming();
    open(path);
    state.PauseTiming();
    peak = std::max(peak, memory.risenMiB());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
  state.counters["peak_MiB"] = peak;
  state.counters["peak_per_file_MiB"] = peak / double(state.range(0));
}

void BM_ReadDocumentFile(benchmark::State &state) {
  measureOpening(state, [](const QString &path) {
    koromi::document::ReadResult result = koromi::document::ReadDocumentFile(path);
    if (!result.ok) std::abort();
    benchmark::DoNotOptimize(result.document.text.data());
  });
}

void BM_ReadBytesOnly(benchmark::State &state) {
  measureOpening(state, [](const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    QByteArray bytes = file.readAll();
    benchmark::DoNotOptimize(bytes.data());
  });
}

void BM_IcuWindows31j(benchmark::State &state) {
  measureOpening(state, [](const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray bytes = file.readAll();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open("windows-31j", &status), ucnv_close);
    std::vector<UChar> text(size_t(bytes.size()) + 1);
    const int32_t length = ucnv_toUChars(converter.get(), text.data(), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status)) std::abort();
    benchmark::DoNotOptimize(length);
  });
}

BENCHMARK(BM_ReadBytesOnly)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IcuWindows31j)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDocumentFile)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
