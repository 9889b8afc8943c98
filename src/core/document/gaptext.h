#pragma once
// The text of a view, kept with a gap at the place of the last edit so that
// typing moves no more than the distance from the previous edit, however long
// the text is. `whole()` closes the gap and hands out the text itself.

#include <QString>
#include <QStringView>

namespace koromi::document {

class GapText {
 public:
  void assign(const QString &text);  // shares the text, no copy
  qsizetype size() const { return buffer_.size() - gapLength_; }
  QChar at(qsizetype i) const { return buffer_.constData()[i < gapStart_ ? i : i + gapLength_]; }
  QString mid(qsizetype pos, qsizetype length) const;
  void appendTo(QString &out, qsizetype pos, qsizetype length) const;
  void replace(qsizetype pos, qsizetype removed, QStringView inserted);
  // Before many edits: a text someone else still holds is copied once here,
  // so that each edit is made in place and not on a fresh copy.
  void own();
  const QString &whole() const;

 private:
  void moveGapTo(qsizetype pos) const;
  void widenGap(qsizetype atLeast);
  void rebuild(qsizetype pos, qsizetype removed, QStringView inserted);

  mutable QString buffer_;  // the text with the gap's stale units inside
  mutable qsizetype gapStart_ = 0, gapLength_ = 0;
};

}  // namespace koromi::document
