#pragma once
// `File1` of the find-and-open dialog: the names of one folder's files that
// match a pattern list such as "*.txt;*.ini".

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

  // The files' names as they are on disk, in list order.
  QStringList fileNames() const;

 private:
  void refresh();

  QString path_;
  QString pattern_;
};

}  // namespace koromi::findopen
