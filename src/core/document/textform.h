#pragma once
// The forms a text file comes in, and how its bytes are told apart.
//
// A file that starts with a byte-order mark is UTF-8 or UTF-16 as the mark
// says. Any other file that holds a NUL byte is binary. A file that is valid
// UTF-8 with non-ASCII bytes, and that the CP932 reader could not read
// without an invalid byte, is UTF-8; every other file is CP932, so a file
// that reads as CP932 reads exactly as it always has.

#include "core/document/cp932.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace koromi::document {

enum class TextForm : std::uint8_t { Cp932, Utf8, Utf8Bom, Utf16Le, Utf16Be, Binary };

// The line break that Enter, Paste and the last line of a file get: CR LF,
// except in a file whose line ends are all LF.
enum class LineBreak : std::uint8_t { CrLf, Lf };

struct FileFormat {
  TextForm form = TextForm::Cp932;
  LineBreak lineBreak = LineBreak::CrLf;
  friend bool operator==(const FileFormat &, const FileFormat &) = default;
};

// How the form is shown to the user, for instance "UTF-8・LF".
QString formatName(FileFormat format);

QStringView lineBreakText(LineBreak lineBreak);

// Which form the bytes of a whole file are in (the line break aside).
TextForm detectTextForm(QByteArrayView bytes);

// The form that a byte-order mark or a NUL byte gives; nullopt when neither
// decides, and the text is UTF-8 or CP932 by utf8Wins.
std::optional<TextForm> formByMarkOrNul(QByteArrayView bytes);
// For bytes that are valid UTF-8: whether they are UTF-8 rather than CP932.
bool utf8Wins(QByteArrayView validUtf8);

// Tells the form of a file fed in chunks of any size, as detectTextForm
// would tell it from the whole, keeping only a few bytes between chunks.
class TextFormDetector {
 public:
  void feed(QByteArrayView chunk);
  TextForm finish() const;  // once the whole file was fed

 private:
  void checkUtf8(QByteArrayView chunk);
  void checkCp932(QByteArrayView chunk);

  QByteArray start_;  // the first bytes, for a byte-order mark
  qint64 size_ = 0;
  bool sawNul_ = false;
  bool utf8Valid_ = true;
  QByteArray utf8Tail_;  // a sequence that runs on into the next chunk
  bool cp932Invalid_ = false;
  int cp932Lead_ = -1;  // a lead byte whose partner is in the next chunk
};

// The bytes that start a file of this form (the byte-order mark).
QByteArrayView byteOrderMark(TextForm form);

// UTF-8 with the bytes that are part of no valid sequence read as
// U+DC00 + byte, like the CP932 reader's, and written back as that byte.
// With `stopAtInvalid`, decoding stops at such a byte instead and returns
// false (what was appended so far is left in `out`).
bool decodeUtf8Append(const char *data, qsizetype size, QString &out, bool stopAtInvalid = false);
bool isValidUtf8(QByteArrayView bytes);

// Writes text as UTF-8 or UTF-16, with no byte-order mark. A lone surrogate
// U+DC80-U+DCFF gives its byte in UTF-8; any other lone surrogate cannot be
// written in UTF-8 and becomes '?', counted in the result. UTF-16 writes
// every unit as it is.
cp932::EncodeResult encodeUtf8(QStringView text);
QByteArray encodeUtf16(QStringView text, bool bigEndian);

}  // namespace koromi::document
