// The six whole-text conversions on a 20 MB and a 100 MB Japanese document
// (10 M and 50 M UTF-16 units). ICU's transliterators, which offer the kana
// and width conversions too, run beside them on a 1 M unit slice of the
// same text (they are far too slow for the whole).
//
// `--memory=MB` instead opens a CP932 file of the corpus prose of that size
// in the program (offscreen) and makes eight conversions through the menu,
// telling the memory held after opening, the peak of each conversion and
// what is held after it, all in MB and in times the file.
//
//   bench_convert [benchmark flags]
//   bench_convert --write-input=PATH [--input-units=N]   writes the document as UTF-8
//   bench_convert --memory=MB
//   bench_convert --memory=MB --replace-all    Replace All of "e" by "E" instead
#include <benchmark/benchmark.h>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>

#include "bench_document.h"
#include "counting_dialogs.h"
#include "core/editing/convert.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/frmedit.h"
#include "ui/search/frmreplace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace koromi;
using koromi::bench::document;

constexpr qsizetype kSlice = 1'000'000;

void convert(benchmark::State &state, editing::Conversion conversion) {
  const QString &whole = document(state.range(0) == kSlice ? koromi::bench::k20MB : state.range(0));
  const QStringView text = QStringView(whole).first(state.range(0));
  for (auto _ : state) {
    const QString converted = editing::convertText(text, conversion);
    benchmark::DoNotOptimize(converted.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_Lower(benchmark::State &state) { convert(state, editing::Conversion::Lower); }
void BM_Upper(benchmark::State &state) { convert(state, editing::Conversion::Upper); }
void BM_Hiragana(benchmark::State &state) { convert(state, editing::Conversion::Hiragana); }
void BM_Katakana(benchmark::State &state) { convert(state, editing::Conversion::Katakana); }
void BM_Narrow(benchmark::State &state) { convert(state, editing::Conversion::Narrow); }
void BM_Wide(benchmark::State &state) { convert(state, editing::Conversion::Wide); }

// toWide composes the sound marks that the half-width form is full of.
void BM_Wide_Halfwidth(benchmark::State &state) {
  const QString text = editing::toNarrow(document(state.range(0)));
  for (auto _ : state) {
    const QString converted = editing::toWide(text);
    benchmark::DoNotOptimize(converted.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

// One line without a line feed, an Angstrom sign every 10,000 units: the
// sign keeps its form, and keeping it must not cost a pass over the line.
void BM_Lower_AngstromLine(benchmark::State &state) {
  QString line(state.range(0), u'a');
  for (qsizetype at = 0; at < line.size(); at += 10'000) line[at] = QChar(0x212B);
  for (auto _ : state) {
    const QString converted = editing::toLowerText(line);
    benchmark::DoNotOptimize(converted.data());
  }
  state.SetBytesProcessed(state.iterations() * line.size() * 2);
}

void transliterate(benchmark::State &state, const char *id) {
  const QStringView text = QStringView(document(koromi::bench::k20MB)).first(kSlice);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Transliterator> transliterator(
      icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
  if (U_FAILURE(status)) return state.SkipWithError("no such transliterator");
  for (auto _ : state) {
    icu::UnicodeString units(text.utf16(), int32_t(text.size()));
    transliterator->transliterate(units);
    benchmark::DoNotOptimize(units.getBuffer());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_Peer_IcuKatakanaHiragana(benchmark::State &state) { transliterate(state, "Katakana-Hiragana"); }
void BM_Peer_IcuHiraganaKatakana(benchmark::State &state) { transliterate(state, "Hiragana-Katakana"); }
void BM_Peer_IcuFullwidthHalfwidth(benchmark::State &state) { transliterate(state, "Fullwidth-Halfwidth"); }
void BM_Peer_IcuHalfwidthFullwidth(benchmark::State &state) { transliterate(state, "Halfwidth-Fullwidth"); }

#define SIZES ->Arg(kSlice)->Arg(koromi::bench::k20MB)->Arg(koromi::bench::k100MB)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Lower) SIZES;
BENCHMARK(BM_Upper) SIZES;
BENCHMARK(BM_Hiragana) SIZES;
BENCHMARK(BM_Katakana) SIZES;
BENCHMARK(BM_Narrow) SIZES;
BENCHMARK(BM_Wide) SIZES;
BENCHMARK(BM_Wide_Halfwidth) SIZES;
BENCHMARK(BM_Lower_AngstromLine)->Arg(1'000'000)->Arg(10'000'000)->Arg(koromi::bench::k100MB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_IcuKatakanaHiragana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_IcuHiraganaKatakana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_IcuFullwidthHalfwidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_IcuHalfwidthFullwidth)->Unit(benchmark::kMillisecond);

// The peak so far starts again from what is held now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double heldMB() { return bench::statusKiB("VmRSS") / 1024.0; }
double peakMB() { return bench::statusKiB("VmHWM") / 1024.0; }

void report(const char *name, double fileMB, double opened) {
  std::printf("%-11s peak %7.1f MB (%.2fx file)  held %7.1f MB (%.2fx opened)\n", name, peakMB(),
              peakMB() / fileMB, heldMB(), heldMB() / opened);
}

// Replace All of every "e" (about 11,000 a megabyte of the prose) through the dialog.
void replaceAll(app::frmMain &frame, double fileMB, double opened) {
  frame.showReplace();
  auto *dialog = frame.findChild<search::frmReplace *>();
  dialog->txtSearch->setText(QStringLiteral("e"));
  dialog->txtReplace->setText(QStringLiteral("E"));
  dialog->chkKubetu->setChecked(true);
  dialog->chkTop->setChecked(true);
  QApplication::processEvents();
  resetPeak();
  dialog->cmdReplaceAll->click();
  QApplication::processEvents();
  report("replace all", fileMB, opened);
}

int measureMemory(int argc, char **argv, qsizetype megabytes, bool replacing) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("document.txt"));
  double fileMB = 0;
  {  // the bytes written go before the program's memory is measured
    const QByteArray bytes = bench::proseBytes(megabytes * 1'000'000);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "cannot write the document (is the corpus there?)\n");
      return 1;
    }
    fileMB = bytes.size() / 1048576.0;
  }
  bench::CountingDialogs dialogs;
  app::frmMain frame(dialogs);
  frame.resize(900, 700);
  frame.show();
  document::frmEdit *doc = frame.edit().OpenFile(path);
  while (!doc) {  // a long file comes by a job: its window, once read
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (document::frmEdit *opened : frame.documents())
      if (opened->Caption() == path) doc = opened;
  }
  QApplication::processEvents();
  const double opened = heldMB();
  std::printf("file %.1f MB; held after opening %.1f MB (%.2fx)\n", fileMB, opened, opened / fileMB);
  if (replacing) {
    replaceAll(frame, fileMB, opened);
    return 0;
  }
  const std::pair<const char *, QAction *> steps[] = {
      {"katakana", doc->mnuKatakana}, {"hiragana", doc->mnuHiragana}, {"narrow", doc->mnuNarrow},
      {"wide", doc->mnuWide},         {"upper", doc->mnuUcase},       {"lower", doc->mnuLcase},
      {"katakana", doc->mnuKatakana}, {"hiragana", doc->mnuHiragana}};
  for (const auto &[name, action] : steps) {
    resetPeak();
    action->trigger();
    QApplication::processEvents();
    report(name, fileMB, opened);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (koromi::bench::writeInputIfAsked(argc, argv)) return 0;
  bool replacing = false;
  qsizetype megabytes = 0;
  for (int i = 1; i < argc; ++i) {
    if (auto v = koromi::bench::optionValue(argv[i], "--memory="); !v.empty()) megabytes = std::atoll(v.data());
    replacing = replacing || std::string_view(argv[i]) == "--replace-all";
  }
  if (megabytes > 0) return measureMemory(argc, argv, megabytes, replacing);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
