#include "textfile.h"

#include "document/pathbytes.h"
#include "posixfile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

// The same limit the kernel puts on following links in one path.
constexpr int kMaxLinkDepth = 40;

QByteArray directoryOf(const QByteArray &path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray baseNameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// The file that a write to `path` really replaces.
struct WriteTarget {
  QByteArray path;                      // symbolic links followed
  std::optional<struct stat> existing;  // absent when the file is new
};

// Follows symbolic links to the file they end at, which may not exist yet
// (a dangling link creates its target). Returns 0 or an errno.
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

// A new file beside the target that is removed again unless it replaced it.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (!name_.isEmpty() && !renamed_) {
      fd_.reset();
      ::unlink(name_.constData());
    }
  }

  int create(const WriteTarget &target) {
    const QByteArray prefix = directoryOf(target.path) + '/' + '.' + shortBaseName(target.path);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QByteArray name =
          prefix + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
      // 0666 is narrowed by the umask, as for any new file.
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_.reset(fd);
        name_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  // Gives the new file the owner, group and mode of the file it replaces.
  // The owner goes first: changing it clears the set-user-ID bits.
  int copyOwnershipAndMode(const struct stat &old) {
    struct stat now {};
    if (::fstat(fd_.get(), &now) != 0) return errno;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd_.get(), old.st_uid, old.st_gid) != 0)
      return errno;
    if (::fchmod(fd_.get(), old.st_mode & 07777) != 0) return errno;
    return 0;
  }

  int write(QByteArrayView bytes) {
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_.get(), data, size_t(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return EIO;  // a regular file that takes nothing would loop forever
      data += n;
      left -= n;
    }
    return 0;
  }

  // Flushes the bytes to the disk and closes the file; a network file
  // system may report a failed write only here.
  int syncAndClose() {
    if (::fdatasync(fd_.get()) != 0) return errno;
    if (::close(fd_.release()) != 0) return errno;
    return 0;
  }

  int renameOver(const WriteTarget &target) {
    if (::rename(name_.constData(), target.path.constData()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  // At most 100 bytes of the target's name, cut between UTF-8 characters, so
  // that the temporary name stays within the file system's limit.
  static QByteArray shortBaseName(const QByteArray &path) {
    QByteArray base = baseNameOf(path);
    if (base.size() <= 100) return base;
    qsizetype cut = 100;
    while (cut > 0 && (uchar(base[cut]) & 0xC0) == 0x80) --cut;
    return base.left(cut);
  }

  FileDescriptor fd_;
  QByteArray name_;
  bool renamed_ = false;
};

// Makes the rename itself durable. A folder that cannot be opened for
// reading, or a file system that cannot sync folders, is left as it is.
int syncDirectory(const QByteArray &directory) {
  const FileDescriptor fd(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.isOpen()) return 0;
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

WriteResult failure(int code, const QString &path) {
  return WriteResult{false, fileError(code, path)};
}

// A failure whose errno alone would not say what went wrong; `context`
// holds %1 for the system's reason.
WriteResult failure(int code, const QString &path, const QString &context) {
  WriteResult result = failure(code, path);
  result.error.reason = context.arg(result.error.reason);
  return result;
}

}  // namespace

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes) {
  WriteTarget target;
  if (const int code = resolveWriteTarget(pathToBytes(path), target))
    return failure(code, path);
  TemporaryFile file;
  if (const int code = file.create(target)) return failure(code, path);
  if (target.existing) {
    if (const int code = file.copyOwnershipAndMode(*target.existing))
      return failure(code, path,
                     QStringLiteral("元のファイルの所有者と属性を保てないため保存できません（%1）"));
  }
  if (const int code = file.write(bytes)) return failure(code, path);
  if (const int code = file.syncAndClose()) return failure(code, path);
  if (const int code = file.renameOver(target)) return failure(code, path);
  if (const int code = syncDirectory(directoryOf(target.path)))
    return failure(
        code, path,
        QStringLiteral("ファイルは書き換えましたが、ディスクへの記録を確かめられませんでした（%1）"));
  return WriteResult{true, {}};
}

}  // namespace koromi::document
