#pragma once
// Tells whether bytes may hold the search string in any of the forms a file
// can be read as by its bytes (CP932, UTF-8, EUC-JP), by each form's own
// byte search: a byte string that every match in that form holds, the
// string's ASCII forms with the case ignored together with the first bytes
// of its characters' other forms, or the first two bytes of every form of
// one character. Where forms share the same bytes they are searched once.
// Bytes without a hit hold no match in any of these forms. The same pass
// tells a control byte that text does not hold: such a file may be binary
// or ISO-2022-JP.

#include "core/findopen/bytefinder.h"
#include "core/findopen/caselessfinder.h"
#include "core/findopen/controlorneedlescan.h"
#include "core/findopen/pairfinder.h"

#include <QByteArrayView>

#include <bitset>
#include <optional>
#include <vector>

namespace koromi::findopen {

class AnyFormFinder {
 public:
  // seldom: bytes that the files to be searched seldom hold; a byte string
  // holding one is tested at that byte first.
  explicit AnyFormFinder(const std::bitset<256> &seldom = {}) : seldom_(seldom) {}

  void add(const ByteFinder &finder);
  void add(const CaselessFinder &finder);
  void add(const PairFinder &finder);

  // Whether the bytes hold a hit or a control byte (00-07, 0E-1F, 7F).
  bool holdsControlOrCandidate(QByteArrayView bytes) const;

 private:
  bool holdsCandidate(QByteArrayView bytes) const;

  std::bitset<256> seldom_;
  std::vector<ByteFinder> needles_;
  std::optional<CaselessFinder> caseless_;
  std::vector<PairFinder> pairs_;
  // Byte strings alone are searched in the pass that looks for the control
  // bytes; else that pass looks only for them.
  std::optional<ControlOrNeedleScan> needleScan_;
  ControlOrNeedleScan controlScan_{{}, {}};
};

}  // namespace koromi::findopen
