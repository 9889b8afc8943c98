#include "ui/document/firstinvalidbyte.h"

#include "core/document/textbuffer.h"
#include "core/document/textform.h"

namespace koromi::document {

bool FirstInvalidByte::find(const TextBuffer &buffer) {
  const bool had = found();
  pos_ = firstInvalidUnit(buffer.whole());
  return had != found();
}

bool FirstInvalidByte::edited(const TextBuffer &buffer, qsizetype pos, qsizetype removed,
                              qsizetype added) {
  const bool had = found();
  if (had && pos > pos_) return false;  // behind it: it stays the first
  if (had && pos <= pos_ && pos_ < pos + removed) {
    // It went: the next one stands at or behind the edit.
    const qsizetype next = firstInvalidUnit(QStringView(buffer.whole()).sliced(pos));
    pos_ = next < 0 ? -1 : pos + next;
    return !found();
  }
  if (had) pos_ += added - removed;
  // What the edit brought in, pasted or given back by an undo, may hold one.
  if (const qsizetype in = firstInvalidUnit(buffer.text().mid(pos, added)); in >= 0) pos_ = pos + in;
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
