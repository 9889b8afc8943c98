#include "core/document/textfile.h"

#include "core/document/filestamp.h"
#include "core/document/interruptedsave.h"
#include "core/document/pathbytes.h"
#include "core/document/posixfile.h"
#include "core/document/writetarget.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace koromi::document {
namespace {

// Writes all of bytes at the file position, a piece at a time when there is
// progress to tell. Returns 0 or an errno (ECANCELED: stopped).
int writeAll(int fd, QByteArrayView bytes, FileProgress *progress = nullptr) {
  const char *data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const qsizetype want = progress ? std::min(left, kProgressPiece) : left;
    const ssize_t n = ::write(fd, data, size_t(want));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // a regular file that takes nothing would loop forever
    data += n;
    left -= n;
    if (!mayProceed(progress, bytes.size() - left, bytes.size())) return ECANCELED;
  }
  return 0;
}

// Writes bytes at the start of fd and cuts the file there.
int overwriteFrom0(int fd, QByteArrayView bytes, FileProgress *progress = nullptr) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const qsizetype left = bytes.size() - done;
    const qsizetype want = progress ? std::min(left, kProgressPiece) : left;
    const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(want), off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += n;
    if (!mayProceed(progress, done, bytes.size())) return ECANCELED;
  }
  if (::ftruncate(fd, off_t(bytes.size())) != 0) return errno;
  return 0;
}

// Copies the whole content of `from` to `to` (both at offset 0), in the
// kernel where it can.
int copyContent(int from, int to) {
  off_t in = 0;
  for (;;) {
    const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(1) << 30, 0);
    if (n > 0) continue;
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (in != 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL))
      return errno;
    break;  // not between these files: copy through a buffer
  }
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), in);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (const int code = writeAll(to, QByteArrayView(buffer.constData(), n))) return code;
    in += n;
  }
}

// The whole content of the file at path.
int readFile(const QByteArray &path, QByteArray &bytes) {
  const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) return errno;
  for (;;) {
    char buffer[1 << 16];
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    bytes.append(buffer, n);
  }
}

// The names of a file's extended attributes, NUL-separated; empty where the
// file system has none.
int listAttributes(const std::function<ssize_t(char *, size_t)> &list, QByteArray &names) {
  for (;;) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    names.resize(size);
    const ssize_t got = list(names.data(), size_t(size));
    if (got >= 0) {
      names.truncate(got);
      return 0;
    }
    if (errno != ERANGE) return errno;  // it grew meanwhile: ask again
  }
}

QList<QByteArray> attributeNames(const QByteArray &names) {
  QList<QByteArray> list = names.split('\0');
  list.removeAll(QByteArray());
  return list;
}

// Gives fd exactly the extended attributes of the file at path.
int copyExtendedAttributes(const QByteArray &path, int fd) {
  QByteArray oldNames, newNames;
  if (const int code = listAttributes(
          [&](char *list, size_t size) { return ::llistxattr(path.constData(), list, size); }, oldNames))
    return code;
  if (const int code = listAttributes(
          [&](char *list, size_t size) { return ::flistxattr(fd, list, size); }, newNames))
    return code;
  const QList<QByteArray> keep = attributeNames(oldNames);
  // A default ACL of the folder gives a new file an ACL the old one lacks.
  for (const QByteArray &name : attributeNames(newNames))
    if (!keep.contains(name) && ::fremovexattr(fd, name.constData()) != 0) return errno;
  for (const QByteArray &name : keep) {
    const ssize_t size = ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
    if (size < 0) return errno;
    QByteArray value(size, '\0');
    const ssize_t got = ::lgetxattr(path.constData(), name.constData(), value.data(), size_t(size));
    if (got < 0) return errno;
    if (::fsetxattr(fd, name.constData(), value.constData(), size_t(got), 0) != 0) return errno;
  }
  return 0;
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

  // The first of `names` that is free, with the given mode (narrowed by the
  // umask, as for any new file). A name taken by a copy that an earlier save
  // left behind is passed over, never reused.
  int create(const QList<QByteArray> &names, mode_t mode) {
    for (const QByteArray &name : names) {
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        fd_.reset(fd);
        name_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  // Gives the new file everything of the file it replaces: owner, group,
  // extended attributes (ACLs among them) and mode. The owner goes first, as
  // changing it clears the set-user-ID bits; the mode goes after the ACL,
  // whose mask it sets. Returns 0 or an errno; after an errno the new file
  // cannot take the old one's place.
  int takeOverAttributes(const WriteTarget &target) {
    const struct stat &old = *target.existing;
    struct stat now {};
    if (::fstat(fd_.get(), &now) != 0) return errno;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd_.get(), old.st_uid, old.st_gid) != 0)
      return errno;
    if (const int code = copyExtendedAttributes(target.path, fd_.get())) return code;
    if (::fchmod(fd_.get(), old.st_mode & 07777) != 0) return errno;
    if (::fstat(fd_.get(), &now) != 0) return errno;
    // The kernel may quietly drop a bit (set-group-ID for a foreign group).
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
        (now.st_mode & 07777) != (old.st_mode & 07777))
      return EPERM;
    return 0;
  }

  int write(QByteArrayView bytes, FileProgress *progress) { return writeAll(fd_.get(), bytes, progress); }
  // Starts putting the bytes written so far on the disk while more are made,
  // so that the sync at the end has little left to wait for. Only a hint:
  // the sync still reports any failure.
  void startWriteback(off_t from, off_t length) {
    ::sync_file_range(fd_.get(), from, length, SYNC_FILE_RANGE_WRITE);
  }
  int copyFrom(int fd) { return copyContent(fd, fd_.get()); }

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

  // Leaves the file on disk: it holds what could not be put back.
  void keep() { renamed_ = true; }
  const QByteArray &name() const { return name_; }

 private:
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

// All the bytes as one piece. Not a BytePieces: the writing below takes
// either, and a save of bytes makes no virtual call (whose check in the
// undefined-behaviour sanitizer makes system calls of its own).
class WholeBytes {
 public:
  explicit WholeBytes(QByteArrayView bytes) : bytes_(bytes) {}
  bool next(QByteArray &piece) {
    if (given_) return false;
    given_ = true;
    piece = QByteArray::fromRawData(bytes_.data(), bytes_.size());
    return true;
  }
  bool stopped() const { return false; }
  qint64 sizeGuess() const { return bytes_.size(); }

 private:
  QByteArrayView bytes_;
  bool given_ = false;
};

// Every piece in one array; false when the pieces stopped.
template <typename Pieces>
bool gatherPieces(Pieces &pieces, QByteArray &bytes) {
  QByteArray piece;
  while (pieces.next(piece)) {
    if (bytes.isEmpty()) bytes = piece;
    else bytes.append(piece);
  }
  return !pieces.stopped();
}

WriteResult failure(int code, const QString &path) {
  return WriteResult{false, fileError(code, path), {}};
}

// A failure whose errno alone would not say what went wrong; `context`
// holds %1 for the system's reason.
WriteResult failure(int code, const QString &path, const QString &context) {
  WriteResult result = failure(code, path);
  result.error.reason = context.arg(result.error.reason);
  return result;
}

// Whether an errno from preparing the new file means only that it cannot
// take the old one's place, so the file is written in place instead.
bool cannotTakeThePlace(int code) {
  return code == EPERM || code == EACCES || code == ENOTSUP || code == EINVAL;
}

// Success, with the stamp of the file now at path. Should the new file
// already be out of reach, its zero status still leaves the bytes' hash to
// compare with.
WriteResult stampedSuccess(const QByteArray &path, qint64 size, size_t hash) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) info = {};
  return WriteResult{true, {}, stampOf(info, size, hash)};
}

// Writes every piece into the new file, hashing it on the way (the piece is
// still in the processor's cache). 0 or an errno.
template <typename Pieces>
int writePieces(TemporaryFile &file, Pieces &pieces, FileProgress *progress, qint64 &size,
                size_t &hash) {
  ByteHash h;
  QByteArray piece;
  size = 0;
  while (pieces.next(piece)) {
    for (qsizetype at = 0; at < piece.size(); at += kProgressPiece) {
      const QByteArrayView part = QByteArrayView(piece).sliced(at, std::min(kProgressPiece, piece.size() - at));
      if (const int code = file.write(part, nullptr)) return code;
      file.startWriteback(off_t(size), off_t(part.size()));
      h.add(part);
      size += part.size();
      if (!mayProceed(progress, size, std::max(size, pieces.sizeGuess()))) return ECANCELED;
    }
  }
  if (pieces.stopped()) return ECANCELED;
  hash = h.result();
  return 0;
}

// The atomic replace; nullopt when the new file could not take the old one's
// place (nothing has changed then).
template <typename Pieces>
std::optional<WriteResult> replaceAtomically(const WriteTarget &target, const QString &path,
                                             Pieces &pieces, FileProgress *progress) {
  TemporaryFile file;
  if (const int code = file.create(copyNamesBeside(target.path, SaveCopyKind::NewContent), 0666)) {
    if (target.existing && cannotTakeThePlace(code)) return std::nullopt;
    return failure(code, path);
  }
  if (target.existing) {
    if (const int code = file.takeOverAttributes(target)) {
      if (cannotTakeThePlace(code)) return std::nullopt;
      return failure(code, path,
                     QStringLiteral("元のファイルの所有者と属性を保てないため保存できません（%1）"));
    }
  }
  qint64 size = 0;
  size_t hash = 0;
  if (const int code = writePieces(file, pieces, progress, size, hash)) return failure(code, path);
  if (const int code = file.syncAndClose()) return failure(code, path);
  if (!mayProceed(progress, size, size)) return failure(ECANCELED, path);
  if (const int code = file.renameOver(target)) return failure(code, path);
  if (const int code = syncDirectory(directoryOf(target.path)))
    return failure(
        code, path,
        QStringLiteral("ファイルは書き換えましたが、ディスクへの記録を確かめられませんでした（%1）"));
  return stampedSuccess(target.path, size, hash);
}

// A synced copy (name and content) of the content of `fd` under the first
// of `names` that is free; 0 or an errno.
int copyInto(const QList<QByteArray> &names, int fd, std::optional<TemporaryFile> &copy) {
  copy.emplace();  // removes a partial copy from the place tried before
  int code = copy->create(names, 0600);
  if (code == 0) code = copy->copyFrom(fd);
  if (code == 0) code = copy->syncAndClose();
  if (code == 0) code = syncDirectory(directoryOf(copy->name()));
  if (code != 0) copy.reset();
  return code;
}

// A copy of the content of `fd` beside the file, else in the cache folder;
// never on a RAM disk alone. Returns 0, or why the folder beside the file
// did not take it.
int keepCopy(const WriteTarget &target, int fd, std::optional<TemporaryFile> &copy) {
  const int beside = copyInto(copyNamesBeside(target.path, SaveCopyKind::OldContent), fd, copy);
  if (beside == 0) return 0;
  if (!copyFolderInCache().isEmpty() && copyInto(copyNamesInCache(target.path), fd, copy) == 0) return 0;
  return beside;
}

// Puts the content of the copy back into the file; whether that worked.
bool putBack(const QByteArray &copy, int fd) {
  try {
    QByteArray old;
    return readFile(copy, old) == 0 && overwriteFrom0(fd, old) == 0 && ::fsync(fd) == 0;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// Writes the bytes into the existing file itself, which keeps its owner,
// group, mode, attributes and hard links.
WriteResult writeInPlace(const WriteTarget &target, const QString &path, QByteArrayView bytes,
                         FileProgress *progress) {
  const FileDescriptor fd(::open(target.path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!fd.isOpen()) return failure(errno, path);
  std::optional<TemporaryFile> copy;
  if (const int code = keepCopy(target, fd.get(), copy))
    return failure(code, path,
                   QStringLiteral("元の内容の控えを作れないため保存できません（%1）"));
  // Stopped before the first byte, the file is as it was.
  if (!mayProceed(progress, 0, bytes.size())) return failure(ECANCELED, path);
  int code = overwriteFrom0(fd.get(), bytes, progress);
  if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
  struct stat info {};
  if (code == 0 && ::fstat(fd.get(), &info) != 0) code = errno;
  if (code == 0 && qint64(info.st_size) != bytes.size()) code = EIO;
  if (code == 0) return WriteResult{true, {}, stampOf(info, bytes)};  // the copy goes with `copy`
  if (putBack(copy->name(), fd.get()))
    return code == ECANCELED ? failure(code, path)
                             : failure(code, path, QStringLiteral("%1。元の内容に戻しました"));
  copy->keep();
  WriteResult result = failure(code, path);
  result.error.reason += QStringLiteral("。元の内容に戻せませんでした。元の内容の控えは次の場所にあります: ") +
                         pathFromBytes(copy->name());
  return result;
}

template <typename Pieces>
WriteResult writeSafely(const QString &path, Pieces &pieces, FileProgress *progress) {
  WriteTarget target;
  if (const int code = resolveWriteTarget(pathToBytes(path), target))
    return failure(code, path);
  // Replacing one name of several would leave the others with the old text.
  if (!target.existing || target.existing->st_nlink <= 1)
    if (std::optional<WriteResult> replaced = replaceAtomically(target, path, pieces, progress))
      return *replaced;
  // In place, the old content is overwritten: every byte must be there first.
  QByteArray bytes;
  try {
    if (!gatherPieces(pieces, bytes)) return failure(ECANCELED, path);
  } catch (const std::bad_alloc &) {
    return failure(ENOMEM, path);
  }
  return writeInPlace(target, path, bytes, progress);
}

}  // namespace

WriteResult writeFileSafely(const QString &path, QByteArrayView bytes, FileProgress *progress) {
  WholeBytes pieces(bytes);
  return writeSafely(path, pieces, progress);
}

WriteResult writeFileSafely(const QString &path, BytePieces &pieces, FileProgress *progress) {
  return writeSafely(path, pieces, progress);
}

}  // namespace koromi::document
