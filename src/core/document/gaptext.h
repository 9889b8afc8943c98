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
  void replace(qsizetype pos, qsizetype removed, QStringView inserted);
  const QString &whole() const;

 private:
  void appendTo(QString &out, qsizetype pos, qsizetype length) const;
  void moveGapTo(qsizetype pos) const;
  void widenGap(qsizetype atLeast);
  void rebuild(qsizetype pos, qsizetype removed, QStringView inserted);

  mutable QString buffer_;  // the text with the gap's stale units inside
  mutable qsizetype gapStart_ = 0, gapLength_ = 0;
};

}  // namespace koromi::document
