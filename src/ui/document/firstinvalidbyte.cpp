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
  if (!found() || pos > pos_) return false;
  if (pos + removed <= pos_) {
    pos_ += added - removed;
    return false;
  }
  const qsizetype next = firstInvalidUnit(QStringView(buffer.whole()).sliced(pos));
  pos_ = next < 0 ? -1 : pos + next;
  return !found();
}

FirstInvalidByte::Place FirstInvalidByte::place(const TextBuffer &buffer) const {
  const ParagraphIndex &paragraphs = buffer.paragraphs();
  const qsizetype paragraph = paragraphs.find(pos_);
  const GapText &text = buffer.text();
  Place where{paragraph + 1, 1};
  const qsizetype start = paragraphs.start(paragraph);
  for (qsizetype i = start; i < pos_; ++i)
    if (!(i > start && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())) ++where.column;
  return where;
}

}  // namespace koromi::document
