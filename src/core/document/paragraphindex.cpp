#include "core/document/paragraphindex.h"

#include <algorithm>

namespace koromi::document {
namespace {

// Calls out(offset + i + 1) behind every LF at i.
template <typename Out>
void collectStarts(QStringView text, qsizetype offset, Out out) {
  for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) out(offset + i + 1);
}

// Written so that the compiler counts many units at once.
qsizetype countLineFeeds(QStringView text) {
  const char16_t *p = text.utf16();
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) count += p[i] == u'\n';
  return count;
}

}  // namespace

bool ParagraphIndex::rebuild(QStringView text, const std::function<bool(qsizetype done)> &proceed,
                             qsizetype piece) {
  starts_.clear();
  shiftFrom_ = 0;
  shift_ = 0;
  // counted first: the index is made at its size, without the copies of growing
  Starts starts;
  starts.reserve(size_t(countLineFeeds(text)) + 1);
  starts.push_back(0);
  for (qsizetype at = 0; at < text.size(); at += piece) {
    const QStringView part = text.sliced(at, std::min(piece, text.size() - at));
    collectStarts(part, at, [&starts](qsizetype s) { starts.push_back(s); });
    if (proceed && !proceed(at + part.size())) {
      starts_.assign(1, 0);
      return false;
    }
  }
  starts_ = std::move(starts);
  return true;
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
