#pragma once
// Folder contents as the find-and-open dialog's lists show them: hidden
// entries (names starting with ".") left out, names sorted as a list box
// sorts them. Names that are not valid UTF-8 are kept (see pathbytes.h).

#include "core/findopen/filepattern.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace koromi::findopen {

struct FolderListing {
  bool ok = false;
  int error = 0;  // errno when the folder could not be read
  QStringList names;
};

// Asked between entries; true ends the listing early, not ok, error 0.
using StopRequested = std::function<bool()>;

// Sub-folders of folder, symbolic links to folders included.
FolderListing listSubFolders(const QString &folder, const StopRequested &stop = {});

// Files of folder (regular files, also through a symbolic link) whose names
// match pattern.
FolderListing listMatchingFiles(const QString &folder, const FilePattern &pattern,
                                const StopRequested &stop = {});

// 0 when folder can be opened for listing, else the errno that keeps it closed.
int folderOpenError(const QString &folder);

// Locale-aware order that ignores case, ties broken by code units.
void sortLikeListBox(QStringList &names);

// The folder and every folder above it, from the root down:
// "/home/user" gives "/", "/home", "/home/user".
QStringList folderAncestors(const QString &folder);

}  // namespace koromi::findopen
