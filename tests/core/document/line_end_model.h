#pragma once
// The line ends a file has after it is opened and saved without edits,
// worked out byte by byte (shared by the tests and the fuzz target).

#include <QByteArray>

namespace koromi::test {

// What open-and-save makes of a file: a file with LF line ends and no CR
// gains an LF when its last line has none; in any other file every CR not
// followed by LF gains an LF, then a non-empty file that does not end with
// CR LF gains one.
inline QByteArray lineEndsAsWrittenBack(QByteArrayView bytes) {
  if (!bytes.contains('\r') && bytes.contains('\n'))
    return bytes.endsWith('\n') ? bytes.toByteArray() : bytes.toByteArray() + '\n';
  QByteArray out;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    out += bytes[i];
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) out += '\n';
  }
  if (!out.isEmpty() && !out.endsWith("\r\n")) out += "\r\n";
  return out;
}

}  // namespace koromi::test
