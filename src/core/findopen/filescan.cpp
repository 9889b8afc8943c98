#include "core/findopen/filescan.h"

#include "core/document/posixfile.h"
#include "core/document/iso2022jp.h"
#include "core/document/textform.h"
#include "core/findopen/eucjpforms.h"
#include "core/findopen/formlessscan.h"
#include "core/findopen/lineendcounter.h"
#include "core/findopen/linepieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace koromi::findopen {
namespace {

// Where decoding starts in held bytes that begin with the line end (and the
// LF of a CR LF) that ended the line before.
qsizetype afterLineEnd(const std::vector<char> &buffer, size_t held, char lineEnd) {
  if (held == 0 || buffer[0] != lineEnd) return 0;
  return lineEnd == '\r' && held > 1 && buffer[1] == '\n' ? 2 : 1;
}

// Counts the line ends where the search string makes the file's line break
// matter.
std::optional<LineEndCounter> lineEndsFor(const LineMatcher &matcher) {
  return matcher.lineBreakNeeded() ? std::optional(LineEndCounter()) : std::nullopt;
}

// A match counts only in a file whose line break the search string needs.
bool counts(bool matched, const std::optional<LineEndCounter> &lineEnds, const LineMatcher &matcher) {
  return matched && (!lineEnds || lineEnds->lineBreak() == *matcher.lineBreakNeeded());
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
  if (start.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))  // else binary, as opening reads it
    return fileSize % 4 == 0 ? std::optional(TextForm::Utf32Le) : std::nullopt;
  if (fileSize % 4 == 0 && start.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) return TextForm::Utf32Be;
  if (fileSize % 2 != 0) return std::nullopt;
  if (start.startsWith("\xFF\xFE")) return TextForm::Utf16Le;
  if (start.startsWith("\xFE\xFF")) return TextForm::Utf16Be;
  return std::nullopt;
}

bool isUtf8(document::TextForm form) {
  return form == document::TextForm::Utf8 || form == document::TextForm::Utf8Bom;
}

struct ByteScan {
  FileResult result;
  document::TextForm form;       // the file's form
  document::TextForm matchedAs;  // how its lines were matched
};

bool canMatchAs(document::TextForm form, const LineMatcher &matcher) {
  if (form == document::TextForm::EucJp) return matcher.canMatchEucJp();
  return isUtf8(form) ? matcher.canMatch() : matcher.canMatchCp932();
}

// Whether lines matched as `matchedAs` were matched as the form reads them.
bool readAlike(document::TextForm form, document::TextForm matchedAs) {
  using document::TextForm;
  return isUtf8(form) == isUtf8(matchedAs) && (form == TextForm::EucJp) == (matchedAs == TextForm::EucJp);
}

// Matches a run of whole lines (or a piece of a long line) as the form reads it.
bool pieceMatches(document::TextForm form, const LineMatcher &matcher, QByteArrayView bytes,
                  LineMatcher::Scratch &scratch) {
  if (form == document::TextForm::EucJp) return matcher.matchesEucJp(bytes, scratch);
  return isUtf8(form) ? matcher.matchesUtf8(bytes, scratch) : matcher.matches(bytes, scratch);
}

PieceCut cutLongLineAs(document::TextForm form, QByteArrayView line, qsizetype start, qsizetype overlap) {
  if (form == document::TextForm::EucJp) return eucjpforms::cutLongLine(line, start, overlap);
  return isUtf8(form) ? cutLongUtf8Line(line, start, overlap) : cutLongLine(line, start, overlap);
}

// Reads from the start to the end, handing the matcher every run of complete
// lines, matched as CP932, UTF-8 or EUC-JP (`matchAs`). The line end (CR, or LF for
// a search string with a CR) that ends such a run stays in the buffer as the
// start of the next one, so a CR LF split between two reads is still one
// line end. A line that runs on past a piece is
// handed over in overlapping pieces. After a match the rest is only read for
// its form (a NUL byte further on makes it binary) and, where that matters,
// its line break.
// With `detect` the form is learnt on the way: a byte-order mark decides it
// at the first read (UTF-16 is left to the caller); a file whose first read
// already shows UTF-8 (or EUC-JP) is matched as that form from the start.
ByteScan scanBytes(int fd, off_t fileSize, document::TextForm matchAs, bool detect, const LineMatcher &matcher,
                   ScanScratch &scratch, const std::stop_token &stop) {
  using document::TextForm;
  auto ended = [&](FileVerdict verdict, int error = 0) { return ByteScan{{verdict, error}, matchAs, matchAs}; };
  if (::lseek(fd, 0, SEEK_SET) != 0) return ended(FileVerdict::Failed, errno);
  std::vector<char> &buffer = scratch.bytes;
  const size_t readSize = std::max<size_t>(scratch.readSize, 1);
  document::TextFormDetector detector;
  std::optional<LineEndCounter> lineEnds = lineEndsFor(matcher);
  const char lineEnd = matcher.lineEnd();
  bool matched = false;
  bool done = !canMatchAs(matchAs, matcher);  // matched, or can never match
  size_t skip = matchAs == TextForm::Utf8Bom ? 3 : 0;  // the mark is no text
  size_t held = 0;
  for (bool first = true;; first = false) {
    if (stop.stop_requested()) return ended(FileVerdict::Stopped);
    if (done && !detect && !lineEnds) return ended(matched ? FileVerdict::Match : FileVerdict::NoMatch);
    ssize_t got = readMore(fd, buffer, held, readSize);
    if (got < 0) return ended(FileVerdict::Failed, errno);
    char *const fresh = buffer.data() + held;
    const bool atEnd = got == 0;
    if (first && detect) {
      char start[4];
      QByteArrayView head(fresh, got);
      if (got > 0 && got < 4) head = QByteArrayView(start, std::max<ssize_t>(0, ::pread(fd, start, 4, 0)));
      if (const auto marked = formByMark(head, fileSize)) {
        if (!isUtf8(*marked)) return {{FileVerdict::NoMatch}, *marked, *marked};
        matchAs = *marked;
        skip = 3;
        detect = false;
        done = !canMatchAs(matchAs, matcher);
      }
    }
    if (detect) {
      detector.feed(QByteArrayView(fresh, got));
      if (first && matchAs == TextForm::Cp932) {
        if (const TextForm early = detector.finish(); early == TextForm::Utf8 || early == TextForm::EucJp) {
          matchAs = early;
          done = !canMatchAs(matchAs, matcher);
        }
      }
    }
    if (skip > 0) {
      const size_t dropped = std::min(skip, size_t(got));
      std::memmove(fresh, fresh + dropped, size_t(got) - dropped);
      got -= ssize_t(dropped);
      skip -= dropped;
    }
    if (lineEnds) lineEnds->feed(QByteArrayView(fresh, got));
    if (atEnd) {
      const TextForm form = detect ? detector.finish() : matchAs;
      if (!done) matched = pieceMatches(matchAs, matcher, QByteArrayView(buffer.data(), qsizetype(held)), scratch.text);
      matched = counts(matched, lineEnds, matcher);
      return {{matched ? FileVerdict::Match : FileVerdict::NoMatch}, form, matchAs};
    }
    if (done || got == 0) continue;  // after a match held stays 0: the bytes are read over
    // A search string without CR or LF matches no line end, so UTF-8 lines
    // need not be handed over whole: the bytes go in pieces as a long
    // line's do, without a look for the last line end of every read (a file
    // whose lines end in LF alone holds no CR at all).
    const bool wholeLines = !isUtf8(matchAs) || matcher.lineBreakNeeded();
    const void *lastCr = wholeLines ? memrchr(fresh, lineEnd, size_t(got)) : nullptr;
    held += size_t(got);
    const qsizetype overlap = isUtf8(matchAs) ? matcher.maxMatchUtf8Bytes() : matcher.maxMatchBytes();
    const size_t pieceLimit = std::max(readSize, size_t(4 * overlap) + 16);
    size_t keepFrom;
    if (lastCr) {
      keepFrom = size_t(static_cast<const char *>(lastCr) - buffer.data());
      matched = pieceMatches(matchAs, matcher, QByteArrayView(buffer.data(), qsizetype(keepFrom)), scratch.text);
    } else if (held >= pieceLimit) {
      const QByteArrayView line(buffer.data(), qsizetype(held));
      const qsizetype start = afterLineEnd(buffer, held, lineEnd);
      const PieceCut cut = cutLongLineAs(matchAs, line, start, overlap);
      matched = pieceMatches(matchAs, matcher, line.first(cut.end), scratch.text);
      keepFrom = size_t(cut.nextStart);
    } else {
      continue;
    }
    if (matched) keepFrom = held, done = true;
    std::memmove(buffer.data(), buffer.data() + keepFrom, held - keepFrom);
    held -= keepFrom;
  }
}

// The last index of `unit` in text, or -1; eight units at a time, since a
// file whose lines end in LF alone holds no CR at all.
qsizetype lastIndexOfUnit(QStringView text, char16_t unit) {
  const char16_t *t = text.utf16();
  qsizetype i = text.size();
#if defined(__x86_64__)
  const __m128i wanted = _mm_set1_epi16(short(unit));
  for (; i >= 8; i -= 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i - 8));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)))
      return i - 8 + (31 - __builtin_clz(unsigned(mask))) / 2;
  }
#endif
  while (--i >= 0)
    if (t[i] == unit) return i;
  return -1;
}

// Decodes what of the bytes makes whole characters and returns how many
// bytes it took; the rest waits for the next read. At the end everything is
// decoded, a cut unit as invalid.
size_t decodeWhole(document::TextForm form, const char *data, size_t size, bool atEnd, QString &out,
                   iso2022jp::ReadState &iso) {
  using document::TextForm;
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  switch (form) {
    case TextForm::Utf16Le:
    case TextForm::Utf16Be: {
      const size_t units = size / 2;
      const bool big = form == TextForm::Utf16Be;
      for (size_t i = 0; i < units; ++i, p += 2)
        out.append(QChar(char16_t(big ? p[0] << 8 | p[1] : p[1] << 8 | p[0])));
      return atEnd ? size : units * 2;  // a last odd byte is no character
    }
    case TextForm::Utf32Le:
    case TextForm::Utf32Be: {
      const size_t whole = size / 4 * 4;
      if (!document::decodeUtf32Append(QByteArrayView(data, qsizetype(whole)), form == TextForm::Utf32Be, out))
        out.append(QChar(u'\uFFFD'));  // opening reads such a file as binary
      return atEnd ? size : whole;
    }
    default:
      iso2022jp::decodeAppend(QByteArrayView(data, qsizetype(size)), out, iso);
      if (atEnd) iso2022jp::finish(out, iso);
      return size;
  }
}

// A file in UTF-16, UTF-32 or ISO-2022-JP: decoded read by read,
// its lines matched as text in pieces as the bytes of the other forms are.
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
  iso2022jp::ReadState iso;
  std::optional<LineEndCounter> lineEnds = lineEndsFor(matcher);
  bool matched = false;  // then the rest is read only for its line ends
  for (;;) {
    if (stop.stop_requested()) return {FileVerdict::Stopped};
    const ssize_t got = readMore(fd, buffer, held, readSize);
    if (got < 0) return {FileVerdict::Failed, errno};
    held += size_t(got);
    const size_t from = std::min(skip, held);
    skip -= from;
    const qsizetype before = text.size();
    const size_t used = from + decodeWhole(form, buffer.data() + from, held - from, got == 0, text, iso);
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
    if (lineEnds) lineEnds->feed(QStringView(text).sliced(before));
    if (!matched && got == 0) matched = matcher.matchesText(text);
    if (got == 0) return {counts(matched, lineEnds, matcher) ? FileVerdict::Match : FileVerdict::NoMatch};
    if (matched) {
      text.resize(0);
      continue;
    }
    const qsizetype lastEnd = lastIndexOfUnit(QStringView(text).sliced(before), char16_t(matcher.lineEnd()));
    qsizetype keepFrom;
    if (lastEnd >= 0) {
      keepFrom = before + lastEnd;
      matched = matcher.matchesText(QStringView(text).first(keepFrom));
    } else if (text.size() >= pieceLimit) {
      const qsizetype end = textCutAtOrBefore(text, text.size() - 1);
      matched = matcher.matchesText(QStringView(text).first(end));
      keepFrom = textCutAtOrBefore(text, end - overlap);
    } else {
      continue;
    }
    if (matched && !lineEnds) return {FileVerdict::Match};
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
  if (matcher.anyFormFinder())
    if (const std::optional<FileResult> result = matchesInNoForm(fd.get(), st.st_size, matcher, scratch, stop))
      return *result;
  using document::TextForm;
  const ByteScan scan = scanBytes(fd.get(), st.st_size, TextForm::Cp932, true, matcher, scratch, stop);
  if (scan.result.verdict == FileVerdict::Failed || scan.result.verdict == FileVerdict::Stopped)
    return scan.result;
  switch (scan.form) {
    case TextForm::Binary: return {FileVerdict::Binary};
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
    case TextForm::Utf32Le:
    case TextForm::Utf32Be:
    case TextForm::Iso2022Jp: return scanDecoded(fd.get(), scan.form, matcher, scratch, stop);
    default:
      if (readAlike(scan.form, scan.matchedAs)) return scan.result;
      // the file is not what its first read suggested: matched again as it is
      return scanBytes(fd.get(), st.st_size, scan.form, false, matcher, scratch, stop).result;
  }
}

}  // namespace koromi::findopen
