#pragma once
// The text of a document, CR LF line breaks and all, with where its
// paragraphs start, its undo history, and the characters the file held in
// the other of their two CP932 forms. Every edit goes through here, so all of
// these stay in step with the text, and each edit says what it changed.

#include "core/document/textrun.h"
#include "core/document/cp932.h"
#include "core/document/edithistory.h"
#include "core/document/gaptext.h"
#include "core/document/paragraphindex.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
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
  // position) remembered for the next save. `paragraphs`, where given, is
  // the index of `text` found already (by the reader, on its worker).
  void load(const QString &text, std::vector<cp932::AltForm> altForms = {},
            std::optional<ParagraphIndex> paragraphs = {});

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
  // Replaces each run (ascending and apart, positions in the text as it
  // stands) by its part of `inserted`, where the runs' added texts stand one
  // behind the other, as one undo step that keeps only the runs. The change
  // spans the first run to the last; nothing when there are no runs.
  std::optional<TextChange> replaceRuns(std::vector<TextRun> runs, QString inserted,
                                        Selection before);
  // Makes the text what `map` makes of it, as one undo step that keeps only
  // the runs that changed; the remembered forms of the characters it leaves
  // as they were stay. `map` sees a few whole lines at a time (a line ends
  // behind its LF), so it must keep every line break and treat each line on
  // its own, as the conversions do; no whole copy of the text is made.
  std::optional<TextChange> transform(const std::function<QString(QStringView)> &map,
                                      Selection before);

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
  void clearHistory() { history_.clear(); }
  // Names the text as it stands in the history: an undo and a redo give the
  // number back, and a number is never given to another text, even once the
  // history has dropped its oldest steps. An unmodified document is one whose
  // number is the one it had when saved.
  std::uint64_t undoPosition() const { return history_.position(); }
  // What the undo history holds, in bytes, and what it may hold: 256 MiB,
  // or twice the text's own size where that is more.
  qsizetype historyMemory() const { return history_.memory(); }
  qsizetype historyBudget() const;

 private:
  std::vector<cp932::AltForm> formsIn(qsizetype from, qsizetype to) const;
  void record(EditStep step, QStringView typed = {});
  TextChange swapSides(EditStep &step);
  qsizetype pieceEnd(qsizetype from) const;

  GapText text_;
  ParagraphIndex paragraphs_;
  EditHistory history_;
  std::vector<cp932::AltForm> altForms_;  // sorted by position
};

}  // namespace koromi::document
