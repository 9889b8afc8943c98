#pragma once
// Finds the first place where two bytes make one of a set of byte pairs:
// sixteen positions at a time are tested for the pairs' first bytes, and
// only there is the pair looked up. Made for a few first bytes (the EUC-JP
// rows that the forms of some characters share).

#include <QByteArray>
#include <QByteArrayView>

#include <bitset>
#include <vector>

namespace koromi::findopen {

class PairFinder {
 public:
  // pairs: each at least two bytes, of which the first two count.
  explicit PairFinder(const std::vector<QByteArray> &pairs);

  // Offset of the first pair at or after from, or -1.
  qsizetype find(QByteArrayView haystack, qsizetype from) const;

 private:
  bool isPairAt(const unsigned char *p) const { return pairs_[size_t(p[0] << 8 | p[1])]; }

  std::vector<unsigned char> leads_;
  std::bitset<0x10000> pairs_;
};

}  // namespace koromi::findopen
