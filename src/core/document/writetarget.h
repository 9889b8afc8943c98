#pragma once
// The file that a write to a path really replaces: symbolic links followed
// to the file they end at, which may not exist yet.

#include <QByteArray>

#include <optional>

#include <sys/stat.h>

namespace koromi::document {

struct WriteTarget {
  QByteArray path;                      // symbolic links followed
  std::optional<struct stat> existing;  // absent when the file is new
};

// A dangling link names the file it creates. A file the user may not write
// is refused (EACCES and the like), so is a folder or a special file.
// Returns 0 or an errno.
int resolveWriteTarget(QByteArray path, WriteTarget &target);

QByteArray directoryOf(const QByteArray &path);
QByteArray baseNameOf(const QByteArray &path);

}  // namespace koromi::document
