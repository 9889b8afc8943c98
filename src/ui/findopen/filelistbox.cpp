#include "ui/findopen/filelistbox.h"

#include "core/findopen/filepattern.h"
#include "core/findopen/folderlisting.h"

namespace koromi::findopen {

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);  // rows laid out without measuring each of a large folder's names
  connect(&fill_, &ListFill::read, this, &FileListBox::Listed);
  connect(&fill_, &ListFill::slice, this, [this](qsizetype from, qsizetype to) {
    addItems(fill_.entries().shown.mid(from, to - from));
  });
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

// A folder that can no longer be read shows no files.
void FileListBox::refresh() {
  clear();
  fill_.stop();
  if (path_.isEmpty() || pattern_.isEmpty()) return;
  fill_.start([folder = path_, pattern = FilePattern(pattern_)](const StopRequested &stop) {
    return listMatchingFiles(folder, pattern, stop);
  });
}

}  // namespace koromi::findopen
