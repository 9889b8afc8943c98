#pragma once
// A message's text as a message box shows it: Japanese wraps between
// phrases only (never inside ファイル, never before 。 or ？), and a question
// or exclamation mark that ends a Japanese sentence is full-width.

#include <QString>

namespace koromi::app {

// Qt's line breaker may break between any two kana or kanji; the text it
// gets carries a word joiner (U+2060) wherever the phrase-aware breaker of
// ICU allows no break, so Qt breaks only where a Japanese reader expects.
QString withJapaneseLineBreaks(const QString &text);

// "開きますか?" -> "開きますか？"; a "?" that is not after kana or kanji (a
// file name's, the 「?」 written in place of a character) stays as it is.
QString withFullWidthSentenceMarks(const QString &text);

// Both, as the message box shows the text.
QString messageBoxText(const QString &text);

}  // namespace koromi::app
