#pragma once
// Tells in one pass whether bytes hold a control byte that text does not
// hold (00-07, 0E-1F, 7F: a NUL, the ESC of ISO-2022-JP, anything that can
// make a file binary) or one of a few byte strings. Thirty-two places are
// tested at once: each string at two of its bytes (those ByteFinder tests),
// or, where it holds a byte that the bytes searched seldom hold, at that
// byte alone, looked up together with the control bytes by the two halves
// of every byte; only a block where a test fires is looked at byte by byte.

#include "core/findopen/bytefinder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace koromi::findopen {

class ControlOrNeedleScan {
 public:
  // At most kMostNeedles strings, each of at least one byte; `seldom`: the
  // bytes that are rare where the scan will be used.
  static constexpr size_t kMostNeedles = 3;
  ControlOrNeedleScan(const std::vector<ByteFinder> &needles, const std::bitset<256> &seldom);

  bool holdsControlOrNeedle(QByteArrayView bytes) const;

 private:
  // A string and the bytes it is tested at: a seldom byte by the table
  // (`bit`), else the two at `first` and `second`.
  struct Probe {
    QByteArray needle;
    qsizetype first = 0;
    qsizetype second = 0;
    uint8_t bit = 0;
  };

  // places: a bit for each place of the block at `at` where a test fired
  bool blockHolds(const char *d, qsizetype size, qsizetype at, uint32_t places) const;
  bool placeHolds(const char *d, qsizetype size, qsizetype i) const;

  std::vector<Probe> pairs_;    // tested at two bytes
  std::vector<Probe> singles_;  // tested at one seldom byte
  // By the high and the low half of a byte: a bit for each class the byte
  // may be in, the class holding it where both halves agree.
  std::array<uint8_t, 16> byHigh_{};
  std::array<uint8_t, 16> byLow_{};
  qsizetype longest_ = 0;
};

}  // namespace koromi::findopen
