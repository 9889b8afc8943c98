#pragma once
// Unit tables for the half-width and full-width conversions, derived once
// from the Unicode decompositions.

#include <array>

namespace koromi::editing {

struct WidthTables {
  using Table = std::array<char16_t, 0x10000>;

  // Half-width form of a unit (itself when it has none) and, for a voiced
  // kana, the half-width sound mark that follows it (0 when none does).
  Table narrow;
  Table narrowMark;
  // Full-width form of a unit (itself when it has none).
  Table wide;
  // Full-width kana カ-ホ, ウ with the voiced (゛) or semi-voiced (゜) mark
  // composed, indexed by unit - 0x30A0; 0 where there is no such kana.
  std::array<char16_t, 0x60> voiced;
  std::array<char16_t, 0x60> semiVoiced;

  static const WidthTables &get();
};

inline constexpr char16_t kHalfwidthVoicedMark = 0xFF9E;
inline constexpr char16_t kHalfwidthSemiVoicedMark = 0xFF9F;

}  // namespace koromi::editing
