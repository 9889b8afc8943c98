#pragma once
// The copies a save keeps while it writes, under names that a later open
// finds again when the save never finished (the program was killed, the
// power went):
//
//   <folder>/.<name>.koromi-old   the old content, kept while the file
//                                 itself is written in place
//   <folder>/.<name>.koromi-new   the new content, written beside the file
//                                 before it takes the file's place
//
// where <name> is the file's name (its first 100 bytes). A folder that takes
// no copy of the old content sends it to the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) as koromi/<folder-id>-<name>.koromi-old,
// <folder-id> being 16 hex digits of a hash of the file's folder. A name
// already taken by an earlier copy gets "~2" to "~9" after it, so a copy left
// behind is never overwritten. A copy is never kept on a RAM disk alone.

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace koromi::document {

enum class SaveCopyKind {
  OldContent,  // the file as it was before an in-place write
  NewContent,  // what a save was writing when it stopped
};

struct InterruptedSave {
  QString copyPath;
  SaveCopyKind kind = SaveCopyKind::OldContent;
};

// The names a save may give its copy of the file at targetPath (links
// already followed), first choice first.
QList<QByteArray> copyNamesBeside(const QByteArray &targetPath, SaveCopyKind kind);
QList<QByteArray> copyNamesInCache(const QByteArray &targetPath);

// The cache folder for copies of the old content, made (mode 0700) when
// missing; empty when there is none or it lies on a RAM disk.
QByteArray copyFolderInCache();

// The copies that interrupted saves of the file at path left behind.
std::vector<InterruptedSave> findInterruptedSaves(const QString &path);

// Removes one such copy; 0 or an errno.
int removeInterruptedSave(const InterruptedSave &copy);

}  // namespace koromi::document
