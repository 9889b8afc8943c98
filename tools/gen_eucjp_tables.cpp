// Writes src/core/document/eucjp_tables.inc from glibc's EUC-JP-MS and
// ISO-2022-JP converters.
//
//   g++ -std=c++20 -O2 -o /tmp/gen_eucjp_tables tools/gen_eucjp_tables.cpp
//   /tmp/gen_eucjp_tables > src/core/document/eucjp_tables.inc
//
// EUC-JP-MS reads JIS X 0208 with the NEC and IBM rows, half-width katakana
// after 8E and JIS X 0212 with the IBM extensions after 8F: every such
// sequence is put to iconv(3), and what it reads as one BMP character goes
// into the tables. A character held under two codes is written in the code
// that iconv's encoder picks; the other codes are listed so that a file that
// used them writes back byte for byte. The C1 bytes that the converter
// passes through alone stay invalid. ISO-2022-JP's JIS X 0208 set is read
// the same way, after ESC $ B.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 94;

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "gen_eucjp_tables: %s\n", why.c_str());
  std::exit(1);
}

class Converter {
 public:
  Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) fail(std::string("iconv_open ") + from);
  }
  ~Converter() { iconv_close(cd_); }

  std::optional<std::vector<uint8_t>> convert(const std::vector<uint8_t> &in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(32);
    char *src = reinterpret_cast<char *>(const_cast<uint8_t *>(in.data()));
    char *dst = reinterpret_cast<char *>(out.data());
    size_t srcLeft = in.size(), dstLeft = out.size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

std::optional<char16_t> decodeOne(Converter &decoder, const std::vector<uint8_t> &bytes) {
  auto out = decoder.convert(bytes);
  if (!out || out->size() != 2) return std::nullopt;
  const char16_t c = static_cast<char16_t>((*out)[0] | ((*out)[1] << 8));
  if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
  return c;
}

uint32_t codeOf(const std::vector<uint8_t> &bytes) {
  uint32_t code = 0;
  for (uint8_t b : bytes) code = code << 8 | b;
  return code;
}

std::string hex(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}

void printTable(const char *name, const char *what, const std::vector<char16_t> &table) {
  std::printf("// %s\nconstexpr char16_t %s[%zu] = {", what, name, table.size());
  for (size_t i = 0; i < table.size(); ++i) std::printf("%s%s,", i % 8 ? " " : "\n    ", hex(table[i], 4).c_str());
  std::printf("\n};\n\n");
}

}  // namespace

int main() {
  Converter eucDecoder("UTF-16LE", "EUC-JP-MS");
  Converter eucEncoder("EUC-JP-MS", "UTF-16LE");
  Converter isoDecoder("UTF-16LE", "ISO-2022-JP");

  for (int b = 0; b < 0x100; ++b) {
    const auto c = decodeOne(eucDecoder, {uint8_t(b)});
    // The converter passes C1 bytes through as U+0080-U+009F; they stay
    // invalid here, like every other lone byte above 0x7F.
    const bool passedThrough = b >= 0x80 && b <= 0x9F && c == b;
    if (b < 0x80 ? c != b : c.has_value() && !passedThrough) fail("single byte " + hex(b, 2));
  }
  std::vector<char16_t> jis0208(kCells * kCells), jis0212(kCells * kCells), kana(0xDF - 0xA1 + 1), iso0208(kCells * kCells);
  std::map<char16_t, std::vector<uint32_t>> codesOf;
  for (int row = 0; row < kCells; ++row) {
    for (int cell = 0; cell < kCells; ++cell) {
      const uint8_t r = uint8_t(0xA1 + row), c = uint8_t(0xA1 + cell);
      if (auto u = decodeOne(eucDecoder, {r, c})) {
        jis0208[row * kCells + cell] = *u;
        codesOf[*u].push_back(codeOf({r, c}));
      }
      if (auto u = decodeOne(eucDecoder, {0x8F, r, c})) {
        jis0212[row * kCells + cell] = *u;
        codesOf[*u].push_back(codeOf({0x8F, r, c}));
      }
      if (auto u = decodeOne(isoDecoder, {0x1B, '$', 'B', uint8_t(r - 0x80), uint8_t(c - 0x80), 0x1B, '(', 'B'}))
        iso0208[row * kCells + cell] = *u;
    }
  }
  for (int b = 0xA1; b <= 0xDF; ++b) {
    auto u = decodeOne(eucDecoder, {0x8E, uint8_t(b)});
    if (!u) fail("kana " + hex(b, 2));
    kana[b - 0xA1] = *u;
    codesOf[*u].push_back(codeOf({0x8E, uint8_t(b)}));
  }
  std::vector<uint32_t> nonStandard;
  for (const auto &[u, codes] : codesOf) {
    auto out = eucEncoder.convert({uint8_t(u & 0xFF), uint8_t(u >> 8)});
    if (!out) fail("no encoding for U+" + hex(u, 4));
    const uint32_t chosen = codeOf(*out);
    bool found = false;
    for (uint32_t code : codes) {
      if (code == chosen) found = true;
      else nonStandard.push_back(code);
    }
    if (!found) fail("encoder picks a code decoding never gives for U+" + hex(u, 4));
  }
  std::sort(nonStandard.begin(), nonStandard.end());
  std::fprintf(stderr, "%zu characters, %zu non-standard forms\n", codesOf.size(), nonStandard.size());

  std::printf("// Generated by tools/gen_eucjp_tables.cpp from glibc's EUC-JP-MS and ISO-2022-JP converters.\n");
  std::printf("// Do not edit; run the generator again.\n\n");
  std::printf("constexpr int kCells = %d;\n\n", kCells);
  printTable("kEucDoubleByte", "EUC-JP bytes A1-FE A1-FE, row by row; 0 where unassigned.", jis0208);
  printTable("kEucSupplement", "EUC-JP bytes 8F A1-FE A1-FE (JIS X 0212 and the IBM rows).", jis0212);
  printTable("kEucKana", "EUC-JP bytes 8E A1-DF.", kana);
  printTable("kIsoDoubleByte", "ISO-2022-JP bytes 21-7E 21-7E after ESC $ B.", iso0208);
  std::printf("// EUC-JP codes of characters held twice, in the form encoding does not pick.\n");
  std::printf("constexpr uint32_t kEucNonStandardForms[%zu] = {", nonStandard.size());
  for (size_t i = 0; i < nonStandard.size(); ++i)
    std::printf("%s%s,", i % 6 ? " " : "\n    ", hex(nonStandard[i], 6).c_str());
  std::printf("\n};\n");
}
