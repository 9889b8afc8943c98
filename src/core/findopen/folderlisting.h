#pragma once
// Folder contents as the find-and-open dialog's lists show them: hidden
// entries (names starting with ".") left out, names sorted as a list box
// sorts them. Names that are not valid UTF-8 are kept (see pathbytes.h).

#include "core/findopen/filepattern.h"

#include <QString>
#include <QStringList>

namespace koromi::findopen {

struct FolderListing {
  bool ok = false;
  int error = 0;  // errno when the folder could not be read
  QStringList names;
};

// Sub-folders of folder, symbolic links to folders included.
FolderListing listSubFolders(const QString &folder);

// Files of folder (regular files, also through a symbolic link) whose names
// match pattern.
FolderListing listMatchingFiles(const QString &folder, const FilePattern &pattern);

// Locale-aware order that ignores case, ties broken by code units.
void sortLikeListBox(QStringList &names);

// The folder and every folder above it, from the root down:
// "/home/user" gives "/", "/home", "/home/user".
QStringList folderAncestors(const QString &folder);

}  // namespace koromi::findopen
