#include "core/document/writetarget.h"

#include "core/document/textfile.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace koromi::document {
namespace {

// The same limit the kernel puts on following links in one path.
constexpr int kMaxLinkDepth = 40;

}  // namespace

QByteArray directoryOf(const QByteArray &path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray baseNameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

int resolveWriteTarget(QByteArray path, WriteTarget &target) {
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    if (baseNameOf(path).isEmpty()) return EISDIR;  // "dir/" names a folder
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target.path = path;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) return EISDIR;
      if (!S_ISREG(info.st_mode)) return kErrorNotRegularFile;
      // Renaming over a file the user may not write would defeat its
      // protection; an in-place write would have been refused too.
      if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) return errno;
      target.path = path;
      target.existing = info;
      return 0;
    }
    QByteArray link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), link.data(), size_t(link.size()));
    if (length < 0) return errno;
    if (length == link.size()) return ENAMETOOLONG;
    link.truncate(length);
    path = link.startsWith('/') ? link : directoryOf(path) + '/' + link;
  }
  return ELOOP;
}

}  // namespace koromi::document
