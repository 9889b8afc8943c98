#pragma once
// The document file format: plain text, lines ended by CR LF, in CP932 or in
// one of the forms of textform.h.
//
// Reading: a line runs up to the next CR, CR LF or the end of the file; every
// line read gets CR LF after it, so a lone CR becomes CR LF and a lone LF is
// an ordinary character of its line. Writing: the text's own line ends are
// written unchanged, and one CR LF follows only when the text is not empty
// and does not already end with CR LF, so open-and-save never grows a file.
// A file whose line ends are all LF keeps them: its last line gets an LF, and
// writing adds LF only after a text that does not end with one.

#include "core/document/cp932.h"
#include "core/document/fileprogress.h"
#include "core/document/filestamp.h"
#include "core/document/paragraphindex.h"
#include "core/document/textform.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace koromi::document {

struct DocumentText {
  DocumentText() = default;
  DocumentText(QString text, std::vector<cp932::AltForm> altForms)
      : text(std::move(text)), altForms(std::move(altForms)) {}

  QString text;  // lines separated by CR LF, or by LF in an LF file
  std::vector<cp932::AltForm> altForms;
  FileFormat format;
  QByteArray originalBytes;  // a binary file's bytes, written back while unedited
  std::optional<FileStamp> stamp;  // set when read from a file
  // Where the text's paragraphs start, found beside the reading of a file
  // so that the window showing the text need not look through it again.
  std::optional<ParagraphIndex> paragraphs;
  // Where the first byte that the form could not read stands in the text
  // (-1: nowhere), when the reader has looked already.
  std::optional<qsizetype> firstInvalid;
};

// A failed file operation, told to the user in Japanese.
struct FileError {
  int code = 0;     // errno
  QString path;
  QString reason;   // the system's reason in Japanese
};

// FileError::code for a path that names a FIFO, a device or a socket: no
// errno says "not a regular file", so this one is the program's own.
inline constexpr int kErrorNotRegularFile = -1;

struct ReadResult {
  bool ok = false;
  DocumentText document;
  FileError error;
};

// Tells the form of the bytes of a whole file and decodes them under the
// line rule. Every reader of text files (documents and the content search)
// goes through this one function.
DocumentText decodeDocumentBytes(QByteArrayView bytes);

// Reads a whole regular file (never blocks on a FIFO or device), telling
// `progress` after every piece, before and after decoding and while finding
// the paragraphs (and the first unreadable byte). Stopped there, it fails with ECANCELED and gives no text.
ReadResult ReadDocumentFile(const QString &path, FileProgress *progress = nullptr);

// Encodes a document text for writing in its form, with the rule for the
// final line break.
cp932::EncodeResult encodeDocumentText(QStringView text, FileFormat format = {},
                                       std::span<const cp932::AltForm> altForms = {});
// The bytes of `text` in a form whose lines encode each alone (CP932, binary,
// EUC-JP, UTF-8 with or without its mark), without the mark or a final line
// break: a save in pieces encodes each piece so.
cp932::EncodeResult encodeLines(QStringView text, TextForm form,
                                std::span<const cp932::AltForm> altForms);

struct WriteResult {
  bool ok = false;
  FileError error;
  FileStamp stamp;  // of the file as written
};

// Replaces the file at path with bytes; a symbolic link is written through
// to its target, and a file the user may not write is refused.
//
// When a new file can take the old one's place completely (same owner,
// group and mode, extended attributes and ACLs copied, no other hard link),
// a new file beside the target (named as interruptedsave.h says) is written,
// flushed and synced, then renamed over it; on any failure the old file is
// intact and no new file is left, except that when only the final sync of
// the folder fails the file already holds the new bytes and the failure says
// the save may not last.
//
// Otherwise the file is written in place: a copy of its old content is kept
// first (beside it, else in the user's cache folder; see interruptedsave.h),
// removed only once the new bytes are synced and the size checked. On a
// failure the old content is put back; if even that fails, the error names
// the copy.
//
// `progress` is told after every piece written and may stop the save there,
// or right before the new file takes the old one's place: the save then
// fails with ECANCELED and the old file is intact (written in place, its old
// content is put back).
WriteResult writeFileSafely(const QString &path, QByteArrayView bytes,
                            FileProgress *progress = nullptr);

// Bytes that come a piece at a time, so that a long text is written while it
// is encoded and never held whole.
class BytePieces {
 public:
  virtual ~BytePieces() = default;
  // The next piece, or false when there is none: all came, or stopped().
  virtual bool next(QByteArray &piece) = 0;
  // Whether the pieces ended before the bytes did.
  virtual bool stopped() const = 0;
  // About how many bytes there are in all, for the progress.
  virtual qint64 sizeGuess() const = 0;
};

// The same, writing each piece as it comes where the new file takes the old
// one's place; a file written in place is written only once every piece has
// come. When the pieces stop, nothing is written and the old file is intact
// (the result is a failure with ECANCELED).
WriteResult writeFileSafely(const QString &path, BytePieces &pieces,
                            FileProgress *progress = nullptr);

// The Japanese text for a system error number.
QString systemErrorText(int errnum);

}  // namespace koromi::document
