/*
 * Gathers byte searches of three kinds and tells whether a buffer holds a control byte or a hit of
 * one of them. Adding a finder settles the route the query takes: one combined scan, or a control
 * scan followed by the finders in turn.
 */
#include "core/findopen/anyformfinder.h"

#include <algorithm>

namespace koromi::findopen {

void AnyFormFinder::add(const ByteFinder &finder) {
  const auto same = [&](const ByteFinder &held) { return held.needle() == finder.needle(); };
  if (std::any_of(needles_.begin(), needles_.end(), same)) return;
  needles_.push_back(finder);
  needleScan_.reset();
  // The combined scan is built from byte strings alone, up to its limit, so beside another kind of
  // finder it has to stay off, or that finder's hits would be missed.
  if (caseless_ || !pairs_.empty() || needles_.size() > ControlOrNeedleScan::kMostNeedles) return;
  needleScan_.emplace(needles_, seldom_);
}

void AnyFormFinder::add(const CaselessFinder &finder) {
  caseless_ = finder;
  needleScan_.reset();
}

void AnyFormFinder::add(const PairFinder &finder) {
  pairs_.push_back(finder);
  needleScan_.reset();
}

bool AnyFormFinder::holdsControlOrCandidate(QByteArrayView bytes) const {
  if (needleScan_) return needleScan_->holdsControlOrNeedle(bytes);
  return controlScan_.holdsControlOrNeedle(bytes) || holdsCandidate(bytes);
}

bool AnyFormFinder::holdsCandidate(QByteArrayView bytes) const {
  if (caseless_ && caseless_->find(bytes, 0) >= 0) return true;
  const auto found = [&](const auto &finder) { return finder.find(bytes, 0) >= 0; };
  return std::any_of(needles_.begin(), needles_.end(), found) || std::any_of(pairs_.begin(), pairs_.end(), found);
}

}  // namespace koromi::findopen
