#pragma once
// Where each paragraph of a text starts. A paragraph ends behind every LF
// (so a CR LF and a lone LF both break the line; a lone CR does not). Edits
// shift the starts behind them lazily: consecutive edits in one place cost
// nothing per paragraph, only a jump to another place settles the shift in
// between.

#include <QStringView>

#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace koromi::document {

class ParagraphIndex {
 public:
  // Grown without setting the new starts, so that a reader that writes
  // them itself, piece by piece, touches each page of them only once.
  template <typename T>
  struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UnsetAllocator<U>;
    };
    template <typename U>
    void construct(U *p) noexcept {
      ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args) {
      ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
  };
  using Starts = std::vector<qsizetype, UnsetAllocator<qsizetype>>;

  ParagraphIndex() { rebuild({}); }
  // The starts a reader found: 0, then one behind every LF, ascending.
  explicit ParagraphIndex(Starts starts) : starts_(std::move(starts)) {}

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

  Starts starts_;
  qsizetype shiftFrom_ = 0;  // starts from this index on lack `shift_`
  qsizetype shift_ = 0;
};

}  // namespace koromi::document
