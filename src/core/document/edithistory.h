#pragma once
// Undo and redo of a text box: each step replaced `removed` at `pos` by
// `inserted`. Consecutive typing is one step.

#include "core/document/cp932.h"

#include <QString>

#include <vector>

namespace koromi::document {

struct TextEdit {
  qsizetype pos = 0;
  QString removed;
  QString inserted;
  qsizetype anchorBefore = 0, caretBefore = 0;  // the selection it replaced
  bool typing = false;
  // The remembered file forms within `removed` and `inserted`, counted from
  // `pos`: undo brings back the first, redo the second.
  std::vector<cp932::AltForm> removedForms, insertedForms;
};

class EditHistory {
 public:
  void record(TextEdit edit);  // drops what could be redone
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The step to revert (or to make again); it moves to the other stack.
  const TextEdit &takeUndo();
  const TextEdit &takeRedo();
  // The step that takeUndo() or takeRedo() would give, left where it is.
  const TextEdit &nextUndo() const { return undo_.back(); }
  const TextEdit &nextRedo() const { return redo_.back(); }
  void clear();

 private:
  std::vector<TextEdit> undo_, redo_;
};

}  // namespace koromi::document
