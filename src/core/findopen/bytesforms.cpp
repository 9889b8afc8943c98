#include "core/findopen/bytesforms.h"

#include "core/document/cp932.h"

#include <array>
#include <utility>
#include <vector>

namespace koromi::cp932forms {
namespace {

bool isEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// What the codec makes of each byte alone (0 where not one unit), and of the
// pairs in the ranges where CP932 holds characters twice (NEC-selected IBM
// extensions, NEC row 13, IBM extensions): every other character has one
// pair, the one that encoding writes.
struct Known {
  std::array<char16_t, 256> single{};
  std::vector<std::pair<char16_t, quint16>> twice;
};

char16_t decodedUnit(const char *bytes, qsizetype size, QString &decoded) {
  decoded.clear();
  cp932::decodeAppend(bytes, size, decoded);
  return decoded.size() == 1 ? decoded[0].unicode() : 0;
}

Known learnKnown() {
  Known known;
  QString decoded;
  for (int b = 0; b < 0x100; ++b) {
    const char byte = char(b);
    known.single[size_t(b)] = decodedUnit(&byte, 1, decoded);
  }
  for (const auto &[first, last] : {std::pair{0x8790, 0x879C}, std::pair{0xED40, 0xEEFC}, std::pair{0xFA40, 0xFC4B}}) {
    for (int code = first; code <= last; ++code) {
      const char pair[2] = {char(code >> 8), char(code & 0xFF)};
      if (const char16_t unit = decodedUnit(pair, 2, decoded); unit != 0 && !isEscapedByte(unit))
        known.twice.emplace_back(unit, quint16(code));
    }
  }
  return known;
}

QByteArray pairBytes(quint16 code) {
  const char pair[2] = {char(code >> 8), char(code & 0xFF)};
  return QByteArray(pair, 2);
}

}  // namespace

bool isPair(unsigned char lead, unsigned char trail) {
  const char pair[2] = {char(lead), char(trail)};
  QString decoded;
  return decodedUnit(pair, 2, decoded) != 0;
}

Forms formsOf(char16_t unit) {
  static const Known known = learnKnown();
  Forms forms;
  auto add = [&](QByteArray bytes) {
    if (forms.count < int(forms.bytes.size())) forms.bytes[forms.count++] = std::move(bytes);
  };
  for (int b = 0; b < 0x100; ++b)
    if (known.single[size_t(b)] == unit) add(QByteArray(1, char(b)));
  const quint16 code = cp932::codeOf(unit);
  QString decoded;
  if (code > 0xFF && decodedUnit(pairBytes(code).constData(), 2, decoded) == unit) add(pairBytes(code));
  for (const auto &[twice, other] : known.twice)
    if (twice == unit && other != code) add(pairBytes(other));
  return forms;
}

}  // namespace koromi::cp932forms
