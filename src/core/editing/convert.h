#pragma once
// The whole-text string conversions of the Edit menu.
//
// Case follows ICU's case mapping for Japanese; kana and width follow the
// Japanese Windows conventions: half-width turns ガ into ｶﾞ and full-width
// Latin into ASCII, full-width does the reverse and composes a kana and the
// sound mark behind it (ｶﾞ, カ゛, か + U+3099) into one kana. Characters that
// a conversion does not concern (CR LF and other controls, kanji, lone
// surrogates) pass through unchanged, and so does a character that the
// file's code page holds where its converted form could not be saved (ヶ
// under hiragana, a final Σ under lower case). Every conversion is linear in
// the text.

#include <QString>
#include <QStringView>

namespace koromi::editing {

enum class Conversion { Lower, Upper, Hiragana, Katakana, Narrow, Wide };

QString toLowerText(QStringView text);
QString toUpperText(QStringView text);
QString toHiragana(QStringView text);  // katakana ァ-ヴ, ヽ, ヾ become hiragana
QString toKatakana(QStringView text);  // hiragana ぁ-ゖ, ゝ, ゞ become katakana
QString toNarrow(QStringView text);
QString toWide(QStringView text);

QString convertText(QStringView text, Conversion conversion);

}  // namespace koromi::editing
