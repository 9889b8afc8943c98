#pragma once
// The forms a text file comes in, and how its bytes are told apart.
//
// A byte-order mark decides first (UTF-8, UTF-32, UTF-16). Any other file
// that holds a NUL byte is binary. A 7-bit file with ISO-2022-JP escapes,
// written the way this program writes them, is ISO-2022-JP. Otherwise each
// of UTF-8, CP932 and EUC-JP reads the bytes, and the reading that looks
// most like text wins: valid UTF-8 with a multibyte character is UTF-8
// unless another reading is plainly better Japanese or Latin text (the
// share of kana, of common kanji, of accented letters inside words...);
// UTF-8 but for a few bytes is still UTF-8; everything else is CP932, so a
// file that reads as CP932 reads exactly as it always has. A file of many
// control bytes that no form reads well is binary.

#include "core/document/cp932.h"
#include "core/document/iso2022jp.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace koromi::document {

enum class TextForm : std::uint8_t {
  Cp932, Utf8, Utf8Bom, Utf16Le, Utf16Be, Binary, EucJp, Iso2022Jp, Utf32Le, Utf32Be
};

// The line break that Enter, Paste and the last line of a file get: CR LF,
// except in a file whose line ends are mostly LF. In such a file LF alone
// ends a line and a CR is a character of its line.
enum class LineBreak : std::uint8_t { CrLf, Lf };

// The line ends of a file, told apart.
struct LineEndCounts {
  qsizetype crLf = 0;
  qsizetype loneCr = 0;
  qsizetype loneLf = 0;
};
// LF where lone LFs are at least as many as the line ends with a CR; a file
// without line ends keeps CR LF.
LineBreak lineBreakOf(const LineEndCounts &counts);

struct FileFormat {
  TextForm form = TextForm::Cp932;
  LineBreak lineBreak = LineBreak::CrLf;
  friend bool operator==(const FileFormat &, const FileFormat &) = default;
};

// How the form is shown to the user, for instance "UTF-8・LF".
QString formatName(FileFormat format);
// The name of the form alone, for instance "EUC-JP".
QString textFormName(TextForm form);

QStringView lineBreakText(LineBreak lineBreak);

// Tells the form of a file fed in chunks of any size, as detectTextForm
// tells it from the whole. The bytes are weighed in stretches that end at
// a byte below 0x40, where every form's reading starts afresh; only the
// unfinished stretch is kept between chunks. Once UTF-8 is the only reading
// left in the running, what remains to be told is whether the rest is
// valid UTF-8 and how many control bytes and NULs it holds: that is checked
// in one pass over each chunk, and only a chunk with invalid bytes is
// decoded to count them.
class TextFormDetector {
 public:
  // Once CP932 is the only reading left, its invalid bytes decide the form
  // only of a file of many control bytes. A caller that can feed the bytes
  // again may leave them uncounted (`WhenDeciding`): the whole file is then
  // not read twice, once here and once by the decoder.
  enum class Cp932Count : std::uint8_t { Always, WhenDeciding };
  explicit TextFormDetector(Cp932Count cp932Count = Cp932Count::Always);
  void feed(QByteArrayView chunk);
  TextForm finish() const;  // once the whole file was fed; counting `Always`
  // As finish, or nullopt where CP932's invalid bytes went uncounted and
  // would decide: the bytes must then be weighed again with `Always`.
  std::optional<TextForm> finishIfCounted() const;
  // Whether the bytes so far read as UTF-8 alone, the other readings out,
  // and EUC-JP can never be the form whatever follows: its reading already
  // holds too many invalid bytes. (CP932 stays the form of a file that
  // turns out to be no UTF-8 either.)
  bool readsAsUtf8Alone() const;

  // What one reading (UTF-8, CP932, EUC-JP) made of the bytes so far.
  struct Reading {
    qint64 invalid = 0;    // bytes read as invalid
    qint64 multibyte = 0;  // characters of more than one byte
    qint64 score = 0;      // how much the characters look like text
    bool beaten = false;   // another reading's score is far ahead
    bool out() const;      // too many invalid bytes to be this form, or beaten
  };

 private:
  void weighInPieces(QByteArrayView stretches);
  void weigh(QByteArrayView stretch);
  bool onlyUtf8Left() const;
  void feedOnlyUtf8(QByteArrayView chunk);
  void weighUtf8(QByteArrayView stretch, bool valid, bool scored);
  void settle();
  std::optional<TextForm> decide() const;

  QByteArray start_;  // the first bytes, for a byte-order mark
  QByteArray pending_;  // the unfinished stretch
  qint64 size_ = 0;
  qint64 controls_ = 0;  // control bytes that text does not hold
  bool sawNul_ = false;
  bool sawHigh_ = false;  // a byte above 0x7F
  Cp932Count cp932Count_;
  bool cp932Uncounted_ = false;  // stretches were left unweighed as CP932
  Reading utf8_, cp932_, eucJp_;
  iso2022jp::ReadState iso_;
  QString scratch_;
};

// Which form the bytes of a whole file are in (the line break aside).
TextForm detectTextForm(QByteArrayView bytes);
// The same by a detector that weighs the CP932 reading all along: for bytes
// that one deciding only when needed has seen and left undecided.
TextForm detectCountingCp932(QByteArrayView bytes);

// The bytes that start a file of this form (the byte-order mark).
QByteArrayView byteOrderMark(TextForm form);

// UTF-8 with the bytes that are part of no valid sequence read as
// U+DC00 + byte, like the CP932 reader's, and written back as that byte.
// With `stopAtInvalid`, decoding stops at such a byte instead and returns
// false (what was appended so far is left in `out`).
bool decodeUtf8Append(const char *data, qsizetype size, QString &out, bool stopAtInvalid = false);
bool isValidUtf8(QByteArrayView bytes);
// Valid UTF-8 holding neither a NUL nor a control byte that text does not
// hold (01-07, 0E-1A, 1C-1F, 7F): one pass made for long stretches.
bool isControlFreeUtf8(QByteArrayView bytes);
// Whether the EUC-JP reader reads every byte as part of a character, as
// eucjp::firstInvalidByte tells, but from tables of the valid pairs and
// triples learnt from the reader once, without decoding.
bool isValidEucJp(QByteArrayView bytes);

// Writes text as UTF-8, UTF-16 or UTF-32, with no byte-order mark. A lone surrogate
// U+DC80-U+DCFF gives its byte in UTF-8; any other lone surrogate cannot be
// written in UTF-8 and becomes '?', counted in the result. UTF-16 writes
// every unit as it is.
cp932::EncodeResult encodeUtf8(QStringView text);
QByteArray encodeUtf16(QStringView text, bool bigEndian);
cp932::EncodeResult encodeUtf32(QStringView text, bool bigEndian);
// UTF-32 units, appended as UTF-16; false at a unit that is no character.
bool decodeUtf32Append(QByteArrayView bytes, bool bigEndian, QString &out);

// The index of the first unit of a decoded text that stands for a byte its
// form could not read (U+DC00-U+DCFF, kept as it was), or -1. With the line
// breaks of its form this gives the line and column of the first bad byte.
qsizetype firstInvalidUnit(QStringView text);

}  // namespace koromi::document
