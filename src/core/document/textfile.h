#pragma once
// The document file format: plain CP932 text, lines ended by CR LF.
//
// Reading: a line runs up to the next CR, CR LF or the end of the file; every
// line read gets CR LF after it, so a lone CR becomes CR LF and a lone LF is
// an ordinary character of its line. Writing: the text's own line ends are
// written unchanged, and one CR LF follows only when the text is not empty
// and does not already end with CR LF, so open-and-save never grows a file.

#include "cp932.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace koromi::document {

struct DocumentText {
  QString text;  // lines separated by CR LF
  std::vector<cp932::AltForm> altForms;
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

// Applies the line rule to the bytes of a whole file.
DocumentText decodeDocumentBytes(QByteArrayView bytes);

// Reads a whole regular file (never blocks on a FIFO or device).
ReadResult ReadDocumentFile(const QString &path);

// Encodes a document text for writing, with the final CR LF rule.
cp932::EncodeResult encodeDocumentText(QStringView text,
                                       std::span<const cp932::AltForm> altForms = {});

struct WriteResult {
  bool ok = false;
  FileError error;
};

// Replaces the file at path with bytes, atomically: a new file beside the
// target is written, flushed and synced, then renamed over it, keeping the
// target's mode, owner and group; a symbolic link is written through to its
// target. On any failure the old file is intact and no temporary file is left,
// with one exception: when only the final sync of the folder fails, the file
// already holds the new bytes, and the failure says the save may not last.
WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes);

// The Japanese text for a system error number.
QString systemErrorText(int errnum);

}  // namespace koromi::document
