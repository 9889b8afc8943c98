#include "findopen/filescan.h"

#include "document/posixfile.h"
#include "findopen/linepieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace koromi::findopen {
namespace {

// Where decoding starts in held bytes that begin with the CR (and the LF of
// a CR LF) that ended the line before.
qsizetype afterLineEnd(const std::vector<char> &buffer, size_t held) {
  if (held == 0 || buffer[0] != '\r') return 0;
  return held > 1 && buffer[1] == '\n' ? 2 : 1;
}

// Reads to the end, handing the matcher every run of complete lines. The CR
// that ends such a run stays in the buffer as the start of the next one, so
// a CR LF split between two reads is still one line end. A line that runs on
// past a piece is handed over in overlapping pieces.
FileResult scanLines(int fd, const LineMatcher &matcher, ScanScratch &scratch, const std::stop_token &stop) {
  std::vector<char> &buffer = scratch.bytes;
  const qsizetype overlap = matcher.maxMatchBytes();
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  const size_t pieceLimit = std::max(readSize, size_t(4 * overlap) + 16);
  size_t held = 0;
  for (;;) {
    if (stop.stop_requested()) return {FileVerdict::Stopped};
    if (buffer.size() < held + readSize) buffer.resize(held + readSize);
    const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {FileVerdict::Failed, errno};
    }
    if (got == 0) {
      const bool found = matcher.matches(QByteArrayView(buffer.data(), qsizetype(held)), scratch.text);
      return {found ? FileVerdict::Match : FileVerdict::NoMatch};
    }
    const void *lastCr = memrchr(buffer.data() + held, '\r', size_t(got));
    held += size_t(got);
    size_t keepFrom;
    if (lastCr) {
      keepFrom = size_t(static_cast<const char *>(lastCr) - buffer.data());
      if (matcher.matches(QByteArrayView(buffer.data(), qsizetype(keepFrom)), scratch.text))
        return {FileVerdict::Match};
    } else if (held >= pieceLimit) {
      const QByteArrayView line(buffer.data(), qsizetype(held));
      const PieceCut cut = cutLongLine(line, afterLineEnd(buffer, held), overlap);
      if (matcher.matches(line.first(cut.end), scratch.text)) return {FileVerdict::Match};
      keepFrom = size_t(cut.nextStart);
    } else {
      continue;
    }
    std::memmove(buffer.data(), buffer.data() + keepFrom, held - keepFrom);
    held -= keepFrom;
  }
}

}  // namespace

FileResult scanFile(const QByteArray &path, bool knownRegular, const LineMatcher &matcher,
                    ScanScratch &scratch, std::stop_token stop) {
  struct stat st;
  if (!knownRegular) {  // a device is never opened: opening one can act on it
    if (::stat(path.constData(), &st) != 0) return {FileVerdict::Failed, errno};
    if (!S_ISREG(st.st_mode)) return {FileVerdict::NotRegular};
  }
  // O_NONBLOCK: should the name have become a FIFO since, open must not wait.
  document::FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return {FileVerdict::Failed, errno};
  if (::fstat(fd.get(), &st) != 0) return {FileVerdict::Failed, errno};
  if (!S_ISREG(st.st_mode)) return {FileVerdict::NotRegular};
  if (!matcher.canMatch()) return {FileVerdict::NoMatch};
  return scanLines(fd.get(), matcher, scratch, stop);
}

}  // namespace koromi::findopen
