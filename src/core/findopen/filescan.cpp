#include "findopen/filescan.h"

#include "document/posixfile.h"
#include "document/textform.h"
#include "findopen/linepieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace koromi::findopen {
namespace {

// Where decoding starts in held bytes that begin with the CR (and the LF of
// a CR LF) that ended the line before.
qsizetype afterLineEnd(const std::vector<char> &buffer, size_t held) {
  if (held == 0 || buffer[0] != '\r') return 0;
  return held > 1 && buffer[1] == '\n' ? 2 : 1;
}

// Reads into the buffer after the `held` bytes; 0 at the end, -1 on failure.
ssize_t readMore(int fd, std::vector<char> &buffer, size_t held, size_t readSize) {
  if (buffer.size() < held + readSize) buffer.resize(held + readSize);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// The form that a byte-order mark at the start gives, when the file's size
// lets it stand.
std::optional<document::TextForm> formByMark(QByteArrayView start, off_t fileSize) {
  using document::TextForm;
  if (start.startsWith("\xEF\xBB\xBF")) return TextForm::Utf8Bom;
  if (fileSize % 2 != 0) return std::nullopt;
  if (start.startsWith("\xFF\xFE")) return TextForm::Utf16Le;
  if (start.startsWith("\xFE\xFF")) return TextForm::Utf16Be;
  return std::nullopt;
}

struct Cp932Scan {
  FileResult result;
  document::TextForm form = document::TextForm::Cp932;
};

// Reads to the end, handing the matcher every run of complete lines. The CR
// that ends such a run stays in the buffer as the start of the next one, so
// a CR LF split between two reads is still one line end. A line that runs on
// past a piece is handed over in overlapping pieces. After a match the rest
// is only read for its form (a NUL byte further on makes it binary).
Cp932Scan scanCp932(int fd, off_t fileSize, const LineMatcher &matcher, ScanScratch &scratch,
                    const std::stop_token &stop) {
  std::vector<char> &buffer = scratch.bytes;
  const qsizetype overlap = matcher.maxMatchBytes();
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  const size_t pieceLimit = std::max(readSize, size_t(4 * overlap) + 16);
  document::TextFormDetector detector;
  bool matched = false;
  size_t held = 0;
  for (bool first = true;; first = false) {
    if (stop.stop_requested()) return {{FileVerdict::Stopped}};
    const ssize_t got = readMore(fd, buffer, held, readSize);
    if (got < 0) return {{FileVerdict::Failed, errno}};
    if (first) {
      char start[3];
      QByteArrayView head(buffer.data(), got);
      if (got > 0 && got < 3) head = QByteArrayView(start, std::max<ssize_t>(0, ::pread(fd, start, 3, 0)));
      if (const auto marked = formByMark(head, fileSize)) return {{FileVerdict::NoMatch}, *marked};
    }
    if (got == 0) {
      const document::TextForm form = detector.finish();
      if (!matched && form == document::TextForm::Cp932)
        matched = matcher.matches(QByteArrayView(buffer.data(), qsizetype(held)), scratch.text);
      return {{matched ? FileVerdict::Match : FileVerdict::NoMatch}, form};
    }
    detector.feed(QByteArrayView(buffer.data() + held, got));
    if (matched) continue;  // held stays 0: the bytes are read over
    const void *lastCr = memrchr(buffer.data() + held, '\r', size_t(got));
    held += size_t(got);
    size_t keepFrom;
    if (lastCr) {
      keepFrom = size_t(static_cast<const char *>(lastCr) - buffer.data());
      matched = matcher.matches(QByteArrayView(buffer.data(), qsizetype(keepFrom)), scratch.text);
    } else if (held >= pieceLimit) {
      const QByteArrayView line(buffer.data(), qsizetype(held));
      const PieceCut cut = cutLongLine(line, afterLineEnd(buffer, held), overlap);
      matched = matcher.matches(line.first(cut.end), scratch.text);
      keepFrom = size_t(cut.nextStart);
    } else {
      continue;
    }
    if (matched) keepFrom = held;
    std::memmove(buffer.data(), buffer.data() + keepFrom, held - keepFrom);
    held -= keepFrom;
  }
}

// Decodes the bytes that make whole characters, keeping the rest (a UTF-8
// sequence or a UTF-16 unit cut by the read) at the buffer's start.
size_t decodeWhole(document::TextForm form, const char *data, size_t size, bool atEnd, QString &out) {
  using document::TextForm;
  if (form == TextForm::Utf16Le || form == TextForm::Utf16Be) {
    const size_t units = size / 2;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const bool big = form == TextForm::Utf16Be;
    for (size_t i = 0; i < units; ++i, p += 2)
      out.append(QChar(char16_t(big ? p[0] << 8 | p[1] : p[1] << 8 | p[0])));
    return atEnd ? size : units * 2;  // a last odd byte is no character
  }
  size_t whole = size;
  if (!atEnd) {
    for (size_t i = size; i > 0 && i + 3 >= size; --i) {
      const auto b = static_cast<unsigned char>(data[i - 1]);
      if (b < 0x80) break;
      if (b < 0xC0) continue;
      const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (size - (i - 1) < length) whole = i - 1;
      break;
    }
  }
  document::decodeUtf8Append(data, qsizetype(whole), out);
  return whole;
}

// A file in UTF-8 or UTF-16: decoded read by read, its lines matched as text
// in pieces as the CP932 bytes are.
FileResult scanDecoded(int fd, document::TextForm form, const LineMatcher &matcher, ScanScratch &scratch,
                       const std::stop_token &stop) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return {FileVerdict::Failed, errno};
  std::vector<char> &buffer = scratch.bytes;
  QString &text = scratch.decoded;
  text.resize(0);
  const qsizetype overlap = matcher.maxMatchUnits();
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  const qsizetype pieceLimit = std::max<qsizetype>(qsizetype(readSize), 4 * overlap + 16);
  size_t skip = size_t(document::byteOrderMark(form).size());
  size_t held = 0;
  for (;;) {
    if (stop.stop_requested()) return {FileVerdict::Stopped};
    const ssize_t got = readMore(fd, buffer, held, readSize);
    if (got < 0) return {FileVerdict::Failed, errno};
    held += size_t(got);
    const size_t from = std::min(skip, held);
    skip -= from;
    const qsizetype before = text.size();
    const size_t used = from + decodeWhole(form, buffer.data() + from, held - from, got == 0, text);
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
    if (got == 0) return {matcher.matchesText(text) ? FileVerdict::Match : FileVerdict::NoMatch};
    const qsizetype lastCr = QStringView(text).sliced(before).lastIndexOf(u'\r');
    qsizetype keepFrom;
    if (lastCr >= 0) {
      keepFrom = before + lastCr;
      if (matcher.matchesText(QStringView(text).first(keepFrom))) return {FileVerdict::Match};
    } else if (text.size() >= pieceLimit) {
      const qsizetype end = textCutAtOrBefore(text, text.size() - 1);
      if (matcher.matchesText(QStringView(text).first(end))) return {FileVerdict::Match};
      keepFrom = textCutAtOrBefore(text, end - overlap);
    } else {
      continue;
    }
    text.remove(0, keepFrom);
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
  const Cp932Scan scan = scanCp932(fd.get(), st.st_size, matcher, scratch, stop);
  switch (scan.form) {
    case document::TextForm::Cp932: return scan.result;
    case document::TextForm::Binary: return {FileVerdict::Binary};
    default:
      if (scan.result.verdict == FileVerdict::Failed || scan.result.verdict == FileVerdict::Stopped)
        return scan.result;
      return scanDecoded(fd.get(), scan.form, matcher, scratch, stop);
  }
}

}  // namespace koromi::findopen
