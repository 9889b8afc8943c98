#pragma once
// Finds an ASCII string in a buffer with the case of its letters ignored:
// sixteen positions at a time are tested for the string's first and last
// bytes, each folded to lower case where it is a letter, and only where
// both agree is the whole string compared.

#include <QByteArray>
#include <QByteArrayView>

namespace koromi::findopen {

class CaselessFinder {
 public:
  // needle: ASCII; a letter of it matches either case.
  explicit CaselessFinder(QByteArray needle);

  // Offset of the first occurrence at or after from, or -1.
  qsizetype find(QByteArrayView haystack, qsizetype from) const;

 private:
  bool matchesAt(const char *p) const;

  QByteArray needle_;  // lower case
  QByteArray folds_;   // 0x20 where the needle's byte is a letter, else 0
};

}  // namespace koromi::findopen
