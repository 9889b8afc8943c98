#include "textfile.h"

#include "document/pathbytes.h"
#include "posixfile.h"


#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koromi::document {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Index of the next CR at or after `from` that is not followed by LF, or -1.
// Only such a CR changes on reading: it gets an LF after it.
qsizetype nextLoneCr(QByteArrayView bytes, qsizetype from) {
  const char *data = bytes.data();
  const qsizetype size = bytes.size();
  while (from < size) {
    const void *hit = std::memchr(data + from, CR, size_t(size - from));
    if (!hit) return -1;
    const qsizetype at = static_cast<const char *>(hit) - data;
    if (at + 1 == size || data[at + 1] != LF) return at;
    from = at + 2;
  }
  return -1;
}

qsizetype countLoneCrs(QByteArrayView bytes) {
  qsizetype count = 0;
  for (qsizetype at = nextLoneCr(bytes, 0); at >= 0; at = nextLoneCr(bytes, at + 1)) ++count;
  return count;
}

bool endsWithCrLf(QStringView text) { return text.endsWith(u"\r\n"); }

// Reads from fd until the end of the file; `expectedSize` is a first guess
// (the file may grow or shrink while it is read). Returns 0 or an errno.
int readToEnd(int fd, qsizetype expectedSize, QByteArray &bytes) {
  bytes.resize(expectedSize + 1);  // one spare byte shows the end without a resize
  qsizetype filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    filled += n;
  }
  bytes.truncate(filled);
  return 0;
}

}  // namespace

DocumentText decodeDocumentBytes(QByteArrayView bytes) {
  DocumentText document;
  if (bytes.isEmpty()) return document;
  // Decoding never yields more UTF-16 units than bytes; each lone CR gains
  // an LF and the last line may gain CR LF.
  document.text.reserve(bytes.size() + countLoneCrs(bytes) + 2);
  qsizetype start = 0;
  for (qsizetype cr = nextLoneCr(bytes, 0); cr >= 0; cr = nextLoneCr(bytes, cr + 1)) {
    cp932::decodeAppend(bytes.data() + start, cr + 1 - start, document.text, &document.altForms);
    document.text.append(QChar(LF));
    start = cr + 1;
  }
  cp932::decodeAppend(bytes.data() + start, bytes.size() - start, document.text,
                      &document.altForms);
  if (!endsWithCrLf(document.text)) document.text.append(u"\r\n");
  return document;
}

ReadResult ReadDocumentFile(const QString &path) {
  ReadResult result;
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  const FileDescriptor fd(
      ::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    result.error = fileError(errno, path);
    return result;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    result.error = fileError(errno, path);
    return result;
  }
  if (S_ISDIR(info.st_mode)) {
    result.error = fileError(EISDIR, path);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = fileError(kErrorNotRegularFile, path);
    return result;
  }
  try {
    QByteArray bytes;
    if (const int code = readToEnd(fd.get(), qsizetype(info.st_size), bytes)) {
      result.error = fileError(code, path);
      return result;
    }
    result.document = decodeDocumentBytes(bytes);
  } catch (const std::bad_alloc &) {
    result.document = {};
    result.error = fileError(ENOMEM, path);
    return result;
  }
  result.ok = true;
  return result;
}

cp932::EncodeResult encodeDocumentText(QStringView text, std::span<const cp932::AltForm> altForms) {
  cp932::EncodeResult result = cp932::encode(text, altForms);
  if (!text.isEmpty() && !endsWithCrLf(text)) result.bytes.append("\r\n");
  return result;
}

}  // namespace koromi::document
