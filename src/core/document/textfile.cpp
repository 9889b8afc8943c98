#include "core/document/textfile.h"

#include "core/document/gaptext.h"
#include "core/document/pathbytes.h"
#include "core/document/piecework.h"
#include "core/document/posixfile.h"
#include "core/document/splitdecoder.h"
#include "core/document/eucjp.h"
#include "core/document/iso2022jp.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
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

bool endsWithLineBreak(QStringView text, LineBreak lineBreak) {
  return text.endsWith(lineBreakText(lineBreak));
}

// Counted in blocks, without a branch per unit, so that the compiler counts
// many units at once: a CR LF is a CR with an LF behind it, a lone CR or LF
// is one that is not part of such a pair.
template <typename Unit>
LineEndCounts countLineEnds(const Unit *data, qsizetype size) {
  qsizetype cr = 0, lf = 0, crLf = 0;
  constexpr qsizetype Block = 1 << 16;
  for (qsizetype from = 0; from < size; from += Block) {
    const qsizetype to = std::min(size, from + Block);
    const qsizetype pairsTo = std::min(size - 1, to);  // a pair needs the unit behind
    unsigned blockCr = 0, blockLf = 0, blockCrLf = 0;
    for (qsizetype i = from; i < to; ++i) {
      blockCr += data[i] == Unit(CR);
      blockLf += data[i] == Unit(LF);
    }
    for (qsizetype i = from; i < pairsTo; ++i)
      blockCrLf += (data[i] == Unit(CR)) & (data[i + 1] == Unit(LF));
    cr += blockCr, lf += blockLf, crLf += blockCrLf;
  }
  return {crLf, cr - crLf, lf - crLf};
}

// Told how far decoding has read the bytes, after each piece of whole lines:
// the reader of a file gives back the memory of what is read as it goes.
using Consumed = std::function<void(const char *upTo)>;

// Where a piece that starts at `from` ends: behind the first LF from a
// piece's length on, or at the end.
qsizetype pieceEnd(QByteArrayView bytes, qsizetype from) {
  const qsizetype at = from + kProgressPiece;
  if (at >= bytes.size()) return bytes.size();
  const void *lf = std::memchr(bytes.data() + at, LF, size_t(bytes.size() - at));
  return lf ? static_cast<const char *>(lf) - bytes.data() + 1 : bytes.size();
}

// Decodes bytes with `decodeAppend`; where `loneCrs`, a lone CR gets an LF
// after it. A CR is never part of a multibyte character in any of the byte forms,
// so the pieces between lone CRs decode as the whole would. Decoding stops,
// and false is returned, where `decodeAppend` returns false.
template <typename DecodeAppend>
bool decodeLinesOfPiece(QByteArrayView bytes, bool loneCrs, QString &text, DecodeAppend &decodeAppend) {
  if (!loneCrs) return decodeAppend(bytes.data(), bytes.size());
  qsizetype start = 0;
  for (qsizetype cr = nextLoneCr(bytes, 0); cr >= 0; cr = nextLoneCr(bytes, cr + 1)) {
    if (!decodeAppend(bytes.data() + start, cr + 1 - start)) return false;
    text.append(QChar(LF));
    start = cr + 1;
  }
  return decodeAppend(bytes.data() + start, bytes.size() - start);
}

// The same, told to `consumed` a piece of whole lines at a time (neither
// an LF nor a CR before it is ever split from what it belongs to).
template <typename DecodeAppend>
bool decodeLines(QByteArrayView bytes, bool loneCrs, QString &text, const Consumed &consumed,
                 DecodeAppend decodeAppend) {
  if (!consumed) return decodeLinesOfPiece(bytes, loneCrs, text, decodeAppend);
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype end = pieceEnd(bytes, at);
    if (!decodeLinesOfPiece(bytes.sliced(at, end - at), loneCrs, text, decodeAppend)) return false;
    consumed(bytes.data() + end);
    at = end;
  }
  return true;
}

// Decoded UTF-16 or UTF-32 text under the line rule: under CR LF a lone CR
// gets an LF after it.
void applyLineRule(QString &text, LineBreak lineBreak) {
  if (lineBreak == LineBreak::Lf || !text.contains(QChar(CR))) return;
  QString ruled = GapText::withRoom(text.size() + countLineEnds(text.utf16(), text.size()).loneCr);
  for (qsizetype i = 0; i < text.size(); ++i) {
    ruled.append(text[i]);
    if (text[i] == QChar(CR) && (i + 1 == text.size() || text[i + 1] != QChar(LF))) ruled.append(QChar(LF));
  }
  text = std::move(ruled);
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype units = bytes.size() / 2;
  QString text = GapText::withRoom(units);
  text.resize(units);
  char16_t *o = reinterpret_cast<char16_t *>(text.data());
  for (qsizetype i = 0; i < units; ++i, p += 2)
    o[i] = bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
  return text;
}

// The line rule's line break after a last line that has none.
void endLastLine(DocumentText &document) {
  QString &text = document.text;
  if (!text.isEmpty() && !endsWithLineBreak(text, document.format.lineBreak))
    text.append(lineBreakText(document.format.lineBreak));
}

// The text of a file in one of the forms that hold CR and LF as bytes;
// `loneCrs` when it holds lone CRs that gain an LF.
void decodeByteForm(QByteArrayView body, DocumentText &document, bool loneCrs,
                    const Consumed &consumed = {}) {
  QString &text = document.text;
  switch (document.format.form) {
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      decodeLines(body, loneCrs, text, consumed, [&](const char *data, qsizetype size) {
        return decodeUtf8Append(data, size, text);
      });
      break;
    case TextForm::EucJp:
      decodeLines(body, loneCrs, text, consumed, [&](const char *data, qsizetype size) {
        eucjp::decodeAppend(data, size, text, &document.altForms);
        return true;
      });
      break;
    case TextForm::Iso2022Jp: {
      iso2022jp::ReadState state;
      decodeLines(body, loneCrs, text, consumed, [&](const char *data, qsizetype size) {
        iso2022jp::decodeAppend(QByteArrayView(data, size), text, state);
        return true;
      });
      iso2022jp::finish(text, state);
      break;
    }
    default:
      decodeLines(body, loneCrs, text, consumed, [&](const char *data, qsizetype size) {
        cp932::decodeAppend(data, size, text, &document.altForms);
        return true;
      });
      break;
  }
}

// Reads from fd until the end of the file, a piece at a time, behind the
// `filled` bytes read so far; `expectedSize` is a first guess (the file may
// grow while it is read). Returns 0 or an errno.
int readRest(int fd, qsizetype expectedSize, QByteArray &bytes, qsizetype filled,
             FileProgress *progress) {
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const size_t want = size_t(std::min(bytes.size() - filled, kProgressPiece));
    const ssize_t n = ::read(fd, bytes.data() + filled, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    filled += n;
    if (!mayProceed(progress, filled, expectedSize)) return ECANCELED;
  }
  bytes.truncate(filled);
  return 0;
}

// The buffer for a file of `size` bytes: one spare byte shows the end
// without a resize.
void makeReadBuffer(QByteArray &bytes, qsizetype size) {
  bytes.resize(size + 1);
  cp932::preferHugePages(bytes.data(), size_t(bytes.size()));
}

// Reads from fd until the end of the file; the file may grow or shrink
// while it is read. Returns 0 or an errno.
int readToEnd(int fd, qsizetype expectedSize, QByteArray &bytes, FileProgress *progress) {
  makeReadBuffer(bytes, expectedSize);
  return readRest(fd, expectedSize, bytes, 0, progress);
}

// Files this long are read and decoded a piece at a time on several threads.
constexpr qint64 kSplitReading = qint64(4) << 20;
constexpr int kShortRead = -1;
// Decoded in pieces smaller than those read, so that threads that other
// programs hold up leave less for the others to wait for.
constexpr qsizetype kDecodedPiece = qsizetype(2) << 20;

// What a long read finds out about the bytes as they come in, on threads
// of their own that follow the pieces in their order: their hash and form.
struct ReadAlong {
  ByteHash hash;
  TextFormDetector detector{TextFormDetector::Cp932Count::WhenDeciding};
  bool whole = false;  // both saw every byte of the file as it was read
};

// The same for a long file, its pieces read side by side; told as each
// comes in its order. A file that shrank meanwhile is read again whole.
int readInPieces(int fd, qsizetype expectedSize, QByteArray &bytes, FileProgress *progress,
                 ReadAlong &along) {
  makeReadBuffer(bytes, expectedSize);
  char *const buffer = bytes.data();
  const qsizetype count = (expectedSize + kProgressPiece - 1) / kProgressPiece;
  const auto pieceOf = [&](qsizetype k) {
    const qsizetype from = k * kProgressPiece;
    return QByteArrayView(buffer + from, std::min(kProgressPiece, expectedSize - from));
  };
  const int threads = PieceWork::threadsForMemory();
  const qsizetype followers = threads >= 3 ? 2 : 0;  // each needs a thread, and a reader one
  std::vector<int> failures(size_t(count), 0);
  bool shrank = false;
  {
    PieceWork reading(followers + count, threads, [&](PieceWork &work, qsizetype task) {
      if (task < followers) {
        for (qsizetype k = 0; k < count; ++k) {
          if (!work.waitFor(followers + k) || failures[size_t(k)] != 0) return;
          if (task == 0)
            along.hash.add(pieceOf(k));
          else
            along.detector.feed(pieceOf(k));
        }
        return;
      }
      const qsizetype k = task - followers;
      const QByteArrayView piece = pieceOf(k);
      for (qsizetype at = 0; at < piece.size();) {
        const qsizetype from = k * kProgressPiece + at;
        const ssize_t n = ::pread(fd, buffer + from, size_t(piece.size() - at), off_t(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          failures[size_t(k)] = n < 0 ? errno : kShortRead;
          return;
        }
        at += n;
      }
    });
    for (qsizetype k = 0; k < count && !shrank; ++k) {
      reading.waitFor(followers + k);
      if (failures[size_t(k)] > 0) return failures[size_t(k)];
      shrank = failures[size_t(k)] == kShortRead;
      if (!shrank && !mayProceed(progress, std::min(expectedSize, (k + 1) * kProgressPiece), expectedSize))
        return ECANCELED;
    }
    for (qsizetype task = 0; task < followers; ++task) reading.waitFor(task);
  }
  // A read that raced with a truncation can end whole with zeros where the
  // cut page's bytes were: the size the file has now tells.
  struct stat now {};
  if (!shrank && ::fstat(fd, &now) == 0 && now.st_size < off_t(expectedSize)) shrank = true;
  if (shrank) {
    if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
    return readToEnd(fd, expectedSize, bytes, progress);
  }
  // what the file gained meanwhile
  if (::lseek(fd, off_t(expectedSize), SEEK_SET) < 0) return errno;
  const int code = readRest(fd, expectedSize, bytes, expectedSize, progress);
  along.whole = followers > 0 && code == 0 && bytes.size() == expectedSize;
  return code;
}

// Reads a whole regular file (never blocks on a FIFO or device).
bool readWholeFile(const QString &path, QByteArray &bytes, struct stat &info, FileError &error,
                   FileProgress *progress, ReadAlong &along) {
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  const FileDescriptor fd(
      ::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    error = fileError(errno, path);
    return false;
  }
  if (::fstat(fd.get(), &info) != 0) {
    error = fileError(errno, path);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = fileError(S_ISDIR(info.st_mode) ? EISDIR : kErrorNotRegularFile, path);
    return false;
  }
  const qsizetype size = qsizetype(info.st_size);
  if (const int code = size >= kSplitReading ? readInPieces(fd.get(), size, bytes, progress, along)
                                             : readToEnd(fd.get(), size, bytes, progress)) {
    error = fileError(code, path);
    return false;
  }
  return true;
}

// A binary file keeps its bytes for an unedited save; its text is what
// CP932 reads, under the CR LF rule.
DocumentText binaryDocument(QByteArrayView bytes) {
  DocumentText document;
  document.format.form = TextForm::Binary;
  document.originalBytes = bytes.toByteArray();
  const qsizetype loneCrs = countByteLineEnds(bytes).loneCr;
  document.text = GapText::withRoom(bytes.size() + loneCrs + 2);
  decodeByteForm(bytes, document, loneCrs > 0);
  endLastLine(document);
  return document;
}

}  // namespace

namespace {

// `counts`, where given, are the line ends of the bytes, counted already.
DocumentText decodeBytes(QByteArrayView bytes, TextForm form, const Consumed &consumed,
                         std::optional<LineEndCounts> counts = std::nullopt) {
  DocumentText document;
  if (bytes.isEmpty()) return document;
  document.format.form = form;
  const QByteArrayView body = bytes.sliced(byteOrderMark(document.format.form).size());
  QString &text = document.text;
  switch (document.format.form) {
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
      text = decodeUtf16(body, document.format.form == TextForm::Utf16Be);
      break;
    case TextForm::Utf32Le:
    case TextForm::Utf32Be:
      text = GapText::withRoom(body.size() / 2);  // a character takes two units at most
      if (decodeUtf32Append(body, document.format.form == TextForm::Utf32Be, text)) break;
      // a unit that is no character: the file is no text
      return binaryDocument(bytes);
    case TextForm::Binary:
      return binaryDocument(bytes);
    default: {
      // a mark holds neither CR nor LF
      if (!counts) counts = countByteLineEnds(body);
      document.format.lineBreak = lineBreakOf(*counts);
      const qsizetype loneCrs = document.format.lineBreak == LineBreak::Lf ? 0 : counts->loneCr;
      // Decoding never yields more UTF-16 units than bytes; each lone CR
      // gains an LF and the last line may gain CR LF.
      text = GapText::withRoom(body.size() + loneCrs + 2);
      decodeByteForm(body, document, loneCrs > 0, consumed);
      endLastLine(document);
      return document;
    }
  }
  document.format.lineBreak = lineBreakOf(countLineEnds(text.utf16(), text.size()));
  applyLineRule(text, document.format.lineBreak);
  endLastLine(document);
  return document;
}

// firstInvalidUnit, looking through blocks without a branch per unit first:
// a read text seldom holds a byte its form could not read.
qsizetype firstUnreadByte(QStringView text) {
  constexpr qsizetype Block = 512;
  const char16_t *units = text.utf16();
  for (qsizetype from = 0; from < text.size(); from += Block) {
    const qsizetype length = std::min(Block, text.size() - from);
    bool any = false;  // a unit of the range that holds the unread bytes
    for (qsizetype i = from; i < from + length; ++i) any |= (units[i] & 0xFF00) == cp932::kInvalidByteBase;
    if (any) {
      if (const qsizetype at = firstInvalidUnit(text.sliced(from, length)); at >= 0) return from + at;
    }
  }
  return -1;
}

// Gives the memory of the bytes in front of `upTo` back to the system, a
// page at a time, from `released` on; nothing reads them again.
void releaseReadPages(const char *&released, const char *upTo) {
  const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(released) + page - 1) & ~(page - 1);
  const uintptr_t to = uintptr_t(upTo) & ~(page - 1);
  if (to <= from) return;
  madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
  released = reinterpret_cast<const char *>(to);
}

void releasePages(const char *from, const char *to) {
  const char *released = from;
  releaseReadPages(released, to);
}

// The paragraphs and the first unread byte of a text read whole; false when
// stopped.
bool indexText(DocumentText &document, qint64 size, FileProgress *progress) {
  ParagraphIndex &paragraphs = document.paragraphs.emplace();
  if (!paragraphs.rebuild(document.text, [&](qsizetype) { return mayProceed(progress, size, size); }))
    return false;
  document.firstInvalid = firstUnreadByte(document.text);
  return true;
}

// A short file, read and decoded on the calling thread.
bool decodeWhole(QByteArray &bytes, const struct stat &info, DocumentText &document,
                 FileProgress *progress) {
  const qint64 size = bytes.size();
  if (!mayProceed(progress, size, size)) return false;
  // Stamped first: decoding gives back the bytes' memory behind it.
  const FileStamp stamp = stampOf(info, bytes);
  const char *released = bytes.constData();
  document = decodeBytes(bytes, bytes.isEmpty() ? TextForm::Cp932 : detectTextForm(bytes),
                         [&](const char *upTo) { releaseReadPages(released, upTo); });
  document.stamp = stamp;
  bytes = {};
  return indexText(document, size, progress);
}

// A long file: the line ends and CP932 length of each piece found side by
// side (with the hash and the form, where the reading did not find them
// along the way); a CP932 text then decoded a piece on each thread, any
// other form whole. The bytes' memory goes back behind the
// decoding, so that the peak is the text and some pieces, not both whole.
bool decodeInPieces(QByteArray &bytes, const struct stat &info, const ReadAlong &along,
                    DocumentText &document, FileProgress *progress) {
  const qint64 size = bytes.size();
  const int threads = PieceWork::threadsForMemory();
  SplitDecoder decoder(bytes, kDecodedPiece);
  // what the reading did not find out along the way is found beside the scans
  size_t hash = along.whole ? along.hash.result() : 0;
  std::optional<TextForm> form = along.whole ? along.detector.finishIfCounted() : std::nullopt;
  {
    PieceWork looking(decoder.pieceCount() + 2, threads, [&](PieceWork &, qsizetype k) {
      if (k == 0) {
        if (!along.whole) hash = hashOfBytes(bytes);
      } else if (k == 1) {
        if (!form) form = along.whole ? detectCountingCp932(bytes) : detectTextForm(bytes);
      } else {
        decoder.scan(k - 2);  // counted as CP932 while the form may still be being told
      }
    });
    looking.waitForAll();
  }
  if (!mayProceed(progress, size, size)) return false;
  const FileStamp stamp = stampOf(info, size, hash);
  if (form != TextForm::Cp932) {
    const char *released = bytes.constData();
    document = decodeBytes(bytes, *form, [&](const char *upTo) { releaseReadPages(released, upTo); },
                           decoder.lineEnds());
    document.stamp = stamp;
    bytes = {};
    return indexText(document, size, progress);
  }
  document.format = {TextForm::Cp932, lineBreakOf(decoder.lineEnds())};
  document.stamp = stamp;
  decoder.prepare(document.format.lineBreak);
  {
    PieceWork decoding(decoder.pieceCount(), threads, [&](PieceWork &, qsizetype k) {
      decoder.decode(k, releasePages);
    });
    for (qsizetype k = 0; k < decoder.pieceCount(); ++k) {
      decoding.waitFor(k);
      if (!mayProceed(progress, size, size)) return false;
    }
  }
  bytes = {};
  decoder.finish(document);
  return true;
}

}  // namespace

DocumentText decodeDocumentBytes(QByteArrayView bytes) {
  return bytes.isEmpty() ? DocumentText() : decodeBytes(bytes, detectTextForm(bytes), {});
}

ReadResult ReadDocumentFile(const QString &path, FileProgress *progress) {
  ReadResult result;
  try {
    QByteArray bytes;
    struct stat info {};
    ReadAlong along;
    if (!readWholeFile(path, bytes, info, result.error, progress, along)) return result;
    const qint64 size = bytes.size();
    if (size >= kSplitReading ? !decodeInPieces(bytes, info, along, result.document, progress)
                              : !decodeWhole(bytes, info, result.document, progress)) {
      result.document = {};
      result.error = fileError(ECANCELED, path);
      return result;
    }
  } catch (const std::bad_alloc &) {
    result.document = {};
    result.error = fileError(ENOMEM, path);
    return result;
  }
  result.ok = true;
  return result;
}

cp932::EncodeResult encodeLines(QStringView text, TextForm form,
                                std::span<const cp932::AltForm> altForms) {
  switch (form) {
    case TextForm::EucJp:
      return eucjp::encode(text, altForms);
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      return encodeUtf8(text);
    default:
      return cp932::encode(text, altForms);
  }
}

cp932::EncodeResult encodeDocumentText(QStringView text, FileFormat format,
                                       std::span<const cp932::AltForm> altForms) {
  const QStringView lineBreak = lineBreakText(format.lineBreak);
  const bool addLineBreak = !text.isEmpty() && !text.endsWith(lineBreak);
  // the forms whose last line break is not a matter of appending bytes
  const auto ended = [&] { return addLineBreak ? text.toString() + lineBreak.toString() : text.toString(); };
  cp932::EncodeResult result;
  switch (format.form) {
    case TextForm::Cp932:
    case TextForm::Binary:
    case TextForm::EucJp:
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      result = encodeLines(text, format.form, altForms);
      break;
    case TextForm::Iso2022Jp:
      // the line break goes inside, where the text is back in ASCII
      result = iso2022jp::encode(ended());
      return result;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
      result.bytes = encodeUtf16(text, format.form == TextForm::Utf16Be);
      if (addLineBreak) result.bytes.append(encodeUtf16(lineBreak, format.form == TextForm::Utf16Be));
      result.bytes.prepend(byteOrderMark(format.form));
      return result;
    case TextForm::Utf32Le:
    case TextForm::Utf32Be:
      result = encodeUtf32(ended(), format.form == TextForm::Utf32Be);
      result.bytes.prepend(byteOrderMark(format.form));
      return result;
  }
  if (addLineBreak) result.bytes.append(format.lineBreak == LineBreak::Lf ? "\n" : "\r\n");
  if (const QByteArrayView mark = byteOrderMark(format.form); !mark.isEmpty())
    result.bytes.prepend(mark);
  return result;
}

}  // namespace koromi::document
