#pragma once
// Tells whether any line of a run of EUC-JP bytes contains the search
// string, by the line rule of LineMatcher, searching the bytes for the
// string's EUC-JP forms and decoding only a few bytes around each hit.
//
// Every match holds, at a character of the whole line's decoding, one of
// the forms that some unit of the search string can take in the file; so
// the bytes are searched for:
// - the longest run of the string whose units each have one form only
//   (kanji in either mode, ASCII in exact mode), as one byte string;
// - else, for a string of ASCII characters, its ASCII forms with the case
//   ignored and every other form of its characters by their first two bytes
//   (ｑ and Ｑ for q in text mode);
// - else every form of the one unit that has the fewest, none of them a
//   single byte (あ, ア and ｱ for あ in text mode).
// A hit counts only where it starts a character (a two-byte character's
// second byte is no place to begin): the walk over the characters starts
// afresh behind the last ASCII byte before it, since the reader reads every
// byte below 0x80 as itself. Around a hit that starts a character, the
// stretch of its line wide enough for the whole string is decoded and
// searched, never parting a kana from its sound mark. A string none of
// whose units can be searched this way is decoded whole.

#include "core/findopen/bytefinder.h"
#include "core/findopen/caselessfinder.h"
#include "core/findopen/eucjpforms.h"
#include "core/findopen/pairfinder.h"
#include "core/search/compare.h"
#include "core/search/searcher.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace koromi::findopen {

class EucJpMatcher {
 public:
  // lineEnd: the byte that ends the lines handed over.
  EucJpMatcher(const QString &search, search::CompareMode mode, char lineEnd);
  EucJpMatcher(const EucJpMatcher &) = delete;
  EucJpMatcher &operator=(const EucJpMatcher &) = delete;

  // False in exact mode when the string holds a character that EUC-JP
  // decoding never yields.
  bool canMatch() const { return canMatch_; }
  // Whether the bytes are searched (else the caller decodes them whole).
  bool searchesBytes() const { return anchor_ || caseless_ || forms_; }
  // The byte string every match holds, where there is one; else, where the
  // string is not searched by its ASCII forms, the first two bytes of every
  // form of one of its units.
  const ByteFinder *anchor() const { return anchor_ ? &*anchor_ : nullptr; }
  const PairFinder *unitForms() const { return !caseless_ && forms_ ? &*forms_ : nullptr; }

  // bytes: whole lines, from the start of a line, or a piece of a long line
  // cut at characters; searcher: the search string's, under the mode.
  bool matches(QByteArrayView bytes, const search::Searcher &searcher, QString &text) const;

 private:
  // How far a match can reach before and after the start of a hit.
  struct Reach {
    qsizetype before = 0;
    qsizetype after = 0;
  };
  struct Verdict {
    bool matched;
    qsizetype resumeAt;
  };

  // The forms of each unit of the string; none where the unit cannot be
  // searched for on its own (a kana and the mark behind it in text mode).
  using UnitForms = std::vector<std::optional<std::vector<QByteArray>>>;
  void chooseAnchor(const UnitForms &forms);
  void chooseCaseless(const QString &search, const UnitForms &forms);
  void chooseOneUnit(const UnitForms &forms);

  Verdict checkHit(QByteArrayView bytes, qsizetype hit, Reach reach, eucjpforms::Boundary &known,
                   const search::Searcher &searcher, QString &text) const;

  const qsizetype units_;
  const char lineEnd_;
  bool canMatch_ = true;
  std::optional<ByteFinder> anchor_;
  Reach anchorReach_;
  std::optional<CaselessFinder> caseless_;
  std::optional<PairFinder> forms_;  // with caseless_, the forms that are not ASCII
  Reach formsReach_;
};

}  // namespace koromi::findopen
