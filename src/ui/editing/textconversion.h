#pragma once

namespace koromi {

// The six whole-text conversions of the "文字列一括変換(&S)" menu.
enum class TextConversion { Lower, Upper, Hiragana, Katakana, Narrow, Wide };

}  // namespace koromi
