/*
 * Checks file names against a semicolon-separated wildcard list. The list is split and case-folded
 * once, at construction; each name is folded when matched and tried against the patterns until one
 * fits.
 */
#include "core/findopen/filepattern.h"

namespace koromi::findopen {
namespace {

bool holdsForbiddenCharacter(QStringView pattern) {
  for (QChar c : pattern)
    if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

QStringList splitPatterns(QStringView patternList) {
  QStringList patterns;
  for (QStringView piece : patternList.split(u';')) {
    piece = piece.trimmed();
    if (!piece.isEmpty()) patterns.append(piece.toString().toCaseFolded());
  }
  return patterns;
}

// Classic wildcard match with backtracking to the last "*"; both sides are
// case-folded already. "?" takes one whole character, a surrogate pair too.
bool wildcardMatch(QStringView pattern, QStringView name) {
  auto charLength = [](QStringView s, qsizetype i) {
    return (i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) ? 2 : 1;
  };
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    // Tested before equality, so a "*" in the pattern stays a wildcard even where the name holds a
    // "*" too.
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == u'?') {
      ++p;
      n += charLength(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP >= 0) {
      // The last "*" takes one more character and matching resumes behind it: "*ab" on "aab" fails
      // at the second "a", then succeeds with "*" holding the first.
      p = starP + 1;
      starN += charLength(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool patternMatches(QStringView pattern, QStringView foldedName) {
  if (wildcardMatch(pattern, foldedName)) return true;
  // "*.*" is retried as "*", and "readme.*" as "readme".
  return pattern.endsWith(u".*") && wildcardMatch(pattern.chopped(2), foldedName);
}

}  // namespace

FilePattern::FilePattern(QStringView patternList)
    : patterns_(splitPatterns(patternList)), valid_(isValidFilePattern(patternList)) {}

bool FilePattern::matches(QStringView fileName) const {
  // One forbidden character disables the whole list: "*.txt;a/b" does not match "x.txt".
  if (!valid_) return false;
  const QString folded = fileName.toString().toCaseFolded();
  for (const QString &pattern : patterns_)
    if (patternMatches(pattern, folded)) return true;
  return false;
}

bool isValidFilePattern(QStringView patternList) {
  // Blank pieces are dropped, so " ; " counts as empty and is invalid.
  return !holdsForbiddenCharacter(patternList) && !splitPatterns(patternList).isEmpty();
}

}  // namespace koromi::findopen
