#include "core/findopen/bytesforms.h"

#include "core/document/cp932.h"

#include <bitset>

namespace koromi::cp932forms {
namespace {

bool isEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

std::vector<Forms> buildTable() {
  std::vector<Forms> table(0x10000);
  auto add = [&](char16_t unit, QByteArray bytes) {
    Forms &forms = table[unit];
    if (forms.count < int(forms.bytes.size())) forms.bytes[forms.count++] = std::move(bytes);
  };
  QString decoded;
  for (int b = 0; b < 0x100; ++b) {
    const char byte = char(b);
    decoded.clear();
    cp932::decodeAppend(&byte, 1, decoded);
    if (decoded.size() == 1) add(decoded[0].unicode(), QByteArray(1, byte));
  }
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0x40; trail < 0x100; ++trail) {
      const char pair[2] = {char(lead), char(trail)};
      decoded.clear();
      cp932::decodeAppend(pair, 2, decoded);
      if (decoded.size() == 1 && !isEscapedByte(decoded[0].unicode()))
        add(decoded[0].unicode(), QByteArray(pair, 2));
    }
  }
  return table;
}

std::bitset<0x10000> buildPairs() {
  std::bitset<0x10000> pairs;
  QString decoded;
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const char pair[2] = {char(lead), char(trail)};
      decoded.clear();
      cp932::decodeAppend(pair, 2, decoded);
      pairs[size_t(lead << 8 | trail)] = decoded.size() == 1;
    }
  }
  return pairs;
}

}  // namespace

bool isPair(unsigned char lead, unsigned char trail) {
  static const std::bitset<0x10000> pairs = buildPairs();
  return pairs[size_t(lead << 8 | trail)];
}

const Forms &formsOf(char16_t unit) {
  static const std::vector<Forms> table = buildTable();
  return table[unit];
}

}  // namespace koromi::cp932forms
