// Decoding and encoding throughput on realistic Japanese CP932 text: the
// corpus prose repeated to 20 MB and 100 MB, beside glibc's iconv(3) and Qt's
// Shift_JIS decoder on the same bytes.
//
//   bench_decode [benchmark flags]
//   bench_decode --write-input=PATH [--input-mb=N]   writes the N MB input and exits
//
// The corpus is KOROMI_CORPUS, or ../shared/corpus beside the source tree.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "core/document/cp932.h"

namespace {

// Sizes here count binary mebibytes: an argument of 20 asks for at least 20,971,520 bytes.
constexpr qsizetype kMiB = 1024 * 1024;

// The fallback starts from this source file's folder as compiled in; a relative __FILE__ is
// resolved against the working directory at run time.
QString corpusDir() {
  if (const char *dir = std::getenv("KOROMI_CORPUS")) return QString::fromLocal8Bit(dir);
  return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../shared/corpus"));
}

// The bytes stay undecoded, joined in list order. An unreadable file ends the process, so no
// benchmark runs on partial prose.
QByteArray corpusProse() {
  QByteArray prose;
  for (const char *name : {"debian-reference.ja.cp932-crlf.txt", "maint-guide.ja.cp932-lf.txt",
                           "debian-faq.ja.cp932-crlf.txt"}) {
    QFile file(QDir(corpusDir()).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "bench_decode: cannot read %s (set KOROMI_CORPUS)\n",
                   qPrintable(file.fileName()));
      std::exit(1);
    }
    prose += file.readAll();
  }
  return prose;
}

// The prose repeated whole until it reaches mebibytes MiB.
const QByteArray &input(qsizetype mebibytes) {
  // References into a std::map survive later insertions, so a benchmark may hold its input while
  // another size is built. An empty entry means not built yet.
  static std::map<qsizetype, QByteArray> inputs;
  QByteArray &bytes = inputs[mebibytes];
  if (bytes.isEmpty()) {
    const QByteArray prose = corpusProse();
    // Whole copies are appended, so the result may pass the target by less than one copy, which
    // this reserve covers. With a 3 MiB prose, a request for 20 gives seven copies, 21 MiB.
    bytes.reserve(mebibytes * kMiB + prose.size());
    while (bytes.size() < mebibytes * kMiB) bytes += prose;
  }
  return bytes;
}

void BM_Cp932Decode(benchmark::State &state) {
  const QByteArray &bytes = input(state.range(0));
  for (auto _ : state) {
    // A new string each round puts its allocation in the measured time.
    QString text;
    koromi::cp932::decodeAppend(bytes.data(), bytes.size(), text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Differs from BM_Cp932Decode just in passing a forms vector, so the gap between the two is the
// cost of filling it.
void BM_Cp932DecodeWithAltForms(benchmark::State &state) {
  const QByteArray &bytes = input(state.range(0));
  for (auto _ : state) {
    QString text;
    std::vector<koromi::cp932::AltForm> forms;
    koromi::cp932::decodeAppend(bytes.data(), bytes.size(), text, &forms);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_GlibcIconvDecode(benchmark::State &state) {
  const QByteArray &bytes = input(state.range(0));
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  // Two output bytes per input byte is always enough: a one-byte character becomes one UTF-16 unit
  // (1 in, 2 out), and so does a two-byte one (2 in, 2 out). Allocated once, outside the timing.
  QByteArray out(2 * bytes.size(), '\0');
  for (auto _ : state) {
    // Null buffers put the descriptor back in its initial state before each round.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv advances both pointers and lowers both counts, so all four are set afresh every round.
    char *src = const_cast<char *>(bytes.data());
    char *dst = out.data();
    size_t srcLeft = bytes.size(), dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_QtShiftJisDecode(benchmark::State &state) {
  const QByteArray &bytes = input(state.range(0));
  for (auto _ : state) {
    QStringDecoder decoder("Shift_JIS");
    // The call returns a lazy proxy; converting it to QString does the decoding, so auto here
    // would leave nothing to time.
    QString text = decoder(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Cp932Encode(benchmark::State &state) {
  // Decoded once before the loop, so just the encoding is timed.
  const QString text = koromi::cp932::decode(input(state.range(0)));
  for (auto _ : state) {
    koromi::cp932::EncodeResult written = koromi::cp932::encode(text);
    benchmark::DoNotOptimize(written.bytes.data());
  }
  // Counts the CP932 bytes, not the UTF-16 ones, to keep the rate comparable with the decoders.
  state.SetBytesProcessed(state.iterations() * input(state.range(0)).size());
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Cp932Decode)->Apply(sizes);
BENCHMARK(BM_Cp932DecodeWithAltForms)->Apply(sizes);
BENCHMARK(BM_GlibcIconvDecode)->Apply(sizes);
BENCHMARK(BM_QtShiftJisDecode)->Apply(sizes);
BENCHMARK(BM_Cp932Encode)->Apply(sizes);

// The result is the tail of arg, so for an argv string it is still null-terminated, as atoll and
// %s need. "--input-mb=20" gives "20"; a mismatch and an empty value both give an empty view,
// leaving the caller's default.
std::string_view optionValue(std::string_view arg, std::string_view option) {
  return arg.substr(0, option.size()) == option ? arg.substr(option.size()) : std::string_view{};
}

// Handles --write-input; false when the benchmarks are to run.
bool writeInputIfAsked(int argc, char **argv) {
  std::string_view path;
  qsizetype mebibytes = 100;
  for (int i = 1; i < argc; ++i) {
    if (auto v = optionValue(argv[i], "--write-input="); !v.empty()) path = v;
    if (auto v = optionValue(argv[i], "--input-mb="); !v.empty()) mebibytes = std::atoll(v.data());
  }
  if (path.empty()) return false;
  QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
  const QByteArray &bytes = input(mebibytes);
  // Comparing the count also catches a short write.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "bench_decode: cannot write %s\n", path.data());
    std::exit(1);
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  // Runs before the library parses the arguments, so writing the input starts no benchmark.
  if (writeInputIfAsked(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
