#include "core/document/textfile.h"

#include "core/document/pathbytes.h"
#include "core/document/posixfile.h"


#include <algorithm>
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

bool endsWithLineBreak(QStringView text, LineBreak lineBreak) {
  return text.endsWith(lineBreakText(lineBreak));
}

bool hasLfOnly(QByteArrayView bytes) {
  if (bytes.isEmpty()) return false;
  const size_t size = size_t(bytes.size());
  return !std::memchr(bytes.data(), CR, size) && std::memchr(bytes.data(), LF, size);
}

// Decodes bytes with `decodeAppend`, a lone CR getting an LF after it. A CR
// is never part of a multibyte character in CP932 or UTF-8, so the pieces
// between lone CRs decode as the whole would. Decoding stops, and false is
// returned, where `decodeAppend` returns false.
template <typename DecodeAppend>
bool decodeLines(QByteArrayView bytes, QString &text, DecodeAppend decodeAppend) {
  qsizetype start = 0;
  for (qsizetype cr = nextLoneCr(bytes, 0); cr >= 0; cr = nextLoneCr(bytes, cr + 1)) {
    if (!decodeAppend(bytes.data() + start, cr + 1 - start)) return false;
    text.append(QChar(LF));
    start = cr + 1;
  }
  return decodeAppend(bytes.data() + start, bytes.size() - start);
}

// UTF-16 units, with the line rule applied to characters.
void decodeUtf16Lines(QByteArrayView bytes, bool bigEndian, QString &text) {
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  const qsizetype units = bytes.size() / 2;
  text.reserve(units + 2);
  for (qsizetype i = 0; i < units; ++i, p += 2) {
    const char16_t unit = bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
    if (!text.isEmpty() && text.back() == QChar(CR) && unit != LF) text.append(QChar(LF));
    text.append(QChar(unit));
  }
  if (!text.isEmpty() && text.back() == QChar(CR)) text.append(QChar(LF));
}

// UTF-8 under the line rule, stopping at the first invalid byte; whether
// there was none.
bool decodeUtf8Lines(QByteArrayView bytes, QString &text) {
  return decodeLines(bytes, text, [&](const char *data, qsizetype size) {
    return decodeUtf8Append(data, size, text, true);
  });
}

// The line rule's line break after a last line that has none.
void endLastLine(DocumentText &document) {
  QString &text = document.text;
  if (!text.isEmpty() && !endsWithLineBreak(text, document.format.lineBreak))
    text.append(lineBreakText(document.format.lineBreak));
}

LineBreak lineBreakOfText(QStringView text) {
  return !text.contains(QChar(CR)) && text.contains(QChar(LF)) ? LineBreak::Lf : LineBreak::CrLf;
}

// Reads from fd until the end of the file, a piece at a time; `expectedSize`
// is a first guess (the file may grow or shrink while it is read). Returns 0
// or an errno.
int readToEnd(int fd, qsizetype expectedSize, QByteArray &bytes, FileProgress *progress) {
  bytes.resize(expectedSize + 1);  // one spare byte shows the end without a resize
  qsizetype filled = 0;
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

// Reads a whole regular file (never blocks on a FIFO or device).
bool readWholeFile(const QString &path, QByteArray &bytes, struct stat &info, FileError &error,
                   FileProgress *progress) {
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
  if (const int code = readToEnd(fd.get(), qsizetype(info.st_size), bytes, progress)) {
    error = fileError(code, path);
    return false;
  }
  return true;
}

}  // namespace

DocumentText decodeDocumentBytes(QByteArrayView bytes) {
  DocumentText document;
  if (bytes.isEmpty()) return document;
  // Decoding never yields more UTF-16 units than bytes; each lone CR gains
  // an LF and the last line may gain CR LF.
  document.text.reserve(bytes.size() + countLoneCrs(bytes) + 2);
  const std::optional<TextForm> marked = formByMarkOrNul(bytes);
  // Decoding UTF-8 that stops at the first invalid byte is the UTF-8 test,
  // as detectTextForm makes it, done once.
  if (!marked && decodeUtf8Lines(bytes, document.text) && utf8Wins(bytes)) {
    document.format.form = TextForm::Utf8;
    if (hasLfOnly(bytes)) document.format.lineBreak = LineBreak::Lf;
    endLastLine(document);
    return document;
  }
  document.text.resize(0);  // keeps the room reserved
  document.format.form = marked.value_or(TextForm::Cp932);
  const QByteArrayView body = bytes.sliced(byteOrderMark(document.format.form).size());
  QString &text = document.text;
  switch (document.format.form) {
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      decodeLines(body, text, [&](const char *data, qsizetype size) { return decodeUtf8Append(data, size, text); });
      if (hasLfOnly(body)) document.format.lineBreak = LineBreak::Lf;
      break;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
      decodeUtf16Lines(body, document.format.form == TextForm::Utf16Be, text);
      document.format.lineBreak = lineBreakOfText(text);
      break;
    case TextForm::Binary:
      document.originalBytes = QByteArray(bytes.data(), bytes.size());
      [[fallthrough]];
    case TextForm::Cp932:
      decodeLines(body, text, [&](const char *data, qsizetype size) {
        cp932::decodeAppend(data, size, text, &document.altForms);
        return true;
      });
      if (document.format.form == TextForm::Cp932 && hasLfOnly(body))
        document.format.lineBreak = LineBreak::Lf;
      break;
  }
  endLastLine(document);
  return document;
}

ReadResult ReadDocumentFile(const QString &path, FileProgress *progress) {
  ReadResult result;
  try {
    QByteArray bytes;
    struct stat info {};
    if (!readWholeFile(path, bytes, info, result.error, progress)) return result;
    const qint64 size = bytes.size();
    if (!mayProceed(progress, size, size)) {
      result.error = fileError(ECANCELED, path);
      return result;
    }
    result.document = decodeDocumentBytes(bytes);
    result.document.stamp = stampOf(info, bytes);
    if (!mayProceed(progress, size, size)) {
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

cp932::EncodeResult encodeDocumentText(QStringView text, FileFormat format,
                                       std::span<const cp932::AltForm> altForms) {
  const QStringView lineBreak = lineBreakText(format.lineBreak);
  const bool addLineBreak = !text.isEmpty() && !text.endsWith(lineBreak);
  QString ended;  // only for the forms that cannot add bytes cheaply
  cp932::EncodeResult result;
  switch (format.form) {
    case TextForm::Cp932:
    case TextForm::Binary:
      result = cp932::encode(text, altForms);
      break;
    case TextForm::Utf8:
    case TextForm::Utf8Bom:
      result = encodeUtf8(text);
      break;
    case TextForm::Utf16Le:
    case TextForm::Utf16Be:
      result.bytes = encodeUtf16(text, format.form == TextForm::Utf16Be);
      if (addLineBreak) result.bytes.append(encodeUtf16(lineBreak, format.form == TextForm::Utf16Be));
      result.bytes.prepend(byteOrderMark(format.form));
      return result;
  }
  if (addLineBreak) result.bytes.append(format.lineBreak == LineBreak::Lf ? "\n" : "\r\n");
  if (const QByteArrayView mark = byteOrderMark(format.form); !mark.isEmpty())
    result.bytes.prepend(mark);
  return result;
}

}  // namespace koromi::document
