#pragma once
// Where each printed line of a text ends. A line ends at whichever comes
// first: the first line break (an LF, or a CR LF), which is consumed and not
// printed, or before the first character whose prefix no longer fits the
// width. A CR not followed by an LF is a character like any other. Breaks fall between
// any two characters, except that a surrogate pair stays whole, and a line
// always takes at least one character, so the text is used up in the end.
//
// The break is found by measuring a few candidate prefixes (doubling steps
// from the previous line's length, then halving), not every prefix: widths
// grow with the prefix, so the first prefix that does not fit is the one
// whose shorter neighbour fits. The LF search is done once per LF, so
// a whole text costs time linear in its length.

#include <QStringView>

#include <functional>

namespace koromi::printing {

struct LineBreak {
  qsizetype length = 0;    // characters printed
  qsizetype consumed = 0;  // characters taken from the text, the line break included
};

class LineBreaker {
 public:
  // Whether a candidate line, measured as one text, fits the width.
  using Fits = std::function<bool(QStringView line)>;

  explicit LineBreaker(QStringView text) : text_(text) {}

  // The line that starts at pos (pos < text size).
  LineBreak next(qsizetype pos, const Fits &fits);

 private:
  qsizetype lineFeedFrom(qsizetype pos);
  qsizetype firstTooWide(qsizetype pos, qsizetype limit, const Fits &fits);
  LineBreak widthBreak(qsizetype pos, qsizetype tooWide) const;
  bool splitsPair(qsizetype at) const;  // a break before `at` would split a pair

  QStringView text_;
  qsizetype lf_ = -1;  // next LF at or after the last position asked, or the text size
  qsizetype guess_ = 1;  // the first prefix too wide on the last line cut by width
};

}  // namespace koromi::printing
