#include "findopen/linematcher.h"

#include "document/cp932.h"
#include "findopen/bytesforms.h"
#include "search/fold.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace koromi::findopen {
namespace {

// Bytes below 0x40 are never the second byte of a CP932 character, so the
// codec always reads them as themselves: right behind one, decoding can start
// afresh. How far to look for one before deciding the whole line instead.
constexpr qsizetype kResyncSearchLimit = 1024;
constexpr qsizetype kMaxBytesPerUnit = 2;
constexpr qsizetype kMinAnchorBytes = 2;

bool isResyncByte(char b) { return static_cast<unsigned char>(b) < 0x40; }

// Skips the CR (and the LF of a CR LF) that ended the line before bytes.
QByteArrayView fromLineStart(QByteArrayView bytes) {
  if (!bytes.startsWith('\r')) return bytes;
  bytes = bytes.sliced(1);
  return bytes.startsWith('\n') ? bytes.sliced(1) : bytes;
}

qsizetype lineStartBefore(const char *d, qsizetype n, qsizetype at) {
  const void *cr = memrchr(d, '\r', size_t(at));
  if (!cr) return 0;
  qsizetype start = static_cast<const char *>(cr) - d + 1;
  if (start < n && d[start] == '\n') ++start;
  return start;
}

qsizetype lineEndAfter(const char *d, qsizetype n, qsizetype at) {
  const void *cr = memchr(d + at, '\r', size_t(n - at));
  return cr ? static_cast<const char *>(cr) - d : n;
}

// The byte forms in which a file can hold a unit that compares equal to
// `unit` under the mode.
std::vector<QByteArray> formsMatching(char16_t unit, search::CompareMode mode) {
  std::vector<QByteArray> forms;
  auto addFormsOf = [&](char16_t u) {
    const auto &f = cp932forms::formsOf(u);
    forms.insert(forms.end(), f.bytes.begin(), f.bytes.begin() + f.count);
  };
  if (mode == search::BinaryCompare) {
    addFormsOf(unit);
    return forms;
  }
  const search::FoldTable &fold = search::textFoldTable();
  for (unsigned u = 0; u < fold.size(); ++u)
    if (fold[u] == fold[unit]) addFormsOf(char16_t(u));
  // A half-width kana and its mark can stand for it too (ｳﾞ for ヴ).
  for (char16_t kana = 0xFF66; kana <= 0xFF9D; ++kana)
    for (char16_t mark : {u'\uFF9E', u'\uFF9F'})
      if (search::foldPair(kana, mark) == fold[unit])
        forms.push_back(cp932::encode(QString(QChar(kana)) + QChar(mark)).bytes);
  return forms;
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
      holdsLineFeed_(holdsUnitEqualTo(search_, u'\n', mode)) {
  if (search_.isEmpty() || holdsUnitEqualTo(search_, u'\r', mode)) {
    canMatch_ = false;
    return;
  }
  chooseAnchor();
}

// The anchor is the longest run of the search string whose units each have
// exactly one byte form, so that every match holds exactly those bytes.
void LineMatcher::chooseAnchor() {
  qsizetype runStart = 0, bestStart = 0, bestEnd = 0;
  QByteArray run, best;
  for (qsizetype i = 0; i <= search_.size(); ++i) {
    std::vector<QByteArray> forms;
    if (i < search_.size()) {
      forms = formsMatching(search_[i].unicode(), mode_);
      if (forms.empty()) {
        canMatch_ = false;  // no byte sequence decodes to anything equal to it
        return;
      }
    }
    if (forms.size() == 1) {
      if (run.isEmpty()) runStart = i;
      run += forms.front();
      continue;
    }
    if (run.size() > best.size()) best = run, bestStart = runStart, bestEnd = i;
    run.clear();
  }
  if (best.size() < kMinAnchorBytes) return;
  anchor_.emplace(best);
  unitsBeforeAnchor_ = bestStart;
  unitsAfterAnchor_ = search_.size() - bestEnd;
}

// Every unit of the search string compares equal to one unit of the line or
// to a half-width kana and its mark; either takes at most two bytes in CP932.
qsizetype LineMatcher::maxMatchBytes() const { return kMaxBytesPerUnit * search_.size(); }
qsizetype LineMatcher::maxMatchUnits() const { return 2 * search_.size(); }

bool LineMatcher::matches(QByteArrayView bytes, Scratch &scratch) const {
  if (!canMatch_) return false;
  bytes = fromLineStart(bytes);
  return anchor_ ? anchorMatches(bytes, scratch) : decodedMatches(bytes, scratch);
}

bool LineMatcher::segmentMatches(const char *data, qsizetype size, Scratch &scratch) const {
  scratch.text.resize(0);
  cp932::decodeAppend(data, size, scratch.text);
  return searcher_.find(scratch.text, 0).found();
}

bool LineMatcher::anchorMatches(QByteArrayView bytes, Scratch &scratch) const {
  const qsizetype n = bytes.size();
  for (qsizetype pos = 0; pos < n;) {
    const qsizetype hit = anchor_->find(bytes, pos);
    if (hit < 0) return false;
    const Verdict verdict = checkCandidate(bytes, hit, scratch);
    if (verdict.matched) return true;
    pos = verdict.resumeAt;
  }
  return false;
}

// Decodes from a safe point before the hit to one after it, both inside the
// hit's line, wide enough for the whole search string. Where no safe point is
// near (a long run of double-byte text), the whole line is decided at once.
LineMatcher::Verdict LineMatcher::checkCandidate(QByteArrayView bytes, qsizetype at,
                                                 Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();

  const qsizetype want = std::max<qsizetype>(0, at - kMaxBytesPerUnit * unitsBeforeAnchor_);
  qsizetype start;
  if (const void *cr = memrchr(d + want, '\r', size_t(at - want))) {
    start = lineStartBefore(d, n, static_cast<const char *>(cr) - d + 1);
  } else {
    start = want;
    const qsizetype limit = std::max<qsizetype>(0, want - kResyncSearchLimit);
    while (start > limit && !isResyncByte(d[start - 1])) --start;
    if (start > 0 && !isResyncByte(d[start - 1])) return checkWholeLine(bytes, at, scratch);
    if (start > 0 && d[start - 1] == '\r' && start < n && d[start] == '\n') ++start;
  }

  const qsizetype anchorEnd = at + anchor_->needle().size();
  const qsizetype reach = std::min(n, anchorEnd + kMaxBytesPerUnit * unitsAfterAnchor_);
  qsizetype end = lineEndAfter(d, reach, anchorEnd);
  if (end == reach && end < n && !isResyncByte(d[end - 1])) {
    const qsizetype limit = std::min(n, end + kResyncSearchLimit);
    while (end < limit && !isResyncByte(d[end])) ++end;
    if (end == limit && end < n) return checkWholeLine(bytes, at, scratch);
    if (end < n && d[end] != '\r') ++end;  // the safe byte itself belongs in
  }
  if (segmentMatches(d + start, end - start, scratch)) return {true, n};
  return {false, at + 1};
}

LineMatcher::Verdict LineMatcher::checkWholeLine(QByteArrayView bytes, qsizetype at,
                                                 Scratch &scratch) const {
  const char *d = bytes.data();
  const qsizetype n = bytes.size();
  const qsizetype start = lineStartBefore(d, n, at);
  const qsizetype end = lineEndAfter(d, n, at);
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
  if (text.startsWith(u'\r')) text = text.sliced(text.startsWith(u"\r\n") ? 2 : 1);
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
