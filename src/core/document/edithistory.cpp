#include "core/document/edithistory.h"

namespace koromi::document {
namespace {

bool continuesTyping(const TextEdit &last, const TextEdit &next) {
  return last.typing && next.typing && next.removed.isEmpty() && last.removed.isEmpty() &&
         next.pos == last.pos + last.inserted.size() && !next.inserted.contains(u'\n');
}

}  // namespace

void EditHistory::record(TextEdit edit) {
  redo_.clear();
  if (!undo_.empty() && continuesTyping(undo_.back(), edit)) {
    undo_.back().inserted += edit.inserted;
    return;
  }
  undo_.push_back(std::move(edit));
}

const TextEdit &EditHistory::takeUndo() {
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back();
}

const TextEdit &EditHistory::takeRedo() {
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  undo_.back().typing = false;  // a redone step never grows
  return undo_.back();
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace koromi::document
