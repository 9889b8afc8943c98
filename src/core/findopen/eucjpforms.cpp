/*
 * Learns by trial which bytes the EUC-JP reader turns into each UTF-16 unit, and finds character
 * starts in raw bytes. The reverse table is built on first use; formsOf reads it, and
 * formsMatching hands that lookup to the shared fold code. The remaining functions work on bytes
 * from a known character start, stepping forward by lengthAt.
 */
#include "core/findopen/eucjpforms.h"

#include "core/document/eucjp.h"
#include "core/findopen/foldforms.h"

#include <algorithm>
#include <memory>

namespace koromi::eucjpforms {
namespace {

bool isEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

struct Known {
  std::vector<std::vector<QByteArray>> forms = std::vector<std::vector<QByteArray>>(0x10000);
};

// The one unit the bytes decode to, or 0 where they make more or an invalid byte.
char16_t decodedUnit(QByteArrayView bytes, QString &decoded) {
  decoded.resize(0);
  eucjp::decodeAppend(bytes.data(), bytes.size(), decoded);
  // A longer sequence that leaves one escaped byte is no form of that unit; only the single byte
  // itself is.
  return decoded.size() == 1 && (bytes.size() == 1 || !isEscapedByte(decoded[0].unicode())) ? decoded[0].unicode()
                                                                                             : 0;
}

std::unique_ptr<Known> learn() {
  auto known = std::make_unique<Known>();
  QString decoded;
  // Single bytes bypass decodedUnit, whose 0 means failure, because byte 0x00 does decode to unit
  // 0.
  for (int b = 0; b < 0x100; ++b) {
    const char byte = char(b);
    decoded.resize(0);
    eucjp::decodeAppend(&byte, 1, decoded);
    if (decoded.size() == 1) known->forms[decoded[0].unicode()].push_back(QByteArray(1, byte));
  }
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const char pair[2] = {char(lead), char(trail)};
      if (const char16_t unit = decodedUnit(QByteArrayView(pair, 2), decoded))
        known->forms[unit].push_back(QByteArray(pair, 2));
      const char triple[3] = {'\x8F', char(lead), char(trail)};
      if (const char16_t unit = decodedUnit(QByteArrayView(triple, 3), decoded))
        known->forms[unit].push_back(QByteArray(triple, 3));
    }
  }
  return known;
}

const Known &known() {
  // Built once, by the first caller, and kept until exit, so references handed out by formsOf stay
  // valid.
  static const std::unique_ptr<Known> table = learn();
  return *table;
}

}  // namespace

const std::vector<QByteArray> &formsOf(char16_t unit) { return known().forms[unit]; }

std::vector<QByteArray> formsMatching(char16_t unit, search::CompareMode mode) {
  const auto pairFormsOf = [](char16_t kana, char16_t mark) {
    std::vector<QByteArray> forms;
    // Every kana form joins every mark form: 8E B3 and 8E DE give 8E B3 8E DE. If either has no
    // form, the result is empty.
    for (const QByteArray &kanaForm : formsOf(kana))
      for (const QByteArray &markForm : formsOf(mark)) forms.push_back(kanaForm + markForm);
    return forms;
  };
  return findopen::formsMatching(unit, mode, formsOf, pairFormsOf);
}

int lengthAt(const unsigned char *p, const unsigned char *end) {
  return std::max(eucjp::sequenceLength(p, end), 1);  // an invalid byte is one of its own
}

bool isSoundMarkAt(const unsigned char *p, const unsigned char *end) {
  if (end - p < 2) return false;
  return (p[0] == 0x8E && (p[1] == 0xDE || p[1] == 0xDF)) || (p[0] == 0xA1 && (p[1] == 0xAB || p[1] == 0xAC));
}

bool isKanaAt(const unsigned char *p, const unsigned char *end) {
  if (end - p < 2 || p[1] < 0xA1) return false;
  // The halfwidth range stops at DD because DE and DF are the sound marks.
  return p[0] == 0xA4 || p[0] == 0xA5 || (p[0] == 0x8E && p[1] >= 0xA6 && p[1] <= 0xDD);
}

Boundary boundaryAtOrBefore(QByteArrayView bytes, Boundary known, qsizetype pos) {
  const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
  const unsigned char *const end = d + bytes.size();
  Boundary b = known;
  // With 41 A4 A2, known.at 0 and pos 2, this restarts at 1 behind the 41; the walk below then
  // stays there, since the next start, 3, lies past pos.
  for (qsizetype i = pos; i > known.at; --i) {
    if (d[i - 1] < 0x80) {
      b = {i, i - 1};
      break;
    }
  }
  while (b.at < pos) {
    const qsizetype next = b.at + lengthAt(d + b.at, end);
    if (next > pos) break;
    b = {next, b.at};
  }
  return b;
}

findopen::PieceCut cutLongLine(QByteArrayView held, qsizetype start, qsizetype overlap) {
  const auto *d = reinterpret_cast<const unsigned char *>(held.data());
  const unsigned char *const end = d + held.size();
  const auto cutAt = [&](qsizetype pos) {
    const Boundary b = boundaryAtOrBefore(held, {start, -1}, std::max(start, pos));
    // Stepping back over a kana moves it whole into the next piece, where its mark can follow.
    return b.previous >= 0 && isKanaAt(d + b.previous, end) ? b.previous : b.at;
  };
  // the last character that starts two bytes before the end has all its bytes
  const qsizetype cut = cutAt(held.size() - 2);
  // The clamp in cutAt keeps the next piece from starting before `start` when the overlap exceeds
  // what is held.
  return {cut, cutAt(cut - overlap)};
}

}  // namespace koromi::eucjpforms
