#include "core/findopen/eucjpmatcher.h"

#include "core/document/eucjp.h"
#include "core/search/fold.h"

#include <algorithm>
#include <cstring>

namespace koromi::findopen {
namespace {

using eucjpforms::Boundary;

// The most bytes a unit of the search string can match: a kana and its
// mark, two bytes each.
constexpr qsizetype kMaxBytesPerUnit = 4;
constexpr qsizetype kMinAnchorBytes = 2;
constexpr qsizetype kUnknown = -2;

const unsigned char *bytesOf(QByteArrayView bytes) { return reinterpret_cast<const unsigned char *>(bytes.data()); }

// In text mode a kana and the sound mark behind it make one unit of the
// comparison, which the file can hold in forms of neither alone (ガ for ｶﾞ).
std::vector<bool> inPair(const QString &search, search::CompareMode mode) {
  std::vector<bool> paired(size_t(search.size()), false);
  if (mode != search::TextCompare) return paired;
  for (qsizetype i = 0; i + 1 < search.size(); ++i) {
    if (search::isSoundMark(search[i + 1].unicode()) &&
        search::foldPair(search[i].unicode(), search[i + 1].unicode()) != 0)
      paired[size_t(i)] = paired[size_t(i + 1)] = true;
  }
  return paired;
}

bool isAsciiLetter(char16_t unit) { return (unit | 0x20) >= 'a' && (unit | 0x20) <= 'z'; }

}  // namespace

EucJpMatcher::EucJpMatcher(const QString &search, search::CompareMode mode, char lineEnd)
    : units_(search.size()), lineEnd_(lineEnd) {
  const std::vector<bool> paired = inPair(search, mode);
  UnitForms forms(size_t(search.size()));
  for (qsizetype i = 0; i < search.size(); ++i) {
    if (paired[size_t(i)]) continue;
    forms[size_t(i)] = eucjpforms::formsMatching(search[i].unicode(), mode);
    if (forms[size_t(i)]->empty()) canMatch_ = false;  // nothing the file holds compares equal to it
  }
  if (!canMatch_ || search.isEmpty()) return;
  chooseAnchor(forms);
  if (!anchor_) chooseCaseless(search, forms);
  if (!anchor_ && !caseless_) chooseOneUnit(forms);
}

// The longest run of units that each have one form: every match holds
// exactly its bytes.
void EucJpMatcher::chooseAnchor(const UnitForms &forms) {
  qsizetype runStart = 0, bestStart = 0, bestEnd = 0;
  QByteArray run, best;
  for (qsizetype i = 0; i <= units_; ++i) {
    if (i < units_ && forms[size_t(i)] && forms[size_t(i)]->size() == 1) {
      if (run.isEmpty()) runStart = i;
      run += forms[size_t(i)]->front();
      continue;
    }
    if (run.size() > best.size()) best = run, bestStart = runStart, bestEnd = i;
    run.clear();
  }
  if (best.size() < kMinAnchorBytes) return;
  anchor_.emplace(best);
  anchorReach_ = {kMaxBytesPerUnit * bestStart, best.size() + kMaxBytesPerUnit * (units_ - bestEnd)};
}

// Only where every character is ASCII, with itself and its other case as
// its only one-byte forms.
void EucJpMatcher::chooseCaseless(const QString &search, const UnitForms &forms) {
  QByteArray ascii;
  std::vector<QByteArray> others;
  for (qsizetype i = 0; i < units_; ++i) {
    const char16_t unit = search[i].unicode();
    if (unit >= 0x80 || !forms[size_t(i)]) return;
    const char lower = char(isAsciiLetter(unit) ? unit | 0x20 : unit);
    bool hasAscii = false;
    for (const QByteArray &form : *forms[size_t(i)]) {
      if (form.size() > 1) {
        others.push_back(form);
      } else if (form[0] == lower || (isAsciiLetter(unit) && (form[0] | 0x20) == lower)) {
        hasAscii = true;
      } else {
        return;
      }
    }
    if (!hasAscii) return;
    ascii += lower;
  }
  caseless_.emplace(ascii, std::vector<OtherForm>{});  // the other forms go to forms_
  if (!others.empty()) forms_.emplace(others);
  formsReach_ = {kMaxBytesPerUnit * units_, kMaxBytesPerUnit * units_};
}

// The unit with the fewest forms, none of them a single byte (which would
// make a hit of every ASCII letter).
void EucJpMatcher::chooseOneUnit(const UnitForms &forms) {
  qsizetype best = -1;
  for (qsizetype i = 0; i < units_; ++i) {
    const auto &f = forms[size_t(i)];
    if (!f || std::any_of(f->begin(), f->end(), [](const QByteArray &form) { return form.size() < 2; })) continue;
    if (best < 0 || f->size() < forms[size_t(best)]->size()) best = i;
  }
  if (best < 0) return;
  forms_.emplace(*forms[size_t(best)]);
  formsReach_ = {kMaxBytesPerUnit * best, kMaxBytesPerUnit * (units_ - best)};
}

bool EucJpMatcher::matches(QByteArrayView bytes, const search::Searcher &searcher, QString &text) const {
  Boundary known{0, -1};
  if (anchor_) {
    for (qsizetype pos = 0; pos < bytes.size();) {
      const qsizetype hit = anchor_->find(bytes, pos);
      if (hit < 0) return false;
      const Verdict verdict = checkHit(bytes, hit, anchorReach_, known, searcher, text);
      if (verdict.matched) return true;
      pos = verdict.resumeAt;
    }
    return false;
  }
  // the next hit of the ASCII forms and of the others, each found once
  qsizetype nextAscii = caseless_ ? kUnknown : -1;
  qsizetype nextOther = forms_ ? kUnknown : -1;
  for (qsizetype pos = 0; pos < bytes.size();) {
    if (nextAscii != -1 && nextAscii < pos) nextAscii = caseless_->find(bytes, pos);
    if (nextOther != -1 && nextOther < pos) nextOther = forms_->find(bytes, pos);
    const qsizetype hit = nextAscii < 0 ? nextOther : nextOther < 0 ? nextAscii : std::min(nextAscii, nextOther);
    if (hit < 0) return false;
    const Verdict verdict = checkHit(bytes, hit, formsReach_, known, searcher, text);
    if (verdict.matched) return true;
    pos = verdict.resumeAt;
  }
  return false;
}

// Hits come in order and reach equally far back, so each stretch starts at
// or after the last one, and the walk over the characters goes on from it.
EucJpMatcher::Verdict EucJpMatcher::checkHit(QByteArrayView bytes, qsizetype hit, Reach reach, Boundary &known,
                                             const search::Searcher &searcher, QString &text) const {
  const unsigned char *d = bytesOf(bytes);
  const qsizetype n = bytes.size();
  const unsigned char *const dataEnd = d + n;
  qsizetype want = std::max(known.at, hit - reach.before);
  // a line end right before the stretch still ends the line before it
  const qsizetype lookFrom = std::max<qsizetype>(0, want - 1);
  if (const void *lineEnd = memrchr(d + lookFrom, lineEnd_, size_t(hit - lookFrom))) {
    qsizetype lineStart = static_cast<const unsigned char *>(lineEnd) - d + 1;
    if (lineEnd_ == '\r' && lineStart < n && d[lineStart] == '\n') ++lineStart;  // no line holds it
    if (lineStart > hit) return {false, hit + 1};
    want = lineStart;
    known = {lineStart, -1};
  }
  known = eucjpforms::boundaryAtOrBefore(bytes, known, want);
  if (eucjpforms::boundaryAtOrBefore(bytes, known, hit).at != hit) return {false, hit + 1};  // inside a character

  qsizetype start = known.at;
  if (known.previous >= 0 && eucjpforms::isSoundMarkAt(d + start, dataEnd)) start = known.previous;
  const qsizetype reachEnd = std::min(n, hit + reach.after);
  qsizetype end;
  if (const void *lineEnd = memchr(d + hit, lineEnd_, size_t(reachEnd - hit))) {
    end = static_cast<const unsigned char *>(lineEnd) - d;
  } else {
    for (end = hit; end < reachEnd;) end += eucjpforms::lengthAt(d + end, dataEnd);
    if (eucjpforms::isSoundMarkAt(d + end, dataEnd)) end += 2;
  }
  text.resize(0);
  eucjp::decodeAppend(bytes.data() + start, end - start, text);
  if (searcher.find(text, 0).found()) return {true, n};
  return {false, hit + 1};
}

}  // namespace koromi::findopen
