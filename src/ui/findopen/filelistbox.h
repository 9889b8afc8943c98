#pragma once
// `File1` of the find-and-open dialog: the names of one folder's files that
// match a pattern list such as "*.txt;*.ini". The folder is read on a worker
// and the list filled in slices (see listfill.h).

#include "ui/findopen/listfill.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace koromi::findopen {

class FileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FileListBox(QWidget *parent = nullptr);

  QString path() const { return path_; }
  void setPath(const QString &folder);
  QString pattern() const { return pattern_; }
  // False for a pattern list that no file can match; the list then stays
  // as it was.
  bool setPattern(const QString &patternList);

  // The files' names as they are on disk, in list order; all of them once
  // the folder has been read, even while the list is still being filled.
  QStringList fileNames() const { return fill_.entries().listing.names; }
  // True until the folder has been read.
  bool isReading() const { return fill_.reading(); }
  // True until the last entry is in the list.
  bool isFilling() const { return fill_.running(); }

 signals:
  // The folder has been read: fileNames() holds every file.
  void Listed();

 private:
  void refresh();

  QString path_;
  QString pattern_;
  ListFill fill_;
};

}  // namespace koromi::findopen
