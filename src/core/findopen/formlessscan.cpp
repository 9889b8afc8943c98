#include "core/findopen/formlessscan.h"

#include "core/document/textform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace koromi::findopen {
namespace {

// Whether the file may begin with a byte-order mark: its form is then
// decided as usual.
bool mayBeginWithMark(int fd) {
  unsigned char start = 0;
  if (::pread(fd, &start, 1, 0) != 1) return false;
  return start == 0xEF || start == 0xFE || start == 0xFF;
}

bool isContinuation(char c) { return (uchar(c) & 0xC0) == 0x80; }

// Whether the bytes are valid UTF-8 without a control byte, but for a
// character cut at their start (one that begins before them, unless they
// begin the file) or at their end (unless they end it).
bool controlFreeUtf8Between(QByteArrayView bytes, bool fileStart, bool fileEnd) {
  qsizetype from = 0, to = bytes.size();
  if (!fileStart)
    while (from < std::min<qsizetype>(3, to) && isContinuation(bytes[from])) ++from;
  if (!fileEnd) {
    for (qsizetype lead = to - 1; lead >= std::max(from, to - 3); --lead) {
      const auto b = uchar(bytes[lead]);
      if (b < 0xC0) continue;
      const qsizetype length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (lead + length > to) to = lead;
      break;
    }
  }
  return document::isControlFreeUtf8(bytes.sliced(from, to - from));
}

// Whether the first bytes of a long file read as UTF-8 alone (and never as
// EUC-JP, whatever follows): a look at the first 4 KiB tells most UTF-8
// files. Whether they are valid UTF-8 is asked first: that costs a CP932 or
// EUC-JP file far less than the weighing (about 20 MB a second).
bool startReadsAsUtf8Alone(QByteArrayView start) {
  const QByteArrayView look = start.first(std::min<qsizetype>(start.size(), 4096));
  if (!controlFreeUtf8Between(look, true, false)) return false;
  document::TextFormDetector detector;
  detector.feed(look);
  return detector.readsAsUtf8Alone();
}

// What the bytes of a file are tested for: any form's hit (or a control
// byte), or, in a file whose start reads as UTF-8 alone, a CP932 hit (or a
// byte that is no UTF-8) or a UTF-8 match.
class FormlessTest {
 public:
  FormlessTest(const LineMatcher &matcher, bool utf8Alone) : matcher_(matcher), utf8Alone_(utf8Alone) {}

  // The bytes may begin and end inside a character: that can only make a
  // UTF-8 match seem to be there, never hide one the kept bytes do not hold.
  bool holds(QByteArrayView bytes, bool fileStart, LineMatcher::Scratch &text) const {
    if (!utf8Alone_) return matcher_.anyFormFinder()->holdsControlOrCandidate(bytes);
    if (matcher_.utf8AloneByValidity())
      return !controlFreeUtf8Between(bytes, fileStart, false) || matcher_.matchesUtf8(bytes, text);
    const LineMatcher::Utf8AloneFinders &finders = *matcher_.utf8AloneFinders();
    if (!finders.cp932OrUtf8.holdsControlOrCandidate(bytes)) return false;
    return finders.cp932.holdsControlOrCandidate(bytes) || matcher_.matchesUtf8(bytes, text);
  }

  // The last bytes of the file, once it has ended there.
  bool endHolds(QByteArrayView last) const {
    return utf8Alone_ && matcher_.utf8AloneByValidity() && !controlFreeUtf8Between(last, false, true);
  }

 private:
  const LineMatcher &matcher_;
  const bool utf8Alone_;
};

// How far past `bytesBefore` bytes into the buffer the next cache line
// begins: reads go there, since the kernel copies far slower to an address
// that is not on one.
size_t toCacheLine(const std::vector<char> &buffer, size_t bytesBefore) {
  return size_t(-(reinterpret_cast<uintptr_t>(buffer.data()) + bytesBefore)) & 63;
}

enum class Range { Clear, Holds, Failed, Stopped };

// Reads the file from `start` up to `end` (or its end, when it is shorter
// or end is -1) and tests it read by read; each read begins with the last
// `keep` bytes of the one before, so that a hit cut between two is found.
// The buffer's first bytes, `held` of them, are the ones before start.
Range rangeHolds(int fd, off_t start, off_t end, size_t held, const FormlessTest &test, size_t keep,
                 ScanScratch &scratch, const std::stop_token &stop, int &error) {
  std::vector<char> &buffer = scratch.bytes;
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  if (buffer.size() < readSize + keep + 64) buffer.resize(readSize + keep + 64);
  size_t from = toCacheLine(buffer, held);
  std::memmove(buffer.data() + from, buffer.data(), held);
  size_t filled = from + held;
  for (off_t at = start; end < 0 || at < end;) {
    if (stop.stop_requested()) return Range::Stopped;
    const size_t wanted = end < 0 ? readSize : size_t(std::min<off_t>(off_t(readSize), end - at));
    const ssize_t got = ::pread(fd, buffer.data() + filled, wanted, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return error = errno, Range::Failed;
    const QByteArrayView held(buffer.data() + from, qsizetype(filled - from));
    if (got == 0) return test.endHolds(held) ? Range::Holds : Range::Clear;
    at += got;
    filled += size_t(got);
    if (test.holds(QByteArrayView(buffer.data() + from, qsizetype(filled - from)), false, scratch.text))
      return Range::Holds;
    const size_t kept = std::min(keep, filled - from);
    const size_t next = toCacheLine(buffer, kept);
    std::memmove(buffer.data() + next, buffer.data() + filled - kept, kept);
    from = next;
    filled = next + kept;
  }
  return Range::Clear;
}

// The part of a long UTF-8 file after its first read, in pieces on the
// search's spare threads, each with buffers of its own; then whatever the
// file has grown by.
Range restHolds(int fd, off_t start, off_t fileSize, const FormlessTest &test, size_t keep, ScanScratch &scratch,
                const std::stop_token &stop, int &error) {
  const off_t piece = off_t(std::max<size_t>(scratch.pieceSize, 1));
  const qsizetype count = qsizetype((fileSize - start + piece - 1) / piece);
  // a piece that cannot be read ends them all: the form's reading meets
  // the failure again and tells it
  const bool held = scratch.pieces->runPieces(count, [&](qsizetype i) {
    ScanScratch own;
    own.readSize = scratch.readSize;
    const off_t from = start + off_t(i) * piece, back = std::min<off_t>(off_t(keep), from);
    int pieceError = 0;
    const Range range = rangeHolds(fd, from - back, std::min(from + piece, fileSize), 0, test, keep, own, stop,
                                   pieceError);
    return range != Range::Clear;
  });
  if (stop.stop_requested()) return Range::Stopped;
  if (held) return Range::Holds;
  const off_t back = std::min<off_t>(off_t(keep), fileSize);
  return rangeHolds(fd, fileSize - back, -1, 0, test, keep, scratch, stop, error);
}

}  // namespace

std::optional<FileResult> matchesInNoForm(int fd, off_t fileSize, const LineMatcher &matcher, ScanScratch &scratch,
                                          const std::stop_token &stop) {
  if (mayBeginWithMark(fd)) return std::nullopt;
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  const size_t keep = size_t(std::max(matcher.maxMatchBytes(), matcher.maxMatchUtf8Bytes()));
  // the first read, to see whether the file reads as UTF-8 alone
  std::vector<char> &buffer = scratch.bytes;
  if (buffer.size() < readSize + keep + 64) buffer.resize(readSize + keep + 64);
  char *const onCacheLine = buffer.data() + toCacheLine(buffer, 0);
  ssize_t got;
  do got = ::pread(fd, onCacheLine, readSize, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return FileResult{FileVerdict::Failed, errno};
  const QByteArrayView first(onCacheLine, got);
  // the look at the start pays for itself in a file of some megabytes
  const bool utf8Alone = fileSize >= off_t(8 * readSize) &&
                         (matcher.utf8AloneFinders() || matcher.utf8AloneByValidity()) && startReadsAsUtf8Alone(first);
  const FormlessTest test(matcher, utf8Alone);
  if (test.holds(first, true, scratch.text)) return std::nullopt;
  const size_t held = std::min(keep, size_t(got));
  std::memmove(buffer.data(), onCacheLine + got - held, held);
  int error = 0;
  const bool inPieces = utf8Alone && scratch.pieces && fileSize - got >= off_t(2 * std::max<size_t>(scratch.pieceSize, 1));
  const Range range = inPieces ? restHolds(fd, got, fileSize, test, keep, scratch, stop, error)
                               : rangeHolds(fd, got, -1, held, test, keep, scratch, stop, error);
  switch (range) {
    case Range::Clear: return FileResult{FileVerdict::NoMatch};
    case Range::Stopped: return FileResult{FileVerdict::Stopped};
    case Range::Failed: return FileResult{FileVerdict::Failed, error};
    case Range::Holds: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace koromi::findopen
