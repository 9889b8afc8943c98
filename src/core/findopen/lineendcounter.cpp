#include "core/findopen/lineendcounter.h"

namespace koromi::findopen {

template <typename Unit>
void LineEndCounter::count(const Unit *data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    const Unit unit = data[i];
    if (afterCr_) {
      afterCr_ = false;
      if (unit == Unit('\n')) {
        ++crLf_;
        continue;
      }
      ++loneCr_;
    }
    if (unit == Unit('\r')) afterCr_ = true;
    else if (unit == Unit('\n')) ++loneLf_;
  }
}

void LineEndCounter::feed(QByteArrayView bytes) { count(bytes.data(), bytes.size()); }

void LineEndCounter::feed(QStringView text) { count(text.utf16(), text.size()); }

document::LineBreak LineEndCounter::lineBreak() const {
  const qint64 withCr = crLf_ + loneCr_ + (afterCr_ ? 1 : 0);
  return loneLf_ > 0 && loneLf_ >= withCr ? document::LineBreak::Lf : document::LineBreak::CrLf;
}

}  // namespace koromi::findopen
