#include "core/findopen/anyformfinder.h"

#include <algorithm>

namespace koromi::findopen {

void AnyFormFinder::add(const ByteFinder &finder) {
  const auto same = [&](const ByteFinder &held) { return held.needle() == finder.needle(); };
  if (std::none_of(needles_.begin(), needles_.end(), same)) needles_.push_back(finder);
}

bool AnyFormFinder::holdsCandidate(QByteArrayView bytes) const {
  if (caseless_ && caseless_->find(bytes, 0) >= 0) return true;
  const auto found = [&](const auto &finder) { return finder.find(bytes, 0) >= 0; };
  return std::any_of(needles_.begin(), needles_.end(), found) || std::any_of(pairs_.begin(), pairs_.end(), found);
}

}  // namespace koromi::findopen
