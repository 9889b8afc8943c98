#pragma once
// The text of a document, CR LF line breaks and all, with where its
// paragraphs start, its undo history, and the characters the file held in
// the other of their two CP932 forms. Every edit goes through here, so all of
// these stay in step with the text, and each edit says what it changed.

#include "core/document/cp932.h"
#include "core/document/edithistory.h"
#include "core/document/gaptext.h"
#include "core/document/paragraphindex.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace koromi::document {

// [pos, pos + removed) of the text became [pos, pos + added).
struct TextChange {
  qsizetype pos = 0, removed = 0, added = 0;
  qsizetype paragraphsGained = 0;  // fewer paragraphs than before when negative
};

struct Selection {
  qsizetype anchor = 0, caret = 0;
};

class TextBuffer {
 public:
  // A freshly read text: no undo history, and `altForms` (sorted by
  // position) remembered for the next save.
  void load(const QString &text, std::vector<cp932::AltForm> altForms = {});

  const GapText &text() const { return text_; }
  const ParagraphIndex &paragraphs() const { return paragraphs_; }
  qsizetype size() const { return text_.size(); }
  // Closes the gap behind the last edit; valid until the next edit.
  const QString &whole() const { return text_.whole(); }
  // The remembered forms that still stand where they were read.
  const std::vector<cp932::AltForm> &altForms() const { return altForms_; }

  // Replaces [from, to) (0 <= from <= to <= size()) as one undo step, or as
  // more of the typing step before it. `before` is the selection that
  // undoing gives back.
  TextChange replace(qsizetype from, qsizetype to, const QString &text, Selection before,
                     bool typing = false);
  // Makes the whole text `text` as one undo step, replacing only the part
  // that differs (never cutting a CR LF in two); the remembered forms of the
  // characters it leaves as they were stay. Nothing when nothing differs.
  std::optional<TextChange> assign(const QString &text, Selection before);

  struct Step {
    TextChange change;
    Selection selection;  // to show after the step
  };
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  Step undo();  // only when canUndo(); the selection from before the edit
  Step redo();  // only when canRedo(); the caret behind the text it puts back
  // The range the next undo() or redo() replaces, before it does, for a
  // view that looks at what it showed there (paragraphsGained unknown: 0).
  TextChange nextUndo() const;
  TextChange nextRedo() const;
  void clearHistory();

  // Where the text stands in its undo history: two moments with the same
  // position hold the same text. Every edit gets a position never given
  // before, and undo and redo go back to the positions they left, so a text
  // saved, edited and undone back is at its saved position again.
  quint64 undoPosition() const { return undoMarks_.empty() ? baseMark_ : undoMarks_.back(); }

 private:
  // After an edit was recorded at [from, to) with `text`: its position.
  void markEdit(qsizetype from, qsizetype to, qsizetype added, bool typing);

  TextChange apply(qsizetype pos, qsizetype removed, QStringView inserted,
                   std::span<const cp932::AltForm> insertedForms);
  std::vector<cp932::AltForm> formsIn(qsizetype from, qsizetype to) const;

  GapText text_;
  ParagraphIndex paragraphs_;
  EditHistory history_;
  std::vector<cp932::AltForm> altForms_;  // sorted by position
  // undoPosition() of each step on the undo and redo stacks, and of the
  // text with no step to undo.
  std::vector<quint64> undoMarks_, redoMarks_;
  quint64 baseMark_ = 0, lastMark_ = 0;
};

}  // namespace koromi::document
