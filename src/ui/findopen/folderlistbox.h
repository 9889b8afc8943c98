#pragma once
// `Dir1` of the find-and-open dialog: a folder list box. It shows the root,
// the folders down to the current one (open folders) and the current
// folder's sub-folders (closed folders), each indented one step deeper than
// the folder that holds it. One click on an entry, or Enter or Space on the
// selected one, asks to enter it. The sub-folders are read on a worker and
// added in slices (see listfill.h).

#include "ui/findopen/listfill.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace koromi::findopen {

class FolderListBox : public QTreeWidget {
  Q_OBJECT
 public:
  explicit FolderListBox(QWidget *parent = nullptr);

  QString path() const { return path_; }
  // Moves to folder and emits Change; its sub-folders follow as they are
  // read. Returns 0, or the errno that kept the folder from being opened;
  // the list then stays as it was.
  int setPath(const QString &folder);
  // True until the last sub-folder is in the list.
  bool isFilling() const { return fill_.running(); }

  // The full paths of the entries, in list order.
  QStringList entryPaths() const;
  QTreeWidgetItem *entryAt(int index) const;

 signals:
  // The user picked the entry with this full path (sent once the event
  // that picked it is over, since entering a folder rebuilds the list).
  void Click(const QString &entryPath);
  void Change();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  // The second click of a double click would land on whatever entry the
  // first one brought under the pointer: it is ignored.
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}

 private:
  void clickLater(QTreeWidgetItem *item);
  void showAncestors();
  void addSubFolders(qsizetype from, qsizetype to);

  QString path_;
  QTreeWidgetItem *current_ = nullptr;  // the entry of path_
  ListFill fill_;
  bool endingDoubleClick_ = false;
};

}  // namespace koromi::findopen
