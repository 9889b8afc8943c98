#include "core/findopen/linematcher.h"

#include "core/document/cp932.h"
#include "core/document/eucjp.h"
#include "core/document/textform.h"
#include "core/findopen/bytesforms.h"
#include "core/findopen/eucjpforms.h"
#include "core/findopen/foldforms.h"
#include "core/search/fold.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <cstring>
#include <vector>

namespace koromi::findopen {
namespace {

// Bytes below 0x40 are never the second byte of a CP932 character, so the
// codec always reads them as themselves: right behind one, decoding can start
// afresh. How far to look for one before deciding the whole line instead.
constexpr qsizetype kResyncSearchLimit = 1024;
// A unit of the search string matches at most a kana and its mark, two
// bytes each in CP932.
constexpr qsizetype kMaxBytesPerUnit = 4;
// A unit of the search string matches at most a kana and its mark, three
// bytes each in UTF-8.
constexpr qsizetype kMaxUtf8BytesPerUnit = 6;
constexpr qsizetype kMinAnchorBytes = 2;

bool isResyncByte(char b) { return static_cast<unsigned char>(b) < 0x40; }

// Lines end at `end`: a CR (or CR LF) under the CR LF rule, an LF where LF
// is the line break.
// Skips the line end (and the LF of a CR LF) that ended the line before bytes.
QByteArrayView fromLineStart(QByteArrayView bytes, char end) {
  if (!bytes.startsWith(end)) return bytes;
  bytes = bytes.sliced(1);
  return end == '\r' && bytes.startsWith('\n') ? bytes.sliced(1) : bytes;
}

// Where the line begins that follows a line end at `endAt`.
qsizetype afterLineEndAt(const char *d, qsizetype n, qsizetype endAt, char end) {
  qsizetype start = endAt + 1;
  if (end == '\r' && start < n && d[start] == '\n') ++start;
  return start;
}

qsizetype lineStartBefore(const char *d, qsizetype n, qsizetype at, char end) {
  const void *cr = memrchr(d, end, size_t(at));
  return cr ? afterLineEndAt(d, n, static_cast<const char *>(cr) - d, end) : 0;
}

qsizetype lineEndAfter(const char *d, qsizetype n, qsizetype at, char end) {
  const void *cr = memchr(d + at, end, size_t(n - at));
  return cr ? static_cast<const char *>(cr) - d : n;
}

std::vector<QByteArray> cp932FormsOf(char16_t unit) {
  const auto &f = cp932forms::formsOf(unit);
  return {f.bytes.begin(), f.bytes.begin() + f.count};
}

// A lone surrogate stands for no bytes of its own in UTF-8 (a pair comes
// from four bytes; a kept byte U+DC80-U+DCFF is also a continuation byte).
std::vector<QByteArray> utf8FormsOf(char16_t unit) {
  if (QChar::isSurrogate(unit)) return {};
  return {document::encodeUtf8(QStringView(&unit, 1)).bytes};
}

// A kana and its mark in a form that encodes them, where it holds both.
template <typename Encode>
PairForms encodedPair(Encode encode) {
  return [encode](char16_t kana, char16_t mark) -> std::vector<QByteArray> {
    const cp932::EncodeResult bytes = encode(QString(QChar(kana)) + QChar(mark));
    if (bytes.unmappableCount != 0) return {};
    return {bytes.bytes};
  };
}

std::vector<QByteArray> cp932FormsMatching(char16_t unit, search::CompareMode mode) {
  return formsMatching(unit, mode, cp932FormsOf, encodedPair([](const QString &s) { return cp932::encode(s); }));
}

std::vector<QByteArray> utf8FormsMatching(char16_t unit, search::CompareMode mode) {
  return formsMatching(unit, mode, utf8FormsOf, encodedPair([](const QString &s) { return document::encodeUtf8(s); }));
}

bool isUtf8Continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Whether the three bytes at p are a kana that a sound mark can follow
// (U+3041-U+30FF, U+FF66-U+FF9D), or a sound mark (U+FF9E-U+FF9F,
// U+3099-U+309C).
bool isUtf8Kana(const char *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  if (b[0] == 0xE3) return (b[1] == 0x81 && b[2] >= 0x81) || b[1] == 0x82 || b[1] == 0x83;
  return b[0] == 0xEF && ((b[1] == 0xBD && b[2] >= 0xA6 && b[2] <= 0xBF) || (b[1] == 0xBE && b[2] <= 0x9D));
}
bool isUtf8SoundMark(const char *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  if (b[0] == 0xE3) return b[1] == 0x82 && b[2] >= 0x99 && b[2] <= 0x9C;
  return b[0] == 0xEF && b[1] == 0xBE && (b[2] == 0x9E || b[2] == 0x9F);
}

bool holdsUnitEqualTo(const QString &search, char16_t unit, search::CompareMode mode) {
  if (mode == search::BinaryCompare) return search.contains(QChar(unit));
  const search::FoldTable &fold = search::textFoldTable();
  return std::any_of(search.begin(), search.end(), [&](QChar c) { return fold[c.unicode()] == fold[unit]; });
}

}  // namespace

LineMatcher::LineMatcher(const QString &search, search::CompareMode mode)
    : search_(search),
      mode_(mode),
      searcher_(search_, mode),
      holdsLineFeed_(holdsUnitEqualTo(search_, u'\n', mode)),
      holdsCarriageReturn_(holdsUnitEqualTo(search_, u'\r', mode)),
      lineEnd_(holdsCarriageReturn_ ? '\n' : '\r'),
      eucJp_(search_, mode_, lineEnd_) {
  if (search_.isEmpty() || (holdsLineFeed_ && holdsCarriageReturn_)) {
    canMatch_ = canMatchCp932_ = false;
    return;
  }
  for (const QChar c : search_) {
    if (cp932FormsMatching(c.unicode(), mode_).empty()) {
      canMatchCp932_ = false;  // no CP932 bytes decode to anything equal to it
      break;
    }
  }
  if (canMatchCp932_) cp932Anchor_ = chooseAnchor(cp932FormsMatching, ByteFinder::Text::Cp932);
  utf8Anchor_ = chooseAnchor(utf8FormsMatching, ByteFinder::Text::Utf8);
  if (!utf8Anchor_.finder) chooseCaseless();
  chooseAnyForm();
}

namespace {

// Only where every character of the string is ASCII, with itself and its
// other case as its only ASCII forms and other forms of two or three bytes,
// in each of the given byte forms.
std::optional<CaselessFinder> caselessOver(const QString &search, search::CompareMode mode,
                                           std::initializer_list<LineMatcherFormsOf> formsOfEach) {
  QByteArray ascii;
  std::map<QByteArray, OtherForm> others;
  for (const QChar c : search) {
    const char16_t unit = c.unicode();
    if (unit >= 0x80) return std::nullopt;
    const char lower = char((unit | 0x20) >= 'a' && (unit | 0x20) <= 'z' ? unit | 0x20 : unit);
    for (const LineMatcherFormsOf formsOf : formsOfEach) {
      bool hasAscii = false;
      for (const QByteArray &form : formsOf(unit, mode)) {
        if (form.size() == 1) {
          if ((form[0] | (lower == char(unit | 0x20) ? 0x20 : 0)) != lower) return std::nullopt;
          hasAscii = true;
        } else if (form.size() <= 3) {
          OtherForm &other = others.try_emplace(form.first(2), OtherForm{form[0], form[1]}).first->second;
          if (form.size() == 2) other.twoBytes = true;
          else other.third[uchar(form[2])] = true;
        } else {
          return std::nullopt;
        }
      }
      if (!hasAscii) return std::nullopt;
    }
    ascii += lower;
  }
  std::vector<OtherForm> list;
  for (auto &[start, other] : others) list.push_back(other);
  return CaselessFinder(ascii, std::move(list));
}

}  // namespace

void LineMatcher::chooseCaseless() { caseless_ = caselessOver(search_, mode_, {utf8FormsMatching}); }

// Each form that can match adds its byte search; a form without one leaves
// the whole finder out. An ASCII string's caseless search serves every form
// at once, their ASCII bytes being alike.
void LineMatcher::chooseAnyForm() {
  if (!canMatch_ || lineBreakNeeded()) return;
  const std::optional<CaselessFinder> ascii =
      caselessOver(search_, mode_, {cp932FormsMatching, utf8FormsMatching, eucjpforms::formsMatching});
  anyForm_ = finderOver(ascii, true, canMatchEucJp(), {});
  // Valid UTF-8 holds C0, C1 and F5-FF nowhere, F0-F4 only for characters
  // beyond U+FFFF.
  std::bitset<256> seldomInUtf8;
  for (int b = 0xF0; b <= 0xFF; ++b) seldomInUtf8[size_t(b)] = true;
  seldomInUtf8[0xC0] = seldomInUtf8[0xC1] = true;
  if (canMatchCp932_ && !cp932Anchor_.finder && caseless_) {
    utf8AloneByValidity_ = true;
    return;
  }
  std::optional<AnyFormFinder> cp932OrUtf8 = finderOver(ascii, true, false, seldomInUtf8);
  std::optional<AnyFormFinder> cp932 = finderOver(ascii, false, false, seldomInUtf8);
  if (cp932OrUtf8 && cp932) utf8Alone_ = Utf8AloneFinders{std::move(*cp932OrUtf8), std::move(*cp932)};
}

std::optional<AnyFormFinder> LineMatcher::finderOver(const std::optional<CaselessFinder> &ascii, bool withUtf8,
                                                     bool withEucJp, const std::bitset<256> &seldom) const {
  AnyFormFinder any(seldom);
  if (canMatchCp932_) {
    if (cp932Anchor_.finder) any.add(*cp932Anchor_.finder);
    else if (ascii) any.add(*ascii);
    else return std::nullopt;
  }
  if (withUtf8) {
    if (utf8Anchor_.finder) any.add(*utf8Anchor_.finder);
    else if (ascii) any.add(*ascii);
    else return std::nullopt;
  }
  if (withEucJp) {
    if (eucJp_.anchor()) any.add(*eucJp_.anchor());
    else if (ascii) any.add(*ascii);
    else if (eucJp_.unitForms()) any.add(*eucJp_.unitForms());
    else return std::nullopt;
  }
  return any;
}

// Around each place that holds the string in its ASCII forms or any other
// form of one of its characters, the bytes are decoded and searched.
bool LineMatcher::caselessMatches(QByteArrayView bytes, Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();
  for (qsizetype pos = 0; pos < n;) {
    const qsizetype hit = caseless_->find(bytes, pos);
    if (hit < 0) return false;
    // A match that holds the hit lies within the string's most bytes of it,
    // inside the hit's line; the stretch is cut at characters.
    const qsizetype reach = kMaxUtf8BytesPerUnit * search_.size();
    qsizetype start = std::max<qsizetype>(0, hit - reach);
    if (const void *cr = memrchr(d + start, lineEnd_, size_t(hit - start)))
      start = afterLineEndAt(d, n, static_cast<const char *>(cr) - d, lineEnd_);
    while (start > 0 && isUtf8Continuation(d[start])) --start;
    qsizetype end = lineEndAfter(d, std::min(n, hit + reach), hit, lineEnd_);
    while (end < n && isUtf8Continuation(d[end])) ++end;
    scratch.text.resize(0);
    document::decodeUtf8Append(d + start, end - start, scratch.text);
    if (searcher_.find(scratch.text, 0).found()) return true;
    pos = hit + 1;
  }
  return false;
}

// The anchor is the longest run of the search string whose units each have
// exactly one byte form, so that every match holds exactly those bytes.
LineMatcher::Anchor LineMatcher::chooseAnchor(FormsOf formsOf, ByteFinder::Text text) const {
  qsizetype runStart = 0, bestStart = 0, bestEnd = 0;
  QByteArray run, best;
  for (qsizetype i = 0; i <= search_.size(); ++i) {
    std::vector<QByteArray> forms;
    if (i < search_.size()) forms = formsOf(search_[i].unicode(), mode_);
    if (forms.size() == 1) {
      if (run.isEmpty()) runStart = i;
      run += forms.front();
      continue;
    }
    if (run.size() > best.size()) best = run, bestStart = runStart, bestEnd = i;
    run.clear();
  }
  Anchor anchor;
  if (best.size() < kMinAnchorBytes) return anchor;
  anchor.finder.emplace(best, text);
  anchor.unitsBefore = bestStart;
  anchor.unitsAfter = search_.size() - bestEnd;
  return anchor;
}

// Every unit of the search string compares equal to one unit of the line or
// to a kana and its mark; the two take at most four bytes in CP932.
std::optional<document::LineBreak> LineMatcher::lineBreakNeeded() const {
  if (holdsCarriageReturn_) return document::LineBreak::Lf;
  if (holdsLineFeed_) return document::LineBreak::CrLf;
  return std::nullopt;
}

qsizetype LineMatcher::maxMatchBytes() const { return kMaxBytesPerUnit * search_.size(); }
qsizetype LineMatcher::maxMatchUtf8Bytes() const { return kMaxUtf8BytesPerUnit * search_.size(); }
qsizetype LineMatcher::maxMatchUnits() const { return 2 * search_.size(); }

bool LineMatcher::matches(QByteArrayView bytes, Scratch &scratch) const {
  if (!canMatchCp932_) return false;
  bytes = fromLineStart(bytes, lineEnd_);
  return cp932Anchor_.finder ? anchorMatches(bytes, scratch) : decodedMatches(bytes, scratch);
}

bool LineMatcher::matchesUtf8(QByteArrayView bytes, Scratch &scratch) const {
  if (!canMatch_) return false;
  bytes = fromLineStart(bytes, lineEnd_);
  if (utf8Anchor_.finder) return utf8AnchorMatches(bytes, scratch);
  if (caseless_) return caselessMatches(bytes, scratch);
  scratch.text.resize(0);
  document::decodeUtf8Append(bytes.data(), bytes.size(), scratch.text);
  return textMatches(scratch.text);
}

bool LineMatcher::matchesEucJp(QByteArrayView bytes, Scratch &scratch) const {
  if (!canMatchEucJp()) return false;
  bytes = fromLineStart(bytes, lineEnd_);
  if (eucJp_.searchesBytes()) return eucJp_.matches(bytes, searcher_, scratch.text);
  scratch.text.resize(0);
  eucjp::decodeAppend(bytes.data(), bytes.size(), scratch.text);
  return textMatches(scratch.text);
}

bool LineMatcher::segmentMatches(const char *data, qsizetype size, Scratch &scratch) const {
  scratch.text.resize(0);
  cp932::decodeAppend(data, size, scratch.text);
  return searcher_.find(scratch.text, 0).found();
}

namespace {

// Checks every hit of the finder in turn until one is a match; a check says
// where the next hit may begin.
template <typename Check>
bool anyHitMatches(const ByteFinder &finder, QByteArrayView bytes, Check check) {
  for (qsizetype pos = 0; pos < bytes.size();) {
    const qsizetype hit = finder.find(bytes, pos);
    if (hit < 0) return false;
    const auto verdict = check(hit);
    if (verdict.matched) return true;
    pos = verdict.resumeAt;
  }
  return false;
}

}  // namespace

bool LineMatcher::anchorMatches(QByteArrayView bytes, Scratch &scratch) const {
  return anyHitMatches(*cp932Anchor_.finder, bytes,
                       [&](qsizetype hit) { return checkCandidate(bytes, hit, scratch); });
}

bool LineMatcher::utf8AnchorMatches(QByteArrayView bytes, Scratch &scratch) const {
  return anyHitMatches(*utf8Anchor_.finder, bytes,
                       [&](qsizetype hit) { return checkUtf8Candidate(bytes, hit, scratch); });
}

// In UTF-8 every byte that is no continuation byte starts a character of
// the whole line's decoding, so the stretch around a hit is cut at such
// bytes, inside the hit's line, and never between a half-width kana and
// its mark.
LineMatcher::Verdict LineMatcher::checkUtf8Candidate(QByteArrayView bytes, qsizetype at,
                                                     Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();

  qsizetype start = std::max<qsizetype>(0, at - kMaxUtf8BytesPerUnit * utf8Anchor_.unitsBefore);
  if (const void *cr = memrchr(d + start, lineEnd_, size_t(at - start))) {
    start = afterLineEndAt(d, n, static_cast<const char *>(cr) - d, lineEnd_);
  } else {
    while (start > 0 && isUtf8Continuation(d[start])) --start;
    if (start >= 3 && start + 3 <= n && isUtf8SoundMark(d + start) && isUtf8Kana(d + start - 3))
      start -= 3;
    if (start > 0 && d[start - 1] == lineEnd_) start = afterLineEndAt(d, n, start - 1, lineEnd_);
  }

  const qsizetype anchorEnd = at + utf8Anchor_.finder->needle().size();
  const qsizetype reach = std::min(n, anchorEnd + kMaxUtf8BytesPerUnit * utf8Anchor_.unitsAfter);
  qsizetype end = lineEndAfter(d, reach, anchorEnd, lineEnd_);
  if (end == reach) {
    while (end < n && isUtf8Continuation(d[end])) ++end;
    if (end + 3 <= n && isUtf8SoundMark(d + end)) end += 3;
  }
  scratch.text.resize(0);
  document::decodeUtf8Append(d + start, end - start, scratch.text);
  if (searcher_.find(scratch.text, 0).found()) return {true, n};
  return {false, at + 1};
}

// Decodes from a safe point before the hit to one after it, both inside the
// hit's line, wide enough for the whole search string. Where no safe point is
// near (a long run of double-byte text), the whole line is decided at once.
LineMatcher::Verdict LineMatcher::checkCandidate(QByteArrayView bytes, qsizetype at,
                                                 Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();

  const qsizetype want = std::max<qsizetype>(0, at - kMaxBytesPerUnit * cp932Anchor_.unitsBefore);
  qsizetype start;
  if (const void *cr = memrchr(d + want, lineEnd_, size_t(at - want))) {
    start = afterLineEndAt(d, n, static_cast<const char *>(cr) - d, lineEnd_);
  } else {
    start = want;
    const qsizetype limit = std::max<qsizetype>(0, want - kResyncSearchLimit);
    while (start > limit && !isResyncByte(d[start - 1])) --start;
    if (start > 0 && !isResyncByte(d[start - 1])) return checkWholeLine(bytes, at, scratch);
    if (start > 0 && d[start - 1] == lineEnd_) start = afterLineEndAt(d, n, start - 1, lineEnd_);
  }

  const qsizetype anchorEnd = at + cp932Anchor_.finder->needle().size();
  const qsizetype reach = std::min(n, anchorEnd + kMaxBytesPerUnit * cp932Anchor_.unitsAfter);
  qsizetype end = lineEndAfter(d, reach, anchorEnd, lineEnd_);
  if (end == reach && end < n && !isResyncByte(d[end - 1])) {
    const qsizetype limit = std::min(n, end + kResyncSearchLimit);
    while (end < limit && !isResyncByte(d[end])) ++end;
    if (end == limit && end < n) return checkWholeLine(bytes, at, scratch);
    if (end < n && d[end] != lineEnd_) ++end;  // the safe byte itself belongs in
  }
  if (segmentMatches(d + start, end - start, scratch)) return {true, n};
  return {false, at + 1};
}

LineMatcher::Verdict LineMatcher::checkWholeLine(QByteArrayView bytes, qsizetype at,
                                                 Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();
  const qsizetype start = lineStartBefore(d, n, at, lineEnd_);
  const qsizetype end = lineEndAfter(d, n, at, lineEnd_);
  return {segmentMatches(d + start, end - start, scratch), end};
}

// Decodes the run of lines at once; the codec reads CR and LF as themselves.
// A search string without LF cannot match across a line end (it holds no CR
// either), so the whole run is searched in one go; otherwise line by line,
// since the LF of a CR LF belongs to no line.
bool LineMatcher::decodedMatches(QByteArrayView bytes, Scratch &scratch) const {
  QString &text = scratch.text;
  text.resize(0);
  cp932::decodeAppend(bytes.data(), bytes.size(), text);
  return textMatches(text);
}

bool LineMatcher::matchesText(QStringView text) const {
  if (!canMatch_) return false;
  if (text.startsWith(QChar(lineEnd_)))
    text = text.sliced(lineEnd_ == '\r' && text.startsWith(u"\r\n") ? 2 : 1);
  return textMatches(text);
}

bool LineMatcher::textMatches(QStringView all) const {
  if (!holdsLineFeed_) return searcher_.find(all, 0).found();
  for (qsizetype pos = 0; pos < all.size();) {
    qsizetype end = all.indexOf(u'\r', pos);
    if (end < 0) end = all.size();
    if (searcher_.find(all.sliced(pos, end - pos), 0).found()) return true;
    pos = end + 1;
    if (pos < all.size() && all[pos] == u'\n') ++pos;
  }
  return false;
}

}  // namespace koromi::findopen
