#include "core/document/gaptext.h"

#include <algorithm>
#include <cstring>

namespace koromi::document {
namespace {

constexpr qsizetype MinimumGap = 4096;
// An edit this near the gap moves too little to be worth moving it ahead.
constexpr qsizetype NearGap = qsizetype(1) << 16;

// How far a gap grows when the side moved to widen it is `moved` units long:
// by a 64th of that at least, so that however long the typing, each unit
// typed moves no more than 64 units on average.
qsizetype growthFor(qsizetype wanted, qsizetype moved) {
  return std::max({wanted, MinimumGap, moved / 64});
}

// The room a string keeps in front of its start, which a prepend takes
// without moving what follows.
qsizetype roomInFront(QString &s) { return s.data_ptr().freeSpaceAtBegin(); }

}  // namespace

QString GapText::withRoom(qsizetype units) {
  const qsizetype room = growthFor(0, units);
  QString s;
  s.reserve(room + units + room);
  // Erasing from the front moves the string's start behind the erased part
  // and leaves that part as room before it.
  s.resize(room + 1);
  s.remove(0, room);
  s.truncate(0);
  return s;
}

void GapText::assign(const QString &text) {
  buffer_ = text;
  gapStart_ = text.size();
  gapLength_ = 0;
}

void GapText::appendTo(QString &out, qsizetype pos, qsizetype length) const {
  const QChar *data = buffer_.constData();
  const qsizetype before = std::clamp<qsizetype>(gapStart_ - pos, 0, length);
  out.append(data + pos, before);
  out.append(data + pos + before + gapLength_, length - before);
}

QString GapText::mid(qsizetype pos, qsizetype length) const {
  QString out;
  out.reserve(length);
  appendTo(out, pos, length);
  return out;
}

void GapText::moveGapTo(qsizetype pos) const {
  if (pos != gapStart_ && gapLength_ > 0) {
    QChar *data = buffer_.data();
    if (pos < gapStart_)
      std::memmove(data + pos + gapLength_, data + pos, (gapStart_ - pos) * sizeof(QChar));
    else
      std::memmove(data + gapStart_, data + gapStart_ + gapLength_, (pos - gapStart_) * sizeof(QChar));
  }
  gapStart_ = pos;
}

void GapText::moveGapToward(qsizetype pos, qsizetype units) const {
  if (gapLength_ == 0) return moveGapTo(pos);  // moves nothing
  moveGapTo(pos < gapStart_ ? std::max(pos, gapStart_ - units) : std::min(pos, gapStart_ + units));
}

// Widens the gap by moving the shorter side: the part in front into the
// room before the string's start where there is enough, else the part behind
// towards the end (the string grows there when it must).
void GapText::widenGap(qsizetype atLeast) const {
  const qsizetype head = gapStart_, tail = tailLength(), wanted = atLeast - gapLength_;
  if (const qsizetype extra = growthFor(wanted, head); head < tail && roomInFront(buffer_) >= extra) {
    buffer_.prepend(QString(extra, Qt::Uninitialized));  // takes the room, moves nothing
    QChar *data = buffer_.data();
    std::memmove(data, data + extra, head * sizeof(QChar));
    gapLength_ += extra;
    return;
  }
  const qsizetype extra = growthFor(wanted, tail);
  buffer_.resize(buffer_.size() + extra);
  QChar *data = buffer_.data();
  std::memmove(data + buffer_.size() - tail, data + gapStart_ + gapLength_, tail * sizeof(QChar));
  gapLength_ += extra;
}

// The gap, standing at an end of the text, takes up to `wanted` units of the
// spare room the string keeps beyond that end: nothing moves. False where
// the room is too small to be worth it.
bool GapText::openGapAtEnd(qsizetype wanted) const {
  const bool front = gapStart_ == 0;
  const qsizetype room = front ? roomInFront(buffer_) : buffer_.data_ptr().freeSpaceAtEnd();
  const qsizetype extra = std::min(room, wanted);
  if (extra < MinimumGap) return false;
  if (front) buffer_.prepend(QString(extra, Qt::Uninitialized));  // takes the room
  else buffer_.resize(buffer_.size() + extra);                     // within the capacity
  gapLength_ += extra;
  return true;
}

bool GapText::prepareEditAt(qsizetype pos, qsizetype units) const {
  pos = std::clamp<qsizetype>(pos, 0, size());
  // A narrow gap is widened by the next edit, which moves the shorter side.
  const bool wide = gapLength_ >= MinimumGap / 2 || std::min(pos, size() - pos) <= NearGap;
  if (wide && std::abs(pos - gapStart_) <= NearGap) return true;
  if (!buffer_.isDetached()) return true;
  if (wide) {
    moveGapToward(pos, units);
    return false;
  }
  // Widened at an end, where the string keeps room, and brought back from there.
  const bool roomInFront = buffer_.data_ptr().freeSpaceAtBegin() >= MinimumGap;
  const bool roomBehind = buffer_.data_ptr().freeSpaceAtEnd() >= MinimumGap;
  if (!roomInFront && !roomBehind) return true;
  const qsizetype end = roomInFront && (gapStart_ <= tailLength() || !roomBehind) ? 0 : size();
  if (gapLength_ == 0) gapStart_ = end;  // an empty gap stands anywhere
  if (gapStart_ != end) {
    moveGapToward(end, units);
    return false;
  }
  return !openGapAtEnd(growthFor(0, std::abs(pos - end)));
}

void GapText::replace(qsizetype pos, qsizetype removed, QStringView inserted) {
  if (!buffer_.isDetached()) return rebuild(pos, removed, inserted);
  moveGapTo(pos);
  gapLength_ += removed;  // the removed units join the gap
  if (inserted.size() > gapLength_) widenGap(inserted.size());
  if (!inserted.isEmpty())  // a deletion inserts nothing, and its view may hold no pointer
    std::memcpy(buffer_.data() + gapStart_, inserted.data(), inserted.size() * sizeof(QChar));
  gapStart_ += inserted.size();
  gapLength_ -= inserted.size();
}

void GapText::own() {
  if (!buffer_.isDetached()) rebuild(0, 0, {});
}

// Someone still holds the text: the edited text is built anew in one pass
// instead of copying the old one first.
void GapText::rebuild(qsizetype pos, qsizetype removed, QStringView inserted) {
  const qsizetype length = size() - removed + inserted.size();
  QString edited;
  edited.reserve(length + MinimumGap);
  appendTo(edited, 0, pos);
  edited.append(inserted);
  appendTo(edited, pos + removed, size() - pos - removed);
  buffer_ = std::move(edited);
  gapStart_ = length;
  gapLength_ = 0;
}

const QString &GapText::whole() const {
  if (gapLength_ == 0) return buffer_;
  if (gapStart_ < tailLength()) {
    moveGapTo(0);
    buffer_.remove(0, gapLength_);  // the gap becomes room in front of the text
  } else {
    moveGapTo(buffer_.size() - gapLength_);
    buffer_.truncate(gapStart_);  // keeps the room for the next edits
  }
  gapStart_ = gapLength_ = 0;
  return buffer_;
}

}  // namespace koromi::document
