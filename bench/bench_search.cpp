// Find and Replace All on a 20 MB and a 100 MB Japanese document (10 M and
// 50 M UTF-16 units) and on its half-width form, beside Qt's own substring
// search on the same text.
// bench_search_peers.sh runs sed and perl on the same document.
//
//   bench_search [benchmark flags]
//   bench_search --write-input=PATH [--input-units=N]   writes the document as UTF-8
#include <benchmark/benchmark.h>

#include "bench_document.h"
#include "core/editing/convert.h"
#include "core/search/compare.h"
#include "core/search/replace.h"

namespace {

using namespace koromi;
using koromi::bench::document;

// The document with every kana, Latin letter and digit in its half-width
// form: voiced kana become a kana and a sound mark.
const QString &halfwidthDocument(qsizetype units) {
  static std::map<qsizetype, QString> documents;
  QString &text = documents[units];
  if (text.isEmpty()) text = editing::toNarrow(document(units));
  return text;
}

// From the top to the marker 1000 units before the end. The second search
// text starts with の, one of the commonest units of the text, so the scan
// stops at many candidates.
void findToEnd(benchmark::State &state, QStringView search, qsizetype offsetInMarker,
               search::CompareMode mode) {
  const QString &text = document(state.range(0));
  const qsizetype expected = text.size() - 1000 + offsetInMarker + 1;
  for (auto _ : state) {
    const qsizetype found = search::FindNext(text, 0, 0, search, true, mode).position;
    if (found != expected) state.SkipWithError("marker not found where it is");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

// The same searches on the half-width document, whose marker is narrowed too.
void findHalfwidthMarker(benchmark::State &state, QStringView search, qsizetype offsetInMarker) {
  const QString &text = halfwidthDocument(state.range(0));
  const qsizetype expected = text.lastIndexOf(editing::toNarrow(bench::kMarker)) + offsetInMarker + 1;
  for (auto _ : state) {
    const qsizetype found = search::FindNext(text, 0, 0, search, true, search::TextCompare).position;
    if (found != expected) state.SkipWithError("marker not found where it is");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_FindNext_Binary(benchmark::State &state) {
  findToEnd(state, u"ＫＯＲＯＭＩの終点マーカー", 0, search::BinaryCompare);
}
void BM_FindNext_Text(benchmark::State &state) {
  findToEnd(state, u"koromiノ終点まーかー", 0, search::TextCompare);
}
void BM_FindNext_Binary_CommonFirstUnit(benchmark::State &state) {
  findToEnd(state, u"の終点マーカー", 6, search::BinaryCompare);
}
void BM_FindNext_Text_CommonFirstUnit(benchmark::State &state) {
  findToEnd(state, u"ノ終点まーかー", 6, search::TextCompare);
}

void BM_FindNext_Text_Halfwidth(benchmark::State &state) {
  findHalfwidthMarker(state, u"koromiノ終点まーかー", 0);
}
void BM_FindNext_Text_Halfwidth_CommonFirstUnit(benchmark::State &state) {
  findHalfwidthMarker(state, u"ノ終点まーかー", 6);
}

// Qt's substring search, exact and ignoring (Latin) case only.
void qtIndexOf(benchmark::State &state, QStringView search, Qt::CaseSensitivity cs) {
  const QString &text = document(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(QStringView(text).indexOf(search, 0, cs));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
void BM_Peer_QtIndexOf_CaseSensitive(benchmark::State &state) {
  qtIndexOf(state, u"ＫＯＲＯＭＩの終点マーカー", Qt::CaseSensitive);
}
void BM_Peer_QtIndexOf_CaseInsensitive(benchmark::State &state) {
  qtIndexOf(state, u"ｋｏｒｏｍｉの終点マーカー", Qt::CaseInsensitive);
}

// e occurs about 1.1 million times in the 100 MB document.
void replaceAllIn(benchmark::State &state, const QString &text, QStringView search,
                  QStringView replacement, search::CompareMode mode) {
  qsizetype replacements = 0;
  for (auto _ : state) {
    const search::ReplaceAllResult result = search::ReplaceAll(text, 0, 0, search, replacement, true, mode);
    replacements = result.replacements;
    benchmark::DoNotOptimize(result.inserted.data());
  }
  state.counters["replacements"] = double(replacements);
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void replaceAll(benchmark::State &state, QStringView search, QStringView replacement,
                search::CompareMode mode) {
  replaceAllIn(state, document(state.range(0)), search, replacement, mode);
}

void BM_ReplaceAll_Binary_e(benchmark::State &state) { replaceAll(state, u"e", u"E", search::BinaryCompare); }
void BM_ReplaceAll_Text_e(benchmark::State &state) { replaceAll(state, u"e", u"E", search::TextCompare); }
void BM_ReplaceAll_Binary_Package(benchmark::State &state) {
  replaceAll(state, u"パッケージ", u"パッケージ群", search::BinaryCompare);
}
void BM_ReplaceAll_Text_Package(benchmark::State &state) {
  replaceAll(state, u"ぱっけーじ", u"パッケージ群", search::TextCompare);
}

// ﾌｧｲﾙ holds no sound mark; ﾊﾟｯｹｰｼﾞ holds two.
void BM_ReplaceAll_Text_Halfwidth_File(benchmark::State &state) {
  replaceAllIn(state, halfwidthDocument(state.range(0)), u"ふぁいる", u"ファイル", search::TextCompare);
}
void BM_ReplaceAll_Text_Halfwidth_Package(benchmark::State &state) {
  replaceAllIn(state, halfwidthDocument(state.range(0)), u"ぱっけーじ", u"パッケージ群", search::TextCompare);
}

// The whole result applied as a new text, as a caller without minimal edits does.
void BM_ReplaceAll_Binary_e_Applied(benchmark::State &state) {
  const QString &text = document(state.range(0));
  for (auto _ : state) {
    const QString result = search::ReplaceAll(text, 0, 0, u"e", u"E", true, search::BinaryCompare).appliedTo(text);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

#define SIZES ->Arg(koromi::bench::k20MB)->Arg(koromi::bench::k100MB)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FindNext_Binary) SIZES;
BENCHMARK(BM_FindNext_Text) SIZES;
BENCHMARK(BM_FindNext_Binary_CommonFirstUnit) SIZES;
BENCHMARK(BM_FindNext_Text_CommonFirstUnit) SIZES;
BENCHMARK(BM_FindNext_Text_Halfwidth) SIZES;
BENCHMARK(BM_FindNext_Text_Halfwidth_CommonFirstUnit) SIZES;
BENCHMARK(BM_Peer_QtIndexOf_CaseSensitive) SIZES;
BENCHMARK(BM_Peer_QtIndexOf_CaseInsensitive) SIZES;
BENCHMARK(BM_ReplaceAll_Binary_e) SIZES;
BENCHMARK(BM_ReplaceAll_Text_e) SIZES;
BENCHMARK(BM_ReplaceAll_Binary_Package) SIZES;
BENCHMARK(BM_ReplaceAll_Text_Package) SIZES;
BENCHMARK(BM_ReplaceAll_Text_Halfwidth_File) SIZES;
BENCHMARK(BM_ReplaceAll_Text_Halfwidth_Package) SIZES;
BENCHMARK(BM_ReplaceAll_Binary_e_Applied) SIZES;

}  // namespace

int main(int argc, char **argv) {
  if (koromi::bench::writeInputIfAsked(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
