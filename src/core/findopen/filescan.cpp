#include "findopen/filescan.h"

#include "document/posixfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace koromi::findopen {
namespace {

constexpr size_t kReadSize = size_t(1) << 20;

// Reads to the end, handing the matcher every run of complete lines. The CR
// that ends such a run stays in the buffer as the start of the next one, so
// a CR LF split between two reads is still one line end.
FileResult scanLines(int fd, const LineMatcher &matcher, ScanScratch &scratch,
                     const std::atomic<bool> *stop) {
  std::vector<char> &buffer = scratch.bytes;
  size_t held = 0;
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return {FileVerdict::Stopped};
    if (buffer.size() < held + kReadSize) buffer.resize(held + kReadSize);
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
    if (!lastCr) continue;
    const size_t complete = size_t(static_cast<const char *>(lastCr) - buffer.data());
    if (matcher.matches(QByteArrayView(buffer.data(), qsizetype(complete)), scratch.text))
      return {FileVerdict::Match};
    std::memmove(buffer.data(), buffer.data() + complete, held - complete);
    held -= complete;
  }
}

}  // namespace

FileResult scanFile(const QByteArray &path, bool knownRegular, const LineMatcher &matcher,
                    ScanScratch &scratch, const std::atomic<bool> *stop) {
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
