#pragma once
// Random texts strung together from pieces chosen to trip a byte search up
// (lead bytes without a partner, line ends, look-alike forms), for tests
// that hold the search against decoding. The test's own random engine
// picks the pieces, so its other draws stay in step.

#include <random>
#include <vector>

namespace koromi::test {

template <typename Text>
Text pieceSoup(const std::vector<Text> &pieces, std::mt19937 &random, int length) {
  Text text;
  for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
  return text;
}

}  // namespace koromi::test
