/*
 * Converts between ISO-2022-JP bytes and UTF-16 text. Reading is a state machine whose ReadState
 * survives from one piece to the next, so finish() must follow the last piece to settle a pending
 * escape or lead byte. Both directions share modeFor(): encode() asks it which set to switch to,
 * and readAs() asks it whether the set in use is the one encode() would have chosen. That
 * comparison is what lets isCanonical() judge the bytes without encoding the text again.
 */
#include "core/document/iso2022jp.h"

#include <array>
#include <memory>

namespace koromi::iso2022jp {
namespace {

#include "core/document/eucjp_tables.inc"

using cp932::EncodeResult;
using cp932::kInvalidByteBase;

constexpr char kEscape = 0x1B;

// The values index kEscapes in encode(), and Ascii must stay 0, the mode a new ReadState starts
// in.
enum Mode { Ascii = 0, Roman = 1, Kana = 2, Jis0208 = 3 };

// The set that an escape sequence's two bytes name, -1 for none; ESC $ @
// names the older edition of JIS X 0208, which this program never writes.
int modeNamed(char first, char second, bool &older) {
  older = first == '$' && second == '@';
  if (first == '(' && second == 'B') return Ascii;
  if (first == '(' && second == 'J') return Roman;
  if (first == '(' && second == 'I') return Kana;
  if (first == '$' && (second == 'B' || second == '@')) return Jis0208;
  return -1;
}

constexpr char16_t kYen = 0x00A5;
constexpr char16_t kOverline = 0x203E;
constexpr char16_t kFirstKana = 0xFF61;
constexpr char16_t kLastKana = 0xFF9F;

constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
    {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
};

using CodeTable = std::array<quint16, 0x10000>;

std::unique_ptr<CodeTable> buildCodes() {
  auto codes = std::make_unique<CodeTable>();
  codes->fill(0);
  // Running backwards lets a lower cell overwrite a higher one holding the same character. Cell 0
  // gets code 0x2121 and cell kCells gets 0x2221; 0 stays free to mean no code.
  for (int i = kCells * kCells - 1; i >= 0; --i)  // the first cell wins
    if (const char16_t c = kIsoDoubleByte[i]) (*codes)[c] = quint16((0x21 + i / kCells) << 8 | (0x21 + i % kCells));
  for (auto [jis, microsoft] : kLookAlikes) {
    // Only a missing half of a pair is filled in, so a character with a cell of its own keeps its
    // own code.
    if (!(*codes)[jis]) (*codes)[jis] = (*codes)[microsoft];
    if (!(*codes)[microsoft]) (*codes)[microsoft] = (*codes)[jis];
  }
  return codes;
}

const CodeTable &codes() {
  static const std::unique_ptr<CodeTable> table = buildCodes();
  return *table;
}

// The space is included: like the control characters, it is written in ASCII and read as itself
// whatever the set.
bool isControl(char16_t c) { return c < 0x21 || c == 0x7F; }

// The set writing uses for a character when `current` is in use: it
// switches only where the character needs it. 0 bytes of the set for none.
int modeFor(char16_t c, int current) {
  if (isControl(c)) return Ascii;
  // Roman differs from ASCII only at the backslash and the tilde, so other characters stay in
  // Roman once it is in use. After a yen sign, '1' needs no switch but '\\' does.
  if (c < 0x80) return current == Roman && c != u'\\' && c != u'~' ? Roman : Ascii;
  if (c == kYen || c == kOverline) return Roman;
  if (c >= kFirstKana && c <= kLastKana) return Kana;
  if (codes()[c]) return Jis0208;
  return -1;
}

void keep(QString &out, ReadState &state, int byte) {
  out.append(QChar(char16_t(kInvalidByteBase + byte)));
  state.invalid = true;
  state.canonical = false;
}

// A character read in the current set: writing would have put it there,
// switching just before it where an escape sequence came.
void readAs(QString &out, ReadState &state, char16_t c) {
  // The question is put with the set used before the escape. From ASCII, ESC ( J followed by 'A'
  // is not canonical, as 'A' needed no switch; followed by byte 5C, read as the yen sign, it is.
  const int before = state.emptyDesignation >= 0 ? state.emptyDesignation : state.mode;
  if (modeFor(c, before) != state.mode) state.canonical = false;
  state.emptyDesignation = -1;
  out.append(QChar(c));
}

void readByte(QString &out, ReadState &state, uint8_t b) {
  // This byte cannot complete a pair, so the waiting lead is kept as invalid and the byte is then
  // read afresh.
  if (state.lead >= 0 && (b < 0x21 || b > 0x7E)) {
    keep(out, state, state.lead);
    state.lead = -1;
  }
  if (b >= 0x80) return keep(out, state, b);
  if (isControl(b)) return readAs(out, state, b);
  switch (state.mode) {
    case Ascii: return readAs(out, state, b);
    case Roman: return readAs(out, state, b == '\\' ? kYen : b == '~' ? kOverline : char16_t(b));
    case Kana:
      // Bytes 21 to 5F map in order onto U+FF61 to U+FF9F; higher ones have no katakana.
      if (b <= 0x5F) return readAs(out, state, char16_t(kFirstKana + (b - 0x21)));
      return keep(out, state, b);
    default:
      if (state.lead < 0) {
        state.lead = b;
        return;
      }
      const int lead = state.lead;
      state.lead = -1;
      const char16_t c = kIsoDoubleByte[(lead - 0x21) * kCells + (b - 0x21)];
      if (!c) {
        keep(out, state, lead);
        return keep(out, state, b);
      }
      // A character held in two cells is written with the first one's code, so reading it from the
      // other would not give the same bytes back.
      if (codes()[c] != quint16(lead << 8 | b)) state.canonical = false;
      return readAs(out, state, c);
  }
}

// The bytes of an escape that turned out to be none are read as they are.
void readEscapeAsText(QString &out, ReadState &state) {
  const int length = state.escapeLength;
  state.escapeLength = 0;
  readAs(out, state, char16_t(kEscape));
  // These bytes go through the current set: in JIS X 0208 mode a '(' here becomes the lead byte of
  // a pair.
  for (int i = 1; i < length; ++i) readByte(out, state, uint8_t(state.escape[i]));
}

}  // namespace

void decodeAppend(QByteArrayView bytes, QString &out, ReadState &state) {
  for (const char byte : bytes) {
    const auto b = uint8_t(byte);
    if (state.escapeLength > 0) {
      state.escape[state.escapeLength++] = byte;
      if (state.escapeLength == 2) {
        if (byte != '(' && byte != '$') readEscapeAsText(out, state);
        continue;
      }
      bool older = false;
      const int mode = modeNamed(state.escape[1], state.escape[2], older);
      if (mode < 0) {
        readEscapeAsText(out, state);
        continue;
      }
      state.escapeLength = 0;
      state.designated = true;
      // Writing names a set only when a character needs it, and only once.
      if (older || mode == state.mode || state.emptyDesignation >= 0) state.canonical = false;
      // Remembers the set being left until readAs() clears it; a second escape arriving before
      // then marks the text as not canonical.
      state.emptyDesignation = state.mode;
      state.mode = mode;
      continue;
    }
    if (b == uint8_t(kEscape)) {
      // A lead byte cannot wait across an escape sequence, since its second byte would be read in
      // another set.
      if (state.lead >= 0) {
        keep(out, state, state.lead);
        state.lead = -1;
      }
      state.escape[0] = byte;
      state.escapeLength = 1;
      continue;
    }
    readByte(out, state, b);
  }
}

void finish(QString &out, ReadState &state) {
  // The escape goes first, because reading its bytes as text can leave a new lead byte, which the
  // next step then keeps.
  if (state.escapeLength > 0) readEscapeAsText(out, state);
  if (state.lead >= 0) {
    keep(out, state, state.lead);
    state.lead = -1;
  }
  // Writing ends in ASCII.
  if (state.mode != Ascii) state.canonical = false;
}

bool isCanonical(QByteArrayView bytes) {
  ReadState state;
  QString text;
  decodeAppend(bytes, text, state);
  finish(text, state);
  // Plain ASCII bytes hold no escape sequence and so are not claimed as ISO-2022-JP.
  return state.designated && state.canonical && !state.invalid;
}

EncodeResult encode(QStringView text) {
  static constexpr const char *kEscapes[] = {"\x1B(B", "\x1B(J", "\x1B(I", "\x1B$B"};
  EncodeResult result;
  QByteArray &bytes = result.bytes;
  bytes.reserve(text.size() + 16);
  int mode = Ascii;
  auto switchTo = [&](int wanted) {
    if (wanted != mode) bytes.append(kEscapes[wanted], 3);
    mode = wanted;
  };
  const char16_t *const begin = text.utf16();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    char16_t c = begin[i];
    int wanted = modeFor(c, mode);
    // An ESC that the next two characters would turn into an escape
    // sequence cannot be written as itself.
    bool older = false;
    // Both units must be below 0x80 before they are narrowed to char: U+0142 would otherwise pass
    // for 'B' (0x42).
    if (c == char16_t(kEscape) && i + 2 < size && begin[i + 1] < 0x80 && begin[i + 2] < 0x80 &&
        modeNamed(char(begin[i + 1]), char(begin[i + 2]), older) >= 0)
      wanted = -1;
    if (wanted < 0) {
      // A surrogate pair counts as one character and yields one '?', while the recorded position
      // counts UTF-16 units.
      const bool pair = QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(begin[i + 1]);
      if (result.unmappableCount++ == 0) {
        result.firstUnmappablePos = i;
        result.firstUnmappable = pair ? QChar::surrogateToUcs4(c, begin[i + 1]) : c;
      }
      if (pair) ++i;
      c = u'?';
      // The '?' needs a set of its own: it stays in Roman if that is in use, but after katakana it
      // switches to ASCII.
      wanted = modeFor(c, mode);
    }
    switchTo(wanted);
    switch (wanted) {
      case Ascii: bytes.append(char(c)); break;
      case Roman: bytes.append(c == kYen ? '\\' : c == kOverline ? '~' : char(c)); break;
      case Kana: bytes.append(char(0x21 + (c - kFirstKana))); break;
      default:
        bytes.append(char(codes()[c] >> 8));
        bytes.append(char(codes()[c] & 0xFF));
        break;
    }
  }
  switchTo(Ascii);
  return result;
}

}  // namespace koromi::iso2022jp
