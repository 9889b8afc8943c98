#pragma once
// Unit tables for the half-width and full-width conversions, derived once
// from the Unicode decompositions. No entry turns a unit that the file's code
// page holds into one it does not: such a unit keeps its form.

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
  // A full-width kana (hiragana or katakana, 0x3040-0x30FF) with the voiced
  // or the semi-voiced mark composed, indexed by kana - kKanaBlocks; 0 where
  // there is no such kana or the code page lacks it (ゔ, ヷ).
  static constexpr char16_t kKanaBlocks = 0x3040;
  std::array<char16_t, 0xC0> voiced;
  std::array<char16_t, 0xC0> semiVoiced;

  static const WidthTables &get();
};

inline constexpr char16_t kHalfwidthVoicedMark = 0xFF9E;
inline constexpr char16_t kHalfwidthSemiVoicedMark = 0xFF9F;
inline constexpr char16_t kCombiningVoicedMark = 0x3099;
inline constexpr char16_t kCombiningSemiVoicedMark = 0x309A;
inline constexpr char16_t kVoicedMark = 0x309B;
inline constexpr char16_t kSemiVoicedMark = 0x309C;

}  // namespace koromi::editing
