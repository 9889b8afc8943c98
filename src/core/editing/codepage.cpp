#include "core/editing/codepage.h"

#include "core/document/cp932.h"

#include <QStringView>

#include <bitset>

namespace koromi::editing {
namespace {

std::bitset<0x10000> heldUnits() {
  std::bitset<0x10000> held;
  for (unsigned u = 0; u < held.size(); ++u) {
    const char16_t unit = char16_t(u);
    held[u] = cp932::encode(QStringView(&unit, 1)).unmappableCount == 0;
  }
  return held;
}

}  // namespace

bool codePageHolds(char16_t unit) {
  static const std::bitset<0x10000> held = heldUnits();
  return held[unit];
}

}  // namespace koromi::editing
