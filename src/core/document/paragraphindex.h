#pragma once
// Where each paragraph of a text starts. A paragraph ends behind every LF
// (so a CR LF and a lone LF both break the line; a lone CR does not). Edits
// shift the starts behind them lazily: consecutive edits in one place cost
// nothing per paragraph, only a jump to another place settles the shift in
// between.

#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace koromi::document {

class ParagraphIndex {
 public:
  ParagraphIndex() { rebuild({}); }
  // The starts a reader found: 0, then one behind every LF, ascending.
  explicit ParagraphIndex(std::vector<qsizetype> starts) : starts_(std::move(starts)) {}

  void rebuild(QStringView text) { rebuild(text, {}); }
  // The same a piece of `piece` units at a time, asking `proceed(done)`
  // after each whether to go on; false when it stopped (the index then
  // holds the first paragraph only).
  bool rebuild(QStringView text, const std::function<bool(qsizetype done)> &proceed,
               qsizetype piece = qsizetype(4) << 20);
  // The units [pos, pos + removed) of the text became `inserted`.
  void update(qsizetype pos, qsizetype removed, QStringView inserted);

  qsizetype count() const { return qsizetype(starts_.size()); }
  qsizetype start(qsizetype k) const {
    return starts_[size_t(k)] + (k >= shiftFrom_ ? shift_ : 0);
  }
  // The paragraph that holds text position `pos`.
  qsizetype find(qsizetype pos) const { return startsUpTo(pos) - 1; }

 private:
  qsizetype startsUpTo(qsizetype pos) const;  // how many starts are <= pos
  void settleShiftAt(qsizetype k);

  std::vector<qsizetype> starts_;
  qsizetype shiftFrom_ = 0;  // starts from this index on lack `shift_`
  qsizetype shift_ = 0;
};

}  // namespace koromi::document
