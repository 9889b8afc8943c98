#include "core/document/paragraphindex.h"

namespace koromi::document {
namespace {

// Calls out(offset + i + 1) behind every LF at i.
template <typename Out>
void collectStarts(QStringView text, qsizetype offset, Out out) {
  const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
  for (qsizetype i = 0; i < text.size(); ++i)
    if (p[i] == u'\n') out(offset + i + 1);
}

}  // namespace

void ParagraphIndex::rebuild(QStringView text) {
  starts_.clear();
  starts_.push_back(0);
  collectStarts(text, 0, [this](qsizetype s) { starts_.push_back(s); });
  starts_.shrink_to_fit();
  shiftFrom_ = 0;
  shift_ = 0;
}

qsizetype ParagraphIndex::startsUpTo(qsizetype pos) const {
  qsizetype lo = 0, hi = count();  // start(lo - 1) <= pos < start(hi)
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo) / 2;
    if (start(mid) <= pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void ParagraphIndex::settleShiftAt(qsizetype k) {
  if (shift_ != 0) {
    for (qsizetype i = shiftFrom_; i < k; ++i) starts_[size_t(i)] += shift_;
    for (qsizetype i = k; i < shiftFrom_; ++i) starts_[size_t(i)] -= shift_;
  }
  shiftFrom_ = k;
}

void ParagraphIndex::update(qsizetype pos, qsizetype removed, QStringView inserted) {
  // Starts inside the replaced part (behind a removed LF) go; those of the
  // inserted LFs come in their place.
  const qsizetype first = startsUpTo(pos);
  const qsizetype last = startsUpTo(pos + removed);
  settleShiftAt(first);
  std::vector<qsizetype> fresh;
  collectStarts(inserted, pos, [&fresh](qsizetype s) { fresh.push_back(s); });
  const auto at = starts_.begin() + first;
  if (last - first == qsizetype(fresh.size())) {
    std::copy(fresh.begin(), fresh.end(), at);
  } else {
    starts_.erase(at, starts_.begin() + last);
    starts_.insert(starts_.begin() + first, fresh.begin(), fresh.end());
  }
  shiftFrom_ = first + qsizetype(fresh.size());
  shift_ += inserted.size() - removed;
}

}  // namespace koromi::document
