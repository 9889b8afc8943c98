#pragma once
// `txtEdit`: the multi-line text box of a document window, as the commands
// see it. `Text` has CR LF line breaks; `SelStart` and `SelLength` count
// UTF-16 units of that text (a CR LF counts two). The view behind it can be
// replaced without touching the commands.

#include "core/document/textrun.h"
#include "core/document/cp932.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <vector>

namespace koromi::document {

class DocumentView;
class TextBuffer;
struct DocumentText;

class TextBox : public QWidget {
  Q_OBJECT
 public:
  // Shows and edits `buffer`, the document's text, which outlives the box.
  explicit TextBox(TextBuffer &buffer, QWidget *parent = nullptr);

  // The whole text. Assigning it is one edit and one undo step, and only the
  // part that differs is replaced: the characters it leaves keep their
  // remembered file forms.
  QString Text() const;
  void setText(const QString &text);
  // The whole text without a copy, for reading it at once: valid until the
  // next edit.
  QStringView textView() const;
  bool isEmpty() const;
  // Replaces the units [from, to) of `Text` as one edit and one undo step.
  void replaceRange(qsizetype from, qsizetype to, const QString &text);
  // Replaces runs of `Text` (ascending, positions in it as it stands) by
  // their parts of `inserted`, one behind the other, as one edit and one
  // undo step that keeps only the runs.
  void replaceRuns(std::vector<TextRun> runs, QString inserted);
  // Makes `Text` what `map` makes of it, a few whole lines at a time, as one
  // edit and one undo step that keeps only what changed.
  void transformText(const std::function<QString(QStringView)> &map);

  // Fills the box with a freshly read file: no undo history, and the file's
  // non-standard double-byte forms are remembered for the next save.
  // Shows a freshly read document, taking its paragraph index.
  void load(DocumentText &document);
  // The remembered forms that still stand where they were read, in `Text`
  // positions; edits, undo and redo keep them in step with the text.
  const std::vector<cp932::AltForm> &altForms() const;

  qsizetype SelStart() const;
  void setSelStart(qsizetype start);  // empties the selection, caret there
  qsizetype SelLength() const;
  void setSelLength(qsizetype length);  // extends from SelStart
  QString SelText() const;
  void setSelText(const QString &text);  // replaces the selection, caret behind

  QString Tag;  // the modified mark, as the window shows its document's state

  bool Locked() const;
  void setLocked(bool locked);

  // The line break that Enter and Paste insert: CR LF, or LF in an LF file.
  QString lineBreak() const;
  void setLineBreak(const QString &lineBreak);

  QFont Font() const;  // the face actually used
  void setFont(const QFont &font);
  QColor ForeColor() const;
  void setForeColor(const QColor &color);
  QColor BackColor() const;
  void setBackColor(const QColor &color);

  void SetFocus();

  // Undo and redo of the user's edits and the commands' edits alike.
  void Undo();
  void Redo();
  bool isUndoAvailable() const;
  void clearUndo();
  // What the input method is composing at the caret, not yet in `Text`.
  QString preeditText() const;

  DocumentView *view() const { return view_; }

 signals:
  // Every change of the text, by typing or by any command.
  void Change();
  void rightButtonPressed(const QPoint &globalPos);
  void contextMenuKeyPressed(const QPoint &globalPos);

 private:
  void setViewColor(QPalette::ColorRole role, const QColor &color);

  DocumentView *view_;
};

}  // namespace koromi::document
