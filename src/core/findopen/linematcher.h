#pragma once
// Tells whether any line of a run of CP932 bytes contains the search string.
//
// Lines follow the text-file reader: a line runs up to the next CR, CR LF or
// the end, and LF alone is an ordinary character; but in a file whose line
// break is LF, a line runs up to the next LF and a CR is a character of it.
// The two rules differ only for a search string that holds a CR or an LF:
// one with a CR is matched by lines that end at LF and counts only in a file
// whose line break is LF, one with an LF the other way round (the scan tells
// the file's line break). A line matches when its decoded text contains the
// search string under the comparison mode, as FindInText from position 1
// finds it.
//
// Where the search string holds a run of characters that can each appear in
// the file in one byte form only (most kanji in either mode, plain ASCII in
// exact mode), those bytes are searched for directly and only the few bytes
// around a hit are decoded and compared, so most of a file is never decoded.
// Otherwise each run of lines is decoded and scanned. UTF-8 bytes are
// searched the same way, with the characters' UTF-8 forms; and an ASCII
// string whose characters have several forms (q, Q, ｑ, Ｑ in text mode) is
// looked for in all of them at once: its ASCII forms with the case ignored,
// and the other forms by their bytes, so that only the lines holding one of
// them are decoded. EUC-JP bytes are searched by their own forms as well
// (eucjpmatcher.h).

#include "core/document/textform.h"
#include "core/findopen/anyformfinder.h"
#include "core/findopen/bytefinder.h"
#include "core/findopen/caselessfinder.h"
#include "core/findopen/eucjpmatcher.h"
#include "core/search/compare.h"
#include "core/search/searcher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <bitset>
#include <optional>
#include <vector>

namespace koromi::findopen {

// The byte forms in which a file can hold a unit that compares equal to
// `unit` under the mode.
using LineMatcherFormsOf = std::vector<QByteArray> (*)(char16_t unit, search::CompareMode mode);

class LineMatcher {
 public:
  LineMatcher(const QString &search, search::CompareMode mode);
  LineMatcher(const LineMatcher &) = delete;
  LineMatcher &operator=(const LineMatcher &) = delete;

  // Reusable per-thread buffer for decoded text.
  struct Scratch {
    QString text;
  };

  // bytes hold whole lines: they begin at the start of a line (or at the CR
  // that ends the line before) and end at the end of a line.
  bool matches(QByteArrayView bytes, Scratch &scratch) const;

  // The same for whole lines of UTF-8 bytes.
  bool matchesUtf8(QByteArrayView bytes, Scratch &scratch) const;

  // The same for whole lines of EUC-JP bytes.
  bool matchesEucJp(QByteArrayView bytes, Scratch &scratch) const;

  // The same for decoded text (a file in UTF-16), under the same line rule.
  bool matchesText(QStringView text) const;

  // False when no line can ever match, for instance when the search string
  // holds both a CR and an LF.
  bool canMatch() const { return canMatch_; }
  // The byte that ends the lines handed over: LF where the search string
  // holds a CR, else CR.
  char lineEnd() const { return lineEnd_; }
  // The line break a file must have for a match to count, where the search
  // string holds a CR or an LF.
  std::optional<document::LineBreak> lineBreakNeeded() const;
  // False also when, in exact mode, the search string holds a character that
  // CP932 decoding never yields.
  bool canMatchCp932() const { return canMatchCp932_; }
  // The same for EUC-JP.
  bool canMatchEucJp() const { return canMatch_ && eucJp_.canMatch(); }

  // The most bytes a matching stretch of a line can span: how far the pieces
  // of a very long line must overlap.
  qsizetype maxMatchBytes() const;
  qsizetype maxMatchUtf8Bytes() const;
  // The same in UTF-16 units of decoded text.
  qsizetype maxMatchUnits() const;

  // A search that finds a hit in every file that can match in CP932, UTF-8
  // or EUC-JP, read as any of them; none where some form that can match has
  // no byte search, or where the file's line break decides.
  const std::optional<AnyFormFinder> &anyFormFinder() const { return anyForm_; }
  // For a file whose first bytes read as UTF-8 alone, which EUC-JP can no
  // longer be the form of and CP932 only should invalid bytes follow: the
  // same search without the EUC-JP forms, and one for the CP932 forms
  // alone, each testing a form first at a byte that UTF-8 text seldom
  // holds. Where the first finds a hit and the second none, the file's
  // UTF-8 lines there are matched.
  struct Utf8AloneFinders {
    AnyFormFinder cp932OrUtf8;
    AnyFormFinder cp932;
  };
  const std::optional<Utf8AloneFinders> &utf8AloneFinders() const { return utf8Alone_; }
  // Where the CP932 forms are common in UTF-8 text (ｋ in CP932 is the end
  // of る), such a file is instead checked to stay valid UTF-8, which CP932
  // can then never be the form of.
  bool utf8AloneByValidity() const { return utf8AloneByValidity_; }

  // Whether the byte search is used (for tests and measurements).
  bool searchesBytes() const { return cp932Anchor_.finder.has_value(); }
  bool searchesUtf8Bytes() const { return utf8Anchor_.finder.has_value() || caseless_.has_value(); }

 private:
  struct Verdict {
    bool matched;
    qsizetype resumeAt;
  };

  // A run of the search string whose every match holds exactly its bytes.
  struct Anchor {
    std::optional<ByteFinder> finder;
    qsizetype unitsBefore = 0;
    qsizetype unitsAfter = 0;
  };
  using FormsOf = LineMatcherFormsOf;

  void chooseCaseless();
  void chooseAnyForm();
  std::optional<AnyFormFinder> finderOver(const std::optional<CaselessFinder> &ascii, bool withUtf8,
                                          bool withEucJp, const std::bitset<256> &seldom) const;
  bool caselessMatches(QByteArrayView bytes, Scratch &scratch) const;

  Anchor chooseAnchor(FormsOf formsOf, ByteFinder::Text text) const;
  bool anchorMatches(QByteArrayView bytes, Scratch &scratch) const;
  bool utf8AnchorMatches(QByteArrayView bytes, Scratch &scratch) const;
  Verdict checkCandidate(QByteArrayView bytes, qsizetype at, Scratch &scratch) const;
  Verdict checkUtf8Candidate(QByteArrayView bytes, qsizetype at, Scratch &scratch) const;
  Verdict checkWholeLine(QByteArrayView bytes, qsizetype at, Scratch &scratch) const;
  bool decodedMatches(QByteArrayView bytes, Scratch &scratch) const;
  bool textMatches(QStringView all) const;
  bool segmentMatches(const char *data, qsizetype size, Scratch &scratch) const;

  const QString search_;
  const search::CompareMode mode_;
  const search::Searcher searcher_;
  const bool holdsLineFeed_;
  const bool holdsCarriageReturn_;
  const char lineEnd_;
  const EucJpMatcher eucJp_;
  bool canMatch_ = true;
  bool canMatchCp932_ = true;
  Anchor cp932Anchor_;
  Anchor utf8Anchor_;
  // The forms of an ASCII string's characters in UTF-8, where it has them.
  std::optional<CaselessFinder> caseless_;
  std::optional<AnyFormFinder> anyForm_;
  std::optional<Utf8AloneFinders> utf8Alone_;
  bool utf8AloneByValidity_ = false;
};

}  // namespace koromi::findopen
