// Writes src/core/document/cp932_tables.inc from glibc's CP932 converter.
//
//   g++ -std=c++20 -O2 -o /tmp/gen_cp932_tables tools/gen_cp932_tables.cpp
//   /tmp/gen_cp932_tables > src/core/document/cp932_tables.inc
//
// Every single byte and every lead/trail pair is put to iconv(3); what it
// reads as one character goes into the decoding table. Bytes 0x80, 0xA0 and
// 0xFD-0xFF stay invalid even where a converter assigns them. For each
// character held under two codes the standard form is the one encoding picks;
// the generator stops if glibc's choice and the Windows order (JIS rows, then
// NEC row 13, then IBM FA-FC, then NEC-selected IBM ED-EE) ever disagree.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kTrailFirst = 0x40, kTrailLast = 0xFC;
constexpr int kTrailCount = kTrailLast - kTrailFirst + 1;

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "gen_cp932_tables: %s\n", why.c_str());
  std::exit(1);
}

class Converter {
 public:
  Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) fail(std::string("iconv_open ") + from);
  }
  ~Converter() { iconv_close(cd_); }

  // The whole input converted, or nothing when iconv rejects any of it.
  std::optional<std::vector<uint8_t>> convert(const std::vector<uint8_t> &in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(16);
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

Converter &decoder() {
  static Converter c("UTF-16LE", "CP932");
  return c;
}
Converter &encoder() {
  static Converter c("CP932", "UTF-16LE");
  return c;
}

// The one BMP character that the bytes read as, if they read as exactly one.
std::optional<char16_t> decodeOne(std::vector<uint8_t> bytes) {
  auto out = decoder().convert(bytes);
  if (!out || out->size() != 2) return std::nullopt;
  const char16_t c = static_cast<char16_t>((*out)[0] | ((*out)[1] << 8));
  if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
  return c;
}

std::optional<uint16_t> encodeOne(char16_t c) {
  auto out = encoder().convert({static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
  if (!out || out->empty() || out->size() > 2) return std::nullopt;
  return out->size() == 1 ? (*out)[0] : static_cast<uint16_t>(((*out)[0] << 8) | (*out)[1]);
}

bool neverValid(int byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

// Lower ranks win when one character has two codes.
int windowsRank(uint16_t code) {
  const int lead = code >> 8;
  if (lead == 0x87) return 1;
  if (lead >= 0xFA) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

std::string hex(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}

}  // namespace

int main() {
  std::array<char16_t, 128> singleHigh{};  // bytes 0x80-0xFF read alone
  for (int b = 0x00; b <= 0xFF; ++b) {
    auto c = decodeOne({static_cast<uint8_t>(b)});
    if (b < 0x80) {
      if (c != b) fail("byte " + hex(b, 2) + " is not itself");
    } else if (c && !neverValid(b)) {
      singleHigh[b - 0x80] = *c;
    }
  }

  std::array<int, 256> leadRow;
  leadRow.fill(-1);
  std::vector<std::array<char16_t, kTrailCount>> rows;
  std::map<char16_t, std::vector<uint16_t>> codesOf;
  int pairCount = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (singleHigh[lead - 0x80] || neverValid(lead)) continue;
    std::array<char16_t, kTrailCount> row{};
    bool any = false;
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      auto c = decodeOne({static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)});
      if (!c) continue;
      if (trail < kTrailFirst || trail > kTrailLast || trail == 0x7F)
        fail("unexpected trail byte in " + hex(lead << 8 | trail, 4));
      row[trail - kTrailFirst] = *c;
      codesOf[*c].push_back(static_cast<uint16_t>(lead << 8 | trail));
      any = true;
      ++pairCount;
    }
    if (!any) continue;
    leadRow[lead] = static_cast<int>(rows.size());
    rows.push_back(row);
  }
  for (int b = 0xA1; b <= 0xDF; ++b) codesOf[singleHigh[b - 0x80]].push_back(b);

  std::vector<uint16_t> nonStandard;
  for (const auto &[c, codes] : codesOf) {
    auto chosen = encodeOne(c);
    if (codes.size() == 1) {
      if (chosen != codes[0]) fail("no round trip for U+" + hex(c, 4));
      continue;
    }
    const uint16_t windows = *std::min_element(
        codes.begin(), codes.end(),
        [](uint16_t a, uint16_t b) { return windowsRank(a) < windowsRank(b); });
    if (std::count_if(codes.begin(), codes.end(),
                      [&](uint16_t code) { return windowsRank(code) == windowsRank(windows); }) != 1)
      fail("no single preferred code for U+" + hex(c, 4));
    if (chosen != windows) fail("glibc and Windows choose differently for U+" + hex(c, 4));
    for (uint16_t code : codes)
      if (code != windows) nonStandard.push_back(code);
  }
  std::sort(nonStandard.begin(), nonStandard.end());
  std::fprintf(stderr, "%d double-byte codes, %zu leads, %zu non-standard forms\n", pairCount,
               rows.size(), nonStandard.size());

  std::printf("// Generated by tools/gen_cp932_tables.cpp from glibc's CP932 converter.\n");
  std::printf("// Do not edit; run the generator again.\n\n");
  std::printf("constexpr int kTrailFirst = 0x%02X;\nconstexpr int kTrailCount = %d;\n", kTrailFirst,
              kTrailCount);
  std::printf("constexpr int kLeadCount = %zu;\n\n", rows.size());
  std::printf("// Row of the double-byte table for each lead byte, -1 for other bytes.\n");
  std::printf("constexpr int8_t kLeadRow[256] = {");
  for (int b = 0; b < 256; ++b) std::printf("%s%d,", b % 16 ? " " : "\n    ", leadRow[b]);
  std::printf("\n};\n\n// Characters of the single bytes 0x80-0xFF, 0 where a byte is none.\n");
  std::printf("constexpr char16_t kSingleHigh[128] = {");
  for (int i = 0; i < 128; ++i) std::printf("%s%s,", i % 8 ? " " : "\n    ", hex(singleHigh[i], 4).c_str());
  std::printf("\n};\n\n// Characters of each lead byte's trail bytes 0x40-0xFC, 0 where unassigned.\n");
  std::printf("constexpr char16_t kDoubleByte[kLeadCount][kTrailCount] = {\n");
  for (size_t r = 0; r < rows.size(); ++r) {
    int lead = 0;
    while (leadRow[lead] != static_cast<int>(r)) ++lead;
    std::printf("    {  // lead 0x%02X", lead);
    for (int i = 0; i < kTrailCount; ++i)
      std::printf("%s%s,", i % 8 ? " " : "\n        ", hex(rows[r][i], 4).c_str());
    std::printf("\n    },\n");
  }
  std::printf("};\n\n// Codes of characters that CP932 holds twice, in the form encoding does not pick.\n");
  std::printf("constexpr uint16_t kNonStandardForms[%zu] = {", nonStandard.size());
  for (size_t i = 0; i < nonStandard.size(); ++i)
    std::printf("%s%s,", i % 8 ? " " : "\n    ", hex(nonStandard[i], 4).c_str());
  std::printf("\n};\n");
}
