#pragma once
// Undo and redo of a text box. A step is the list of runs one edit changed,
// made and reverted together. It keeps only the side of each run that is not
// in the text at the time (what the edit removed while the edit stands, what
// it inserted once undone), so a step costs what the edit changed, never a
// copy of the whole text. Consecutive typing is one step. The history keeps
// to a memory budget: the oldest steps go first, the newest always stays.

#include "core/document/cp932.h"
#include "core/document/textrun.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

namespace koromi::document {

struct EditStep {
  // What swapping the sides does, run by run: `removed` units of the text as
  // it stands give way to the next `added` units of `other`. Ascending and
  // apart, positions in the text as it stands.
  std::vector<TextRun> runs;
  QString other;              // the other sides of the runs, one behind the other
  // The remembered file forms within `other`, counted from its start.
  std::vector<cp932::AltForm> otherForms;
  qsizetype anchorBefore = 0, caretBefore = 0;  // the selection the edit replaced
  bool typing = false;
  std::uint64_t state = 0;  // names the text the step leads to

  qsizetype memory() const;  // in bytes, roughly
};

class EditHistory {
 public:
  // Drops what could be redone; a typing step may join the one before it
  // unless what it typed (`typed`) breaks the line.
  void record(EditStep step, QStringView typed = {});
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The step to revert (or to make again); it moves to the other stack, and
  // the caller swaps its sides with the text's, then calls settle().
  EditStep &takeUndo();
  EditStep &takeRedo();
  void settle();
  // The step that takeUndo() or takeRedo() would give, left where it is.
  const EditStep &nextUndo() const { return undo_.back(); }
  const EditStep &nextRedo() const { return redo_.back(); }
  void clear();

  // A number that names the text as it stands: an undo and a redo give it
  // back, and a number once given is never given to another text.
  std::uint64_t position() const { return undo_.empty() ? floor_ : undo_.back().state; }
  void setBudget(qsizetype bytes);
  qsizetype memory() const { return memory_; }

 private:
  void keepToBudget();
  std::uint64_t freshState() { return ++lastState_; }
  void forget(std::deque<EditStep> &steps);

  std::deque<EditStep> undo_, redo_;
  qsizetype budget_ = qsizetype(256) << 20;
  qsizetype memory_ = 0;
  const EditStep *taken_ = nullptr;  // the step take*() handed out, not yet counted
  std::uint64_t lastState_ = 0;
  std::uint64_t floor_ = 0;  // the text with no step left to undo
};

}  // namespace koromi::document
