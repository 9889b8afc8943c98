#include "ui/document/firstinvalidbyte.h"

#include "core/document/textbuffer.h"
#include "core/document/textform.h"

#include <algorithm>
#include <utility>

namespace koromi::document {
namespace {

// The first unreadable byte in [from, from + length) of the text, looked
// for a piece at a time: neither a copy of the whole range nor closing the
// gap, which would move the text behind the caret at every keystroke.
qsizetype firstInvalidIn(const GapText &text, qsizetype from, qsizetype length) {
  constexpr qsizetype Piece = 64 * 1024;
  for (qsizetype done = 0; done < length; done += Piece) {
    const qsizetype at = firstInvalidUnit(text.mid(from + done, std::min(Piece, length - done)));
    if (at >= 0) return from + done + at;
  }
  return -1;
}

}  // namespace

bool FirstInvalidByte::edited(const TextBuffer &buffer, qsizetype pos, qsizetype removed,
                              qsizetype added) {
  const bool had = found();
  if (expected_) {
    pos_ = *std::exchange(expected_, std::nullopt);
    return had != found();
  }
  if (had && pos > pos_) return false;  // behind it: it stays the first
  if (had && pos_ < pos + removed) {
    // It went: the next one stands at or behind the edit.
    pos_ = firstInvalidIn(buffer.text(), pos, buffer.size() - pos);
    return !found();
  }
  if (had) pos_ += added - removed;
  // What the edit brought in (a file read, a paste, an undo) may hold one.
  if (const qsizetype in = firstInvalidIn(buffer.text(), pos, added); in >= 0) pos_ = in;
  return had != found();
}

FirstInvalidByte::Place FirstInvalidByte::place(const TextBuffer &buffer) const {
  const ParagraphIndex &paragraphs = buffer.paragraphs();
  const qsizetype paragraph = paragraphs.find(pos_);
  const qsizetype start = paragraphs.start(paragraph);
  const GapText &text = buffer.text();
  Place where{paragraph + 1, 1};
  for (qsizetype i = start; i < pos_; ++i)
    if (!(i > start && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())) ++where.column;
  return where;
}

}  // namespace koromi::document
