#pragma once
// Tells whether bytes may hold the search string in any of the forms a file
// can be read as by its bytes (CP932, UTF-8, EUC-JP), by each form's own
// byte search: a byte string that every match in that form holds, the
// string's ASCII forms with the case ignored together with the first bytes
// of its characters' other forms, or the first two bytes of every form of
// one character. Where forms share the same bytes they are searched once.
// Bytes without a hit hold no match in any of these forms.

#include "core/findopen/bytefinder.h"
#include "core/findopen/caselessfinder.h"
#include "core/findopen/pairfinder.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace koromi::findopen {

class AnyFormFinder {
 public:
  void add(const ByteFinder &finder);
  void add(const CaselessFinder &finder) { caseless_ = finder; }
  void add(const PairFinder &finder) { pairs_.push_back(finder); }

  bool holdsCandidate(QByteArrayView bytes) const;

 private:
  std::vector<ByteFinder> needles_;
  std::optional<CaselessFinder> caseless_;
  std::vector<PairFinder> pairs_;
};

}  // namespace koromi::findopen
