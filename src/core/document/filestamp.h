#pragma once
// What a file was when it was read or written, to notice that another
// program changed it since. The stamp is compared first; only a file whose
// stamp moved while its size stayed is read again, in pieces, to compare its
// bytes with the hash of what was read or written.

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

namespace koromi::document {

struct FileStamp {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  // The inode's change time: no program can set it, so a modification time
  // put back (touch -r) still shows here.
  qint64 ctimeNs = 0;
  size_t hash = 0;  // of the file's bytes
};

// Four independent lanes of multiply-and-mix over 8-byte words: it only has
// to tell a changed file from the one read, and must keep up with reading.
// Bytes may come in pieces of any size; the hash is that of the whole.
class ByteHash {
 public:
  void add(QByteArrayView bytes);
  size_t result() const;

 private:
  static constexpr qsizetype kBlock = 32;
  void mixBlock(const char *p);

  quint64 lanes_[4] = {1, 2, 3, 4};
  char tail_[kBlock] = {};
  qsizetype pending_ = 0;
  qint64 total_ = 0;
};

size_t hashOfBytes(QByteArrayView bytes);

// Whether the file at path still is what `stamp` describes: false when
// another program changed or replaced it. A file that is gone counts as
// unchanged (writing it again loses nothing). Never holds more than a piece
// of the file in memory.
bool fileStillMatches(const QString &path, const FileStamp &stamp);

// The stamp of the file at path as it is now, its bytes hashed a piece at a
// time; none when it cannot be read.
std::optional<FileStamp> currentStamp(const QString &path);

}  // namespace koromi::document
