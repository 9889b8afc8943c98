#pragma once
// Counts the line ends of a file read in pieces and tells its line break as
// opening the file does: LF where lone LFs are at least as many as the line
// ends with a CR, CR LF otherwise (and in a file without line ends). The
// pieces are bytes of a form in which CR and LF stand for themselves, or
// decoded text; a CR LF may be split between two pieces.

#include "core/document/textform.h"

#include <QByteArrayView>
#include <QStringView>

namespace koromi::findopen {

class LineEndCounter {
 public:
  void feed(QByteArrayView bytes);
  void feed(QStringView text);
  document::LineBreak lineBreak() const;

 private:
  template <typename Unit>
  void count(const Unit *data, qsizetype size);

  document::LineEndCounts counts_;
  bool afterCr_ = false;  // the last piece ended with a CR
};

}  // namespace koromi::findopen
