/*
 * Collects the byte sequences that can stand for one search character. The fold table is inverted
 * once into classes of units that fold alike, plus a list of kana and mark pairs; each query then
 * walks its class and the pairs, and lets the caller's functions turn them into bytes.
 */
#include "core/findopen/foldforms.h"

#include "core/search/fold.h"

#include <cstdint>
#include <utility>

namespace koromi::findopen {
namespace {

// The units that fold alike, each class in ascending order, and every kana
// with every mark as the fold unit the two stand for (0 for none).
struct FoldClasses {
  std::vector<char16_t> units;  // grouped by fold unit
  std::vector<uint32_t> start;  // class f is units[start[f], start[f + 1])
  struct Pair {
    char16_t fold, kana, mark;
  };
  std::vector<Pair> pairs;
};

// A counting sort: class sizes are counted one slot up, then summed into start offsets. Folds 0,
// 1, 1 give start 0, 1, 3, 3, so class 1 is units[1] and units[2].
FoldClasses learnFoldClasses() {
  const search::FoldTable &fold = search::textFoldTable();
  FoldClasses classes;
  classes.start.assign(fold.size() + 1, 0);
  for (const char16_t f : fold) ++classes.start[size_t(f) + 1];
  for (size_t f = 1; f < classes.start.size(); ++f) classes.start[f] += classes.start[f - 1];
  classes.units.resize(fold.size());
  // A separate write position for each class, so that start keeps its offsets while units is
  // filled.
  std::vector<uint32_t> next(classes.start.begin(), classes.start.end() - 1);
  for (unsigned u = 0; u < fold.size(); ++u) classes.units[next[fold[u]]++] = char16_t(u);
  for (const auto &[first, last] : {std::pair{u'\u3041', u'\u30FF'}, std::pair{u'\uFF66', u'\uFF9D'}})
    for (char16_t kana = first; kana <= last; ++kana)
      for (char16_t mark : {u'\uFF9E', u'\uFF9F', u'\u3099', u'\u309A', u'\u309B', u'\u309C'})
        classes.pairs.push_back({search::foldPair(kana, mark), kana, mark});
  return classes;
}

// The static is built on the first call, and the language makes threads arriving meanwhile wait
// for it.
const FoldClasses &foldClasses() {
  static const FoldClasses classes = learnFoldClasses();
  return classes;
}

}  // namespace

std::vector<QByteArray> formsMatching(char16_t unit, search::CompareMode mode, const UnitForms &formsOf,
                                      const PairForms &pairFormsOf) {
  if (mode == search::BinaryCompare) return formsOf(unit);
  std::vector<QByteArray> forms;
  const FoldClasses &classes = foldClasses();
  const char16_t folded = search::textFoldTable()[unit];
  for (uint32_t i = classes.start[folded]; i < classes.start[size_t(folded) + 1]; ++i) {
    const std::vector<QByteArray> f = formsOf(classes.units[i]);
    forms.insert(forms.end(), f.begin(), f.end());
  }
  // Pairs are not indexed by fold unit; all 1482 (247 kana by 6 marks) are compared for each
  // character.
  for (const FoldClasses::Pair &pair : classes.pairs)
    if (pair.fold == folded) {
      const std::vector<QByteArray> f = pairFormsOf(pair.kana, pair.mark);
      forms.insert(forms.end(), f.begin(), f.end());
    }
  return forms;
}

}  // namespace koromi::findopen
