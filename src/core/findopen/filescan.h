#pragma once
// Reads one file and tells whether a line of it holds the search string.
// The file is read in the form that opening it would give it (CP932, UTF-8,
// EUC-JP, ISO-2022-JP, UTF-16, UTF-32); a binary file is passed over. A file without a byte-order mark is
// matched as CP932 while it is read, with its form told on the way, or as
// UTF-8 or EUC-JP when its first read already shows that form; should it
// turn out to be another, it is read once more as that form. Where the
// search string can be searched by its bytes in every such form, a file
// is first only searched for them: without a hit it matches in no form,
// and its form is never weighed.
// Only regular files are read: a FIFO, socket or device is never opened for
// reading, so it can neither block the search nor be disturbed by it.

#include "core/findopen/linematcher.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stop_token>
#include <vector>

namespace koromi::findopen {

enum class FileVerdict { Match, NoMatch, NotRegular, Binary, Failed, Stopped };

struct FileResult {
  FileVerdict verdict = FileVerdict::NoMatch;
  int error = 0;  // errno when Failed
};

// Runs numbered pieces of one file's search on the search's threads that
// have nothing else to do, and on the calling one.
class PieceRunner {
 public:
  // Runs task(0) .. task(count - 1) until one returns true (then no more
  // start) and the ones started have ended; whether one did.
  virtual bool runPieces(qsizetype count, const std::function<bool(qsizetype)> &task) = 0;

 protected:
  ~PieceRunner() = default;
};

// Buffers kept by one searching thread from file to file, and the threads
// that may help it with a long file.
struct ScanScratch {
  std::vector<char> bytes;
  LineMatcher::Scratch text;
  QString decoded;  // held text of a UTF-8 or UTF-16 file
  // one read, and the least piece of a long line: small enough that the
  // bytes just read are still in the processor's cache for the matcher
  size_t readSize = size_t(1) << 18;
  // where a long UTF-8 file may be searched in pieces of pieceSize bytes
  PieceRunner *pieces = nullptr;
  size_t pieceSize = size_t(1) << 23;
};

// path is the file's name as bytes; knownRegular skips the look before
// opening when a folder listing has just told the type. The file is read in
// pieces that end at a line end, or, within a line longer than a piece, at a
// character; reading stops at the first matching line or when stop is
// requested.
FileResult scanFile(const QByteArray &path, bool knownRegular, const LineMatcher &matcher,
                    ScanScratch &scratch, std::stop_token stop = {});

}  // namespace koromi::findopen
