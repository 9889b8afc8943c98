/*
 * Shows the chosen folder at the end of an expanded chain of its ancestors, with its subfolders
 * beneath. setPath checks the folder, rebuilds the chain, then starts a ListFill whose slices
 * reach addSubFolders, which hangs new items under current_. Each item carries its full path,
 * which a click or key press sends out through a delayed Click; moving to that folder is left to
 * the receiver.
 */
#include "ui/findopen/folderlistbox.h"

#include "ui/app/twips.h"
#include "ui/findopen/displayname.h"
#include "core/findopen/folderlisting.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace koromi::findopen {
namespace {

constexpr int kPathRole = Qt::UserRole;

// The root has no name behind its slash, so it is returned whole; "/home/user" gives "user".
QString lastComponent(const QString &folder) {
  if (folder == u"/") return folder;
  return folder.mid(folder.lastIndexOf(u'/') + 1);
}

}  // namespace

FolderListBox::FolderListBox(QWidget *parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  setIndentation(app::twips(150, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { clickLater(item); });
  connect(&fill_, &ListFill::slice, this, &FolderListBox::addSubFolders);
}

int FolderListBox::setPath(const QString &folder) {
  // An error is returned before anything changes, so the old folder stays on show.
  if (const int error = folderOpenError(folder)) return error;
  path_ = folder;
  showAncestors();
  fill_.start([folder](const StopRequested &stop) { return listSubFolders(folder, stop); });
  emit Change();
  return 0;
}

void FolderListBox::showAncestors() {
  // The fill stops first: a slice arriving after clear() would be added to current_, whose item
  // clear() has deleted.
  fill_.stop();
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
  QTreeWidgetItem *parent = nullptr;
  for (const QString &folder : folderAncestors(path_)) {
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, displayName(lastComponent(folder)));
    item->setIcon(0, open);
    item->setData(0, kPathRole, folder);
    item->setExpanded(true);
    parent = item;
  }
  current_ = parent;
  setCurrentItem(current_);
  scrollToItem(current_);
}

void FolderListBox::addSubFolders(qsizetype from, qsizetype to) {
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
  // The root already ends in a slash: "/" and "usr" make "/usr", not "//usr".
  const QString base = path_.endsWith(u'/') ? path_ : path_ + u'/';
  const ShownListing &entries = fill_.entries();
  QList<QTreeWidgetItem *> items;
  items.reserve(to - from);
  for (qsizetype i = from; i < to; ++i) {
    auto *item = new QTreeWidgetItem;
    item->setText(0, entries.shown[i]);
    item->setIcon(0, closed);
    item->setData(0, kPathRole, base + entries.listing.names[i]);
    items.append(item);
  }
  current_->addChildren(items);
  // Later slices leave the scroll position to the user.
  if (from == 0) scrollToItem(current_);
}

QStringList FolderListBox::entryPaths() const {
  QStringList paths;
  for (QTreeWidgetItemIterator it(const_cast<FolderListBox *>(this)); *it; ++it)
    paths.append((*it)->data(0, kPathRole).toString());
  return paths;
}

// Counts rows from the top, in the order of entryPaths; an index outside the list gives null.
QTreeWidgetItem *FolderListBox::entryAt(int index) const {
  int at = 0;
  for (QTreeWidgetItemIterator it(const_cast<FolderListBox *>(this)); *it; ++it)
    if (at++ == index) return *it;
  return nullptr;
}

void FolderListBox::clickLater(QTreeWidgetItem *item) {
  // The path is copied now because the tree may be rebuilt, and the item deleted, before the timer
  // fires. The delay lets Qt finish handling the event before a Click handler can call setPath.
  const QString entry = item->data(0, kPathRole).toString();
  QTimer::singleShot(0, this, [this, entry] { emit Click(entry); });
}

void FolderListBox::keyPressEvent(QKeyEvent *event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentItem()) {
    clickLater(currentItem());
    // Accepted, so that Enter does not travel on to a dialog's default button.
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void FolderListBox::mouseDoubleClickEvent(QMouseEvent *event) {
  // A double click arrives as press, release, double click, release. The first release has already
  // counted as a click, so the flag makes mouseReleaseEvent swallow the second.
  endingDoubleClick_ = true;
  event->accept();
}

void FolderListBox::mouseReleaseEvent(QMouseEvent *event) {
  if (std::exchange(endingDoubleClick_, false)) {
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

}  // namespace koromi::findopen
