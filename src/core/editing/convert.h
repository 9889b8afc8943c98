#pragma once
// The whole-text string conversions of the Edit menu.
//
// Case follows ICU's case mapping for Japanese; kana and width follow the
// Japanese Windows conventions: half-width turns ガ into ｶﾞ and full-width
// Latin into ASCII, full-width does the reverse and composes a kana and the
// sound mark behind it (ｶﾞ, カ゛, か + U+3099) into one kana. Characters that
// a conversion does not concern (CR LF and other controls, kanji, lone
// surrogates) pass through unchanged, and so does a character that the
// document's form holds where its converted form could not be saved in it
// (in CP932: ヴ and ヶ under hiragana, a final Σ and Å under lower case; in
// UTF-8 they become ゔ, ゖ, ς and å). Every conversion is linear in the text.

#include "core/document/textform.h"

#include <QString>
#include <QStringView>

namespace koromi::editing {

enum class Conversion { Lower, Upper, Hiragana, Katakana, Narrow, Wide };

using document::TextForm;

QString toLowerText(QStringView text, TextForm form = TextForm::Cp932);
QString toUpperText(QStringView text, TextForm form = TextForm::Cp932);
// katakana ァ-ヶ, ヽ, ヾ become hiragana
QString toHiragana(QStringView text, TextForm form = TextForm::Cp932);
// hiragana ぁ-ゖ, ゝ, ゞ become katakana
QString toKatakana(QStringView text, TextForm form = TextForm::Cp932);
QString toNarrow(QStringView text);
QString toWide(QStringView text);

QString convertText(QStringView text, Conversion conversion, TextForm form = TextForm::Cp932);

}  // namespace koromi::editing
