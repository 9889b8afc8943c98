/*
 * Keeps a text in one string with an unused gap where the last edit ended, so that an edit close
 * by moves only the units between the two places. replace brings the gap to the edit, widens it if
 * needed and fills it from the front; mid reads around it, and whole closes it.
 */
#include "document/gaptext.h"

#include <algorithm>
#include <cstring>

namespace koromi {
namespace {

constexpr qsizetype MinimumGap = 4096;

}  // namespace

void GapText::assign(const QString &text) {
  buffer_ = text;
  gapStart_ = text.size();
  gapLength_ = 0;
}

QString GapText::mid(qsizetype pos, qsizetype length) const {
  const QChar *data = buffer_.constData();
  if (pos + length <= gapStart_) return QString(data + pos, length);
  if (pos >= gapStart_) return QString(data + pos + gapLength_, length);
  QString out(data + pos, gapStart_ - pos);
  out.append(data + gapStart_ + gapLength_, pos + length - gapStart_);
  return out;
}

void GapText::moveGapTo(qsizetype pos) const {
  if (pos == gapStart_) return;
  QChar *data = buffer_.data();
  if (gapLength_ > 0) {
    if (pos < gapStart_)
      std::memmove(data + pos + gapLength_, data + pos, (gapStart_ - pos) * sizeof(QChar));
    else
      std::memmove(data + gapStart_, data + gapStart_ + gapLength_, (pos - gapStart_) * sizeof(QChar));
  }
  gapStart_ = pos;
}

void GapText::widenGap(qsizetype atLeast) {
  // Growing by at least a 64th of the text keeps reallocations rare: 640,000 units give 10,000
  // more, while short texts get 4096.
  const qsizetype extra = std::max({atLeast - gapLength_, MinimumGap, size() / 64});
  const qsizetype tail = buffer_.size() - gapStart_ - gapLength_;
  buffer_.resize(buffer_.size() + extra);
  QChar *data = buffer_.data();
  std::memmove(data + buffer_.size() - tail, data + gapStart_ + gapLength_, tail * sizeof(QChar));
  gapLength_ += extra;
}

void GapText::replace(qsizetype pos, qsizetype removed, QStringView inserted) {
  moveGapTo(pos);
  // With the gap at 5 and 10 long, replacing 2 units by 3 makes it 12, then leaves it at 8 and 9
  // long.
  gapLength_ += removed;  // the removed units join the gap
  if (inserted.size() > gapLength_) widenGap(inserted.size());
  std::memcpy(buffer_.data() + gapStart_, inserted.data(), inserted.size() * sizeof(QChar));
  gapStart_ += inserted.size();
  gapLength_ -= inserted.size();
}

const QString &GapText::whole() const {
  if (gapLength_ > 0) {
    moveGapTo(buffer_.size() - gapLength_);
    buffer_.truncate(gapStart_);  // keeps the room for the next edits
    gapLength_ = 0;
  }
  return buffer_;
}

}  // namespace koromi
