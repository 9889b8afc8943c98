#include "core/document/edithistory.h"

namespace koromi::document {
namespace {

// The next typing goes on right behind the last, inserting without removing.
bool continuesTyping(const EditStep &last, const EditStep &next, QStringView typed) {
  if (!last.typing || !next.typing || last.runs.size() != 1 || next.runs.size() != 1) return false;
  const TextRun &l = last.runs.front(), &n = next.runs.front();
  return l.added == 0 && n.added == 0 && n.pos == l.pos + l.removed &&
         !typed.contains(u'\n');
}

}  // namespace

qsizetype EditStep::memory() const {
  return qsizetype(sizeof(EditStep)) + other.capacity() * qsizetype(sizeof(QChar)) +
         qsizetype(runs.capacity() * sizeof(TextRun) + otherForms.capacity() * sizeof(cp932::AltForm));
}

void EditHistory::record(EditStep step, QStringView typed) {
  settle();
  forget(redo_);
  if (!undo_.empty() && continuesTyping(undo_.back(), step, typed)) {
    EditStep &last = undo_.back();
    last.runs.front().removed += step.runs.front().removed;
    last.state = freshState();  // a text the step did not lead to before
  } else {
    step.state = freshState();
    memory_ += step.memory();
    undo_.push_back(std::move(step));
  }
  keepToBudget();
}

EditStep &EditHistory::takeUndo() {
  settle();
  memory_ -= undo_.back().memory();
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  taken_ = &redo_.back();
  return redo_.back();
}

EditStep &EditHistory::takeRedo() {
  settle();
  memory_ -= redo_.back().memory();
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  undo_.back().typing = false;  // a redone step never grows
  taken_ = &undo_.back();
  return undo_.back();
}

// The step handed out has had its sides swapped: it counts as it is now.
void EditHistory::settle() {
  if (!taken_) return;
  memory_ += taken_->memory();
  taken_ = nullptr;
  keepToBudget();
}

void EditHistory::forget(std::deque<EditStep> &steps) {
  for (const EditStep &s : steps) memory_ -= s.memory();
  steps.clear();
}

void EditHistory::clear() {
  taken_ = nullptr;
  undo_.clear();
  redo_.clear();
  memory_ = 0;
  floor_ = freshState();
}

void EditHistory::setBudget(qsizetype bytes) {
  budget_ = bytes;
  keepToBudget();
}

// The oldest steps go first; the step nearest the text always stays, and
// what can be redone goes only with the next edit.
void EditHistory::keepToBudget() {
  while (memory_ > budget_ && undo_.size() > 1) {
    memory_ -= undo_.front().memory();
    floor_ = undo_.front().state;
    undo_.pop_front();
  }
}

}  // namespace koromi::document
