#include "ui/findopen/filelistbox.h"

#include "ui/findopen/displayname.h"
#include "core/findopen/filepattern.h"
#include "core/findopen/folderlisting.h"

namespace koromi::findopen {
namespace {

constexpr int kNameRole = Qt::UserRole;

}  // namespace

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setPath(const QString &folder) {
  path_ = folder;
  refresh();
}

bool FileListBox::setPattern(const QString &patternList) {
  if (!isValidFilePattern(patternList)) return false;
  pattern_ = patternList;
  refresh();
  return true;
}

QStringList FileListBox::fileNames() const {
  QStringList names;
  for (int i = 0; i < count(); ++i) names.append(item(i)->data(kNameRole).toString());
  return names;
}

// A folder that can no longer be read shows no files.
void FileListBox::refresh() {
  clear();
  if (path_.isEmpty() || pattern_.isEmpty()) return;
  const FolderListing files = listMatchingFiles(path_, FilePattern(pattern_));
  if (!files.ok) return;
  for (const QString &name : files.names) {
    auto *entry = new QListWidgetItem(displayName(name), this);
    entry->setData(kNameRole, name);
  }
}

}  // namespace koromi::findopen
