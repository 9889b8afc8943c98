/*
 * Computes a file's stamp, its inode identity, size, times and a hash of its bytes, and later
 * tells whether the file on disk still matches one. ByteHash takes the bytes in pieces of any
 * size: full blocks go into four lanes, and the rest waits in tail_ until more bytes complete it
 * or result() folds it in. hashOfFile feeds it from a descriptor. fileStillMatches reaches that
 * costly step only when the metadata has moved and the size has not.
 */
#include "core/document/filestamp.h"

#include "core/document/pathbytes.h"
#include "core/document/posixfile.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr qsizetype kPiece = qsizetype(1) << 20;
constexpr qsizetype kMappedPiece = qsizetype(64) << 20;

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The hash of the whole file behind fd, a piece at a time: mapped from
// the page cache where it can be, else read. False when it cannot be read.
bool hashOfFile(int fd, qint64 size, size_t &hash) {
  ByteHash h;
  off_t at = 0;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Only whole 64 MiB pieces are mapped, and `at` carries over to the read loop below. A 150 MiB
  // file has 128 MiB mapped and 22 MiB read; if a mapping fails, reading takes over from that same
  // offset.
  for (; at + kMappedPiece <= size; at += kMappedPiece) {
    void *piece = ::mmap(nullptr, size_t(kMappedPiece), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, at);
    if (piece == MAP_FAILED) break;
    h.add(QByteArrayView(static_cast<const char *>(piece), kMappedPiece));
    ::munmap(piece, size_t(kMappedPiece));
  }
  QByteArray piece(kPiece, Qt::Uninitialized);
  // Reads until end of file and not up to `size`, so bytes added since the caller's stat are
  // hashed too.
  for (;;) {
    const ssize_t n = ::pread(fd, piece.data(), size_t(piece.size()), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    h.add(QByteArrayView(piece.constData(), n));
    at += n;
  }
  hash = h.result();
  return true;
}

}  // namespace

inline void ByteHash::mixBlock(const char *p) {
  for (int i = 0; i < 4; ++i) {
    quint64 word;
    std::memcpy(&word, p + 8 * i, sizeof word);
    // Multiplying carries changes only towards the higher bits; the shift on the next line brings
    // them back down.
    lanes_[i] = (lanes_[i] ^ word) * kMultiplier;
    lanes_[i] ^= lanes_[i] >> 31;
  }
}

void ByteHash::add(QByteArrayView bytes) {
  const char *p = bytes.data();
  qsizetype left = bytes.size();
  total_ += left;
  if (pending_ > 0) {
    const qsizetype take = std::min(kBlock - pending_, left);
    std::memcpy(tail_ + pending_, p, size_t(take));
    pending_ += take;
    p += take;
    left -= take;
    // Still no full block: returning here keeps tail_ from being overwritten below. With 20 bytes
    // pending, adding 30 uses 12 to finish the block and leaves 18 in tail_.
    if (pending_ < kBlock) return;
    mixBlock(tail_);
    pending_ = 0;
  }
  for (; left >= kBlock; left -= kBlock, p += kBlock) mixBlock(p);
  std::memcpy(tail_, p, size_t(left));
  pending_ = left;
}

size_t ByteHash::result() const {
  // Starting from the length sets apart inputs that differ only in how many bytes they hold.
  quint64 h = quint64(total_);
  for (const quint64 lane : lanes_) h = (h ^ lane) * kMultiplier;
  for (qsizetype i = 0; i < pending_; ++i) h = (h ^ uchar(tail_[i])) * kMultiplier;
  return size_t(h ^ (h >> 29));
}

size_t hashOfBytes(QByteArrayView bytes) {
  ByteHash h;
  h.add(bytes);
  return h.result();
}

FileStamp stampOf(const struct stat &info, QByteArrayView bytes) {
  return stampOf(info, bytes.size(), hashOfBytes(bytes));
}

FileStamp stampOf(const struct stat &info, qint64 size, size_t hash) {
  return FileStamp{quint64(info.st_dev), quint64(info.st_ino), size,
                   nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), hash};
}

bool fileStillMatches(const QString &path, const FileStamp &stamp) {
  const QByteArray name = pathToBytes(path);
  struct stat info {};
  // Only a missing file passes as unchanged; any other failure of stat, such as a denied folder,
  // counts as a change.
  if (::stat(name.constData(), &info) != 0) return errno == ENOENT;
  if (quint64(info.st_dev) == stamp.device && quint64(info.st_ino) == stamp.inode &&
      qint64(info.st_size) == stamp.size && nanoseconds(info.st_mtim) == stamp.mtimeNs &&
      nanoseconds(info.st_ctim) == stamp.ctimeNs)
    return true;
  if (qint64(info.st_size) != stamp.size || !S_ISREG(info.st_mode)) return false;
  // Touched, replaced or rewritten with as many bytes: what counts is
  // whether the bytes differ.
  const FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  size_t hash = 0;
  return fd.isOpen() && hashOfFile(fd.get(), qint64(info.st_size), hash) && hash == stamp.hash;
}

std::optional<FileStamp> currentStamp(const QString &path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the S_ISREG test then turns
  // it away.
  const FileDescriptor fd(
      ::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Taken before hashing and from the open descriptor, so metadata and bytes belong to one inode
  // even if the path is replaced meanwhile.
  FileStamp stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                  nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), 0};
  if (!hashOfFile(fd.get(), stamp.size, stamp.hash)) return std::nullopt;
  return stamp;
}

}  // namespace koromi::document
