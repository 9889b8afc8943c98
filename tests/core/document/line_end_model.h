#pragma once
// The line ends a file has after it is opened and saved without edits,
// worked out byte by byte (shared by the tests and the fuzz target).

#include <QByteArray>

namespace koromi::test {

// What open-and-save makes of a file: a file whose line ends are mostly LF
// (lone LFs at least as many as the ends with a CR) gains an LF when its
// last line has none and keeps every CR; in any other file every CR not
// followed by LF gains an LF, then a non-empty file that does not end with
// CR LF gains one.
inline QByteArray lineEndsAsWrittenBack(QByteArrayView bytes) {
  qsizetype loneLf = 0, withCr = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      ++withCr;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] == '\n') {
      ++loneLf;
    }
  }
  if (loneLf > 0 && loneLf >= withCr)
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
