#pragma once
// Finds a short byte string in a buffer. Sixteen or thirty-two positions
// are tested at once for two of the string's bytes, chosen to be rare in
// Japanese text of the bytes' form (in CP932 not the hiragana or
// punctuation lead bytes, in UTF-8 not the lead bytes of kana and kanji,
// nor lower-case ASCII), and only where both agree is the whole string
// compared.

#include <QByteArray>
#include <QByteArrayView>

namespace koromi::findopen {

class ByteFinder {
 public:
  enum class Text { Cp932, Utf8 };  // the form of the bytes searched
  explicit ByteFinder(QByteArray needle, Text text = Text::Cp932);

  // Offset of the first occurrence at or after from, or -1.
  qsizetype find(QByteArrayView haystack, qsizetype from) const;

  const QByteArray &needle() const { return needle_; }
  // The offsets of the two bytes tested first (for a needle of two or more).
  qsizetype firstTested() const { return first_; }
  qsizetype secondTested() const { return second_; }

 private:
  QByteArray needle_;
  qsizetype first_ = 0;   // offsets of the two bytes tested first
  qsizetype second_ = 0;
};

}  // namespace koromi::findopen
