#include "core/printing/linebreaker.h"

#include <algorithm>

namespace koromi::printing {

LineBreak LineBreaker::next(qsizetype pos, const Fits &fits) {
  const qsizetype lf = lineFeedFrom(pos);
  const bool crlf = lf > pos && lf < text_.size() && text_[lf - 1] == u'\r';
  const qsizetype end = crlf ? lf - 1 : lf;  // in front of the line break
  const qsizetype limit = end - pos;
  const qsizetype tooWide = limit == 0 ? 1 : firstTooWide(pos, limit, fits);
  if (tooWide <= limit) {
    guess_ = tooWide;
    return widthBreak(pos, tooWide);
  }
  const qsizetype lineEnd = lf < text_.size() ? lf + 1 - end : 0;
  return {limit, limit + lineEnd};
}

qsizetype LineBreaker::lineFeedFrom(qsizetype pos) {
  if (lf_ < pos) {
    lf_ = text_.indexOf(u'\n', pos);
    if (lf_ < 0) lf_ = text_.size();
  }
  return lf_;
}

// The shortest prefix of at most limit characters that does not fit, or
// limit + 1 when all of them fit. Only prefixes known to fit (fitting; the
// empty one always does) and known not to (tooWide) narrow the search, so the
// answer's shorter neighbour has been measured and fits.
qsizetype LineBreaker::firstTooWide(qsizetype pos, qsizetype limit, const Fits &fits) {
  const auto fitsPrefix = [&](qsizetype length) { return fits(text_.sliced(pos, length)); };
  qsizetype fitting = 0;
  qsizetype tooWide = limit + 1;
  const qsizetype guess = std::clamp<qsizetype>(guess_, 1, limit);
  if (fitsPrefix(guess)) {
    fitting = guess;
    for (qsizetype step = 1; fitting < limit; step *= 2) {
      const qsizetype probe = std::min(fitting + step, limit);
      if (!fitsPrefix(probe)) {
        tooWide = probe;
        break;
      }
      fitting = probe;
    }
  } else {
    tooWide = guess;
    for (qsizetype step = 1; tooWide > 1; step *= 2) {
      const qsizetype probe = std::max<qsizetype>(tooWide - step, 1);
      if (fitsPrefix(probe)) {
        fitting = probe;
        break;
      }
      tooWide = probe;
    }
  }
  while (tooWide - fitting > 1) {
    const qsizetype middle = fitting + (tooWide - fitting) / 2;
    (fitsPrefix(middle) ? fitting : tooWide) = middle;
  }
  return tooWide;
}

LineBreak LineBreaker::widthBreak(qsizetype pos, qsizetype tooWide) const {
  qsizetype length = tooWide - 1;
  if (length > 0 && splitsPair(pos + length)) --length;
  // A character too wide on its own gets a line of its own.
  if (length == 0) length = splitsPair(pos + 1) ? 2 : 1;
  return {length, length};
}

bool LineBreaker::splitsPair(qsizetype at) const {
  return at > 0 && at < text_.size() && text_[at - 1].isHighSurrogate() &&
         text_[at].isLowSurrogate();
}

}  // namespace koromi::printing
