/*
 * Compares two texts by the cheapest pairing that fits: unit by unit, line by line, or as one
 * middle. Every route reports through a shared RunList, which merges neighbours as they arrive, so
 * runs must be added in ascending order of their position in the old text. Line offsets are passed
 * down so that runs found inside a line still count from the start of the whole text.
 */
#include "core/document/changedruns.h"

#include <algorithm>

namespace koromi::document {
namespace {

// Unchanged units between two runs that cost less to keep than a run of
// their own.
constexpr qsizetype kJoiningGap = 8;

// False at 0 and at the end of the text, so callers may test any boundary without a range check.
bool splitsCrLf(QStringView s, qsizetype at) {
  return at > 0 && at < s.size() && s[at - 1] == u'\r' && s[at] == u'\n';
}

class RunList {
 public:
  // A run at `pos` of before, where after stands `shift` units further on.
  void add(qsizetype pos, qsizetype removed, qsizetype added) {
    // The gap is unchanged text, equally long on both sides, so it counts as both removed and
    // added. A run {0, 3, 3} followed by {10, 1, 2} has a gap of 7 and becomes {0, 11, 12}.
    if (!runs_.empty() && pos - end() <= kJoiningGap) {
      TextRun &last = runs_.back();
      const qsizetype gap = pos - end();
      last.removed += gap + removed;
      last.added += gap + added;
      return;
    }
    runs_.push_back({pos, removed, added});
  }
  std::vector<TextRun> take() { return std::move(runs_); }

 private:
  qsizetype end() const { return runs_.back().pos + runs_.back().removed; }
  std::vector<TextRun> runs_;
};

// The differing units of two texts of one length, `offset` into before.
void addUnitRuns(RunList &runs, QStringView before, QStringView after, qsizetype offset) {
  const QChar *b = before.data(), *a = after.data();
  for (qsizetype i = 0, n = before.size(); i < n;) {
    if (b[i] == a[i]) {
      ++i;
      continue;
    }
    qsizetype start = i;
    while (i < n && b[i] != a[i]) ++i;
    qsizetype end = i;
    // For "a\r\n" against "a\rb" the difference starts at 2, between CR and LF, so the run steps
    // back to 1 and covers two units.
    if (splitsCrLf(before, start) || splitsCrLf(after, start)) --start;
    if (splitsCrLf(before, end) || splitsCrLf(after, end)) ++end;
    runs.add(offset + start, end - start, end - start);
    i = std::max(i, end);
  }
}

// One run from the first to the last difference, never cutting a CR LF.
void addMiddleRun(RunList &runs, QStringView before, QStringView after, qsizetype offset) {
  const Middle m = differingMiddle(before, after);
  const qsizetype removed = m.oldEnd - m.prefix, added = m.newEnd - m.prefix;
  if (removed > 0 || added > 0) runs.add(offset + m.prefix, removed, added);
}

// Needs equal LF counts, so that both texts run out of lines together. The last line may be empty
// on one side: "a\n" against "\nb" ends with the insertion {2, 0, 1}.
void addLineRuns(RunList &runs, QStringView before, QStringView after) {
  for (qsizetype b = 0, a = 0; b < before.size() || a < after.size();) {
    const qsizetype bLf = before.indexOf(u'\n', b), aLf = after.indexOf(u'\n', a);
    const qsizetype bEnd = bLf < 0 ? before.size() : bLf + 1, aEnd = aLf < 0 ? after.size() : aLf + 1;
    const QStringView was = before.sliced(b, bEnd - b), is = after.sliced(a, aEnd - a);
    if (was.size() == is.size())
      addUnitRuns(runs, was, is, b);
    else
      addMiddleRun(runs, was, is, b);
    b = bEnd;
    a = aEnd;
  }
}

}  // namespace

Middle differingMiddle(QStringView before, QStringView after) {
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first -
                     before.begin();
  while (splitsCrLf(before, prefix) || splitsCrLf(after, prefix)) --prefix;
  // Keeps the suffix from overlapping the prefix: "aa" to "aaa" has prefix 2 and room 0, giving
  // {2, 2, 3}, a plain insertion.
  const qsizetype room = shorter - prefix;
  qsizetype suffix = std::mismatch(before.rbegin(), before.rbegin() + room, after.rbegin()).first -
                     before.rbegin();
  // Shrinking the suffix moves both ends right: "a\r\n" to "a\n" first shares the LF, then gives
  // it up and returns {1, 3, 2}.
  while (suffix > 0 && (splitsCrLf(before, before.size() - suffix) ||
                        splitsCrLf(after, after.size() - suffix)))
    --suffix;
  return {prefix, before.size() - suffix, after.size() - suffix};
}

std::vector<TextRun> changedRuns(QStringView before, QStringView after) {
  RunList runs;
  if (before.size() == after.size())
    addUnitRuns(runs, before, after, 0);
  else if (before.count(u'\n') == after.count(u'\n'))
    addLineRuns(runs, before, after);
  else
    addMiddleRun(runs, before, after, 0);
  return runs.take();
}

}  // namespace koromi::document
