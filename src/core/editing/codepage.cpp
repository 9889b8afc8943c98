/*
 * Tells whether a form can write a UTF-16 unit by running its encoder once over all 65,536 units
 * and keeping one bit for each, so later questions are plain lookups.
 */
#include "core/editing/codepage.h"

#include "core/document/cp932.h"
#include "core/document/eucjp.h"
#include "core/document/iso2022jp.h"

#include <QStringView>

#include <bitset>

namespace koromi::editing {
namespace {

template <typename Encode>
std::bitset<0x10000> heldUnits(Encode encode) {
  std::bitset<0x10000> held;
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (unsigned u = 0; u < held.size(); ++u) {
    const char16_t unit = char16_t(u);
    // Each unit is encoded alone, so a surrogate is judged without its partner.
    held[u] = encode(QStringView(&unit, 1)).unmappableCount == 0;
  }
  return held;
}

}  // namespace

bool codePageHolds(char16_t unit) {
  static const std::bitset<0x10000> held = heldUnits([](QStringView s) { return cp932::encode(s); });
  return held[unit];
}

bool formHolds(document::TextForm form, char16_t unit) {
  using document::TextForm;
  switch (form) {
    case TextForm::Cp932:
    case TextForm::Binary: return codePageHolds(unit);
    case TextForm::EucJp: {
      // Built when this form is first asked about, and once even if threads race here.
      static const std::bitset<0x10000> held = heldUnits([](QStringView s) { return eucjp::encode(s); });
      return held[unit];
    }
    case TextForm::Iso2022Jp: {
      // kept bytes cannot be written in 7 bits, but a conversion leaves them alone
      static const std::bitset<0x10000> held = heldUnits([](QStringView s) { return iso2022jp::encode(s); });
      return held[unit];
    }
    default: return true;
  }
}

}  // namespace koromi::editing
