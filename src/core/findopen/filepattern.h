#pragma once
// File patterns of the find-and-open dialog: wildcard patterns separated by
// ";" ("*.txt;*.ini"), matched against file names without regard to case.
// "*" stands for any run of characters, "?" for exactly one; a pattern that
// ends in ".*" also matches the name without an extension, so "*.*" typed
// as the pattern shows every file of the folder, "README" and "Makefile"
// among them, as someone asking for all files means it.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace koromi::findopen {

class FilePattern {
 public:
  // An invalid pattern list matches nothing; see isValidFilePattern.
  explicit FilePattern(QStringView patternList);

  bool isValid() const { return valid_; }
  bool matches(QStringView fileName) const;

 private:
  QStringList patterns_;  // case-folded, blanks around each piece removed
  bool valid_ = false;
};

// True when the list holds at least one pattern and none holds "/" or a
// control character, which no file name in a folder can match.
bool isValidFilePattern(QStringView patternList);

}  // namespace koromi::findopen
