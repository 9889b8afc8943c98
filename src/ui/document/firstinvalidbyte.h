#pragma once
// Where the first byte that a document's form could not read stands in its
// text, kept in step with the edits (the load of a file being the first) at
// the cost of each edit's own size: only an edit that replaces that byte
// looks through the text again, and only from the edit on, since nothing in
// front of it was unreadable.

#include <QtGlobal>

#include <optional>

namespace koromi::document {

class TextBuffer;

class FirstInvalidByte {
 public:
  // [pos, pos + removed) of the text became [pos, pos + added); true when
  // whether there is one changed.
  bool edited(const TextBuffer &buffer, qsizetype pos, qsizetype removed, qsizetype added);
  // The reader of the text about to be loaded has found where its first
  // unreadable byte stands (-1: nowhere): the load's edit takes that instead
  // of looking through the text. Nothing known: the load looks.
  void expectLoad(std::optional<qsizetype> firstInvalid) { expected_ = firstInvalid; }

  bool found() const { return pos_ >= 0; }

  // Line and column from 1, as the view shows them: the column counts
  // characters, a surrogate pair as one.
  struct Place {
    qsizetype line = 0, column = 0;
  };
  Place place(const TextBuffer &buffer) const;  // only when found()

 private:
  qsizetype pos_ = -1;
  std::optional<qsizetype> expected_;
};

}  // namespace koromi::document
