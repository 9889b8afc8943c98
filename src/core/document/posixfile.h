#pragma once
// Small helpers shared by the file reader and the file writer.

#include "core/document/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {

// Owns an open file descriptor and closes it when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Gives up ownership, for a caller that closes the descriptor itself.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The stamp of a file with this status and these bytes.
FileStamp stampOf(const struct stat &info, QByteArrayView bytes);
// The same for bytes already hashed (hashOfBytes, ByteHash).
FileStamp stampOf(const struct stat &info, qint64 size, size_t hash);

inline FileError fileError(int code, const QString &path) {
  return FileError{code, path, systemErrorText(code)};
}

}  // namespace koromi::document
