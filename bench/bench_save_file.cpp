// Opening and saving a 100 MB UTF-8 document beside the same text in CP932
// (ReadDocumentFile; encodeDocumentText plus writeFileSafely), and the
// in-place save (a file with a second hard link) beside the atomic replace
// of the same file.
//
// The corpus is found through KOROMI_CORPUS or ../shared/corpus beside the
// source tree. Files are written to a temporary folder beside the build (so
// the page cache is warm). Run: bench_save_file [--benchmark_repetitions=N]

#include "bench_document.h"
#include "core/document/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using namespace koromi::document;

constexpr qsizetype kMiB = 1024 * 1024;

class Files {
 public:
  static const Files &get() {
    static const Files files;
    return files;
  }
  bool ready() const { return ready_; }
  QString path(TextForm form) const {
    return dir_.filePath(form == TextForm::Utf8 ? QStringLiteral("utf8.txt") : QStringLiteral("cp932.txt"));
  }
  QString linked() const { return dir_.filePath(QStringLiteral("linked.txt")); }

 private:
  Files() : dir_(QStringLiteral("bench-save-XXXXXX")) {
    // Japanese prose takes more bytes in UTF-8 than in CP932.
    const QString prose = decodeDocumentBytes(koromi::bench::proseBytes(100 * kMiB)).text;
    if (prose.isEmpty()) return;
    QByteArray utf8 = prose.toUtf8();
    utf8.truncate(utf8.lastIndexOf("\r\n", 100 * kMiB) + 2);
    const QByteArray cp932 = encodeDocumentText(decodeDocumentBytes(utf8).text).bytes;
    ready_ = write(path(TextForm::Cp932), cp932) && write(path(TextForm::Utf8), utf8);
  }
  static bool write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  QTemporaryDir dir_;
  bool ready_ = false;
};

TextForm formOf(const benchmark::State &state) { return state.range(0) ? TextForm::Utf8 : TextForm::Cp932; }

void BM_Open(benchmark::State &state) {
  if (!Files::get().ready()) return state.SkipWithError("the corpus is missing; set KOROMI_CORPUS");
  const QString path = Files::get().path(formOf(state));
  for (auto _ : state) {
    const ReadResult read = ReadDocumentFile(path);
    if (!read.ok || read.document.format.form != formOf(state)) return state.SkipWithError("misread");
    benchmark::DoNotOptimize(read.document.text.size());
  }
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
  state.SetLabel(formOf(state) == TextForm::Utf8 ? "UTF-8" : "CP932");
}

void BM_Save(benchmark::State &state) {
  if (!Files::get().ready()) return state.SkipWithError("the corpus is missing; set KOROMI_CORPUS");
  const QString path = Files::get().path(formOf(state));
  const DocumentText document = ReadDocumentFile(path).document;
  for (auto _ : state) {
    const auto encoded = encodeDocumentText(document.text, document.format, document.altForms);
    if (!writeFileSafely(path, encoded.bytes).ok) return state.SkipWithError("write failed");
  }
  state.SetLabel(formOf(state) == TextForm::Utf8 ? "UTF-8" : "CP932");
}

// range(0): 1 with a second hard link (written in place), 0 without.
void BM_WriteBytes(benchmark::State &state) {
  if (!Files::get().ready()) return state.SkipWithError("the corpus is missing; set KOROMI_CORPUS");
  const QString path = Files::get().path(TextForm::Cp932);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("unreadable");
  const QByteArray bytes = file.readAll();
  const QByteArray link = QFile::encodeName(Files::get().linked());
  if (state.range(0) && ::link(QFile::encodeName(path).constData(), link.constData()) != 0)
    return state.SkipWithError("no second hard link");
  for (auto _ : state)
    if (!writeFileSafely(path, bytes).ok) return state.SkipWithError("write failed");
  ::unlink(link.constData());
  state.SetLabel(state.range(0) ? "in place" : "atomic replace");
}

BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
