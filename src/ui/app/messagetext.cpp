/*
 * Rewrites a message's text in two passes. Sentence marks are widened first, so that the
 * line-break pass finds ？ and ！ among the Japanese characters and can join them to the word
 * before. ICU's positions index the QString directly, since both count UTF-16 units.
 */
#include "ui/app/messagetext.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace koromi::app {
namespace {

constexpr char16_t kWordJoiner = u'\u2060';

bool isJapanese(QChar c) {
  const QChar::Script script = c.script();
  return script == QChar::Script_Hiragana || script == QChar::Script_Katakana ||
         script == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
         (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
}

// Where ICU's phrase-based Japanese line breaker allows a break.
std::vector<bool> breakOpportunities(const QString &text) {
  // One entry for each boundary, both ends included: a text of 2 units has boundaries 0, 1 and 2.
  std::vector<bool> allowed(size_t(text.size()) + 1, false);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaker(
      icu::BreakIterator::createLineInstance(icu::Locale("ja@lw=phrase"), status));
  if (U_FAILURE(status)) {
    allowed.assign(allowed.size(), true);  // Qt's own breaking then
    return allowed;
  }
  const icu::UnicodeString units(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
  breaker->setText(units);
  for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next())
    allowed[size_t(at)] = true;
  return allowed;
}

}  // namespace

QString withJapaneseLineBreaks(const QString &text) {
  const std::vector<bool> allowed = breakOpportunities(text);
  QString out;
  out.reserve(text.size() + text.size() / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A joiner must not split a surrogate pair or part a mark from its base, and spaces keep their
    // own breaks. With no break allowed inside, the 4 characters of ファイル get 3 joiners.
    if (i > 0 && !allowed[size_t(i)] && !c.isLowSurrogate() && !c.isMark() && !c.isSpace() &&
        !text.at(i - 1).isSpace() && (isJapanese(c) || isJapanese(text.at(i - 1))))
      out += QChar(kWordJoiner);
    out += c;
  }
  return out;
}

QString withFullWidthSentenceMarks(const QString &text) {
  QString out = text;
  // Reads what it has already written: in "か?!" the new ？ counts as Japanese, so the ! widens too.
  for (qsizetype i = 1; i < out.size(); ++i) {
    if (!isJapanese(out.at(i - 1)) || out.at(i - 1).unicode() == u'「') continue;
    if (out.at(i) == u'?') out[i] = u'？';
    else if (out.at(i) == u'!') out[i] = u'！';
  }
  return out;
}

QString messageBoxText(const QString &text) { return withJapaneseLineBreaks(withFullWidthSentenceMarks(text)); }

}  // namespace koromi::app
