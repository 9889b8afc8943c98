#pragma once
// What screen readers see of a document view: an editable, multi-line text
// named after its document, read-only while locked, with its text, caret and
// selection. Every look-up reads only the part of the text it answers with,
// found through the paragraph index, the word finder and the layout of one
// line, so it costs the same in a document of any size.

#include "core/document/gaptext.h"

#include <QAccessibleWidget>

namespace koromi::document {

class DocumentView;

class DocumentViewAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  explicit DocumentViewAccessible(DocumentView *view);

  // Installs the factory that gives every document view this interface.
  static void install();
  // The text an event about [pos, pos + length) carries: all of it, up to a
  // length the accessibility bus carries in one message.
  static QString eventText(const GapText &text, qsizetype pos, qsizetype length);

  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void *interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                           int *endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                          int *endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                       int *endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint &point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int *startOffset, int *endOffset) const override;

  // QAccessibleEditableTextInterface: refused while the view is locked.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString &text) override;
  void replaceText(int startOffset, int endOffset, const QString &text) override;

 private:
  struct Range {
    qsizetype start = 0, end = 0;
  };
  DocumentView *view() const;
  // The unit of `boundary` that holds `pos`.
  Range unitAt(qsizetype pos, QAccessible::TextBoundaryType boundary) const;
  Range characterAt(qsizetype pos) const;
  Range wordAt(qsizetype pos) const;
  Range sentenceAt(qsizetype pos) const;
  Range lineAt(qsizetype pos) const;
  Range paragraphAt(qsizetype pos) const;
  QString answer(Range r, int *startOffset, int *endOffset) const;
  void userReplace(qsizetype from, qsizetype to, const QString &text);
};

}  // namespace koromi::document
