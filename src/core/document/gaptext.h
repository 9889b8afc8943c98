#pragma once
// The text of a view, kept with a gap at the place of the last edit so that
// typing moves no more than the distance from the previous edit, however long
// the text is. `whole()` closes the gap and hands out the text itself.
//
// A gap is made, widened and closed by moving the shorter side of the text:
// the part in front of it into room the string keeps before its start, or
// the part behind it into room at its end. A text built by `withRoom()` has
// room at both ends, so that even the first edit of a freshly read text
// moves only what lies between it and the nearer end.
//
// An edit far from the gap would move much of the text at once, so the gap
// can also be brought to where the next edit will be ahead of time, a slice
// at a time (`prepareEditAt`), while nothing else waits.

#include <QString>
#include <QStringView>

namespace koromi::document {

class GapText {
 public:
  // An empty string with room for `units` and for a gap at either end, to
  // build a text in that a GapText will take.
  static QString withRoom(qsizetype units);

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
  // One slice of readying the text for an edit at `pos`: at most `units`
  // units of text move, the gap going toward `pos` (by way of an end of the
  // text when it must first be widened). True once an edit there moves
  // little, or when nothing can be done ahead (a text still held elsewhere
  // is copied by its first edit whatever happens). It edits nothing: what
  // the text reads stays, though `whole()` must be asked for again.
  bool prepareEditAt(qsizetype pos, qsizetype units) const;

 private:
  void moveGapTo(qsizetype pos) const;
  void moveGapToward(qsizetype pos, qsizetype units) const;
  void widenGap(qsizetype atLeast) const;
  bool openGapAtEnd(qsizetype wanted) const;
  void rebuild(qsizetype pos, qsizetype removed, QStringView inserted);
  qsizetype tailLength() const { return buffer_.size() - gapStart_ - gapLength_; }

  mutable QString buffer_;  // the text with the gap's stale units inside
  mutable qsizetype gapStart_ = 0, gapLength_ = 0;
};

}  // namespace koromi::document
