/*
 * Tallies CR LF, lone CR and lone LF in one pass, holding each CR back until the next unit shows
 * its kind.
 */
#include "core/findopen/lineendcounter.h"

namespace koromi::findopen {

template <typename Unit>
void LineEndCounter::count(const Unit *data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    const Unit unit = data[i];
    if (afterCr_) {
      afterCr_ = false;
      if (unit == Unit('\n')) {
        ++counts_.crLf;
        continue;
      }
      // No `continue` here: the current unit still needs sorting, so CR CR LF gives one lone CR
      // and one CR LF.
      ++counts_.loneCr;
    }
    if (unit == Unit('\r')) afterCr_ = true;
    else if (unit == Unit('\n')) ++counts_.loneLf;
  }
}

void LineEndCounter::feed(QByteArrayView bytes) { count(bytes.data(), bytes.size()); }

void LineEndCounter::feed(QStringView text) { count(text.utf16(), text.size()); }

document::LineBreak LineEndCounter::lineBreak() const {
  // A copy, so feeding can go on afterwards with the held CR still undecided.
  document::LineEndCounts counts = counts_;
  if (afterCr_) ++counts.loneCr;  // a CR at the very end
  return document::lineBreakOf(counts);
}

}  // namespace koromi::findopen
