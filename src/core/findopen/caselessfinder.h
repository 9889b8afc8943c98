#pragma once
// Finds the places in UTF-8 bytes where an ASCII string may lie in any form
// of its characters, in one pass: where the string itself stands with the
// case of its letters ignored, or where a non-ASCII form of one of its
// characters (ｑ, Ｑ, the Kelvin sign...) begins, told by its first two
// bytes and, for a form of three, the third. Thirty-two positions are tested
// at once for the string's first and last bytes (folded to lower case where
// they are letters) and for the forms' lead bytes, and a block that holds a
// lead for its forms' bytes; only where the ASCII bytes agree is the whole
// string compared. Without AVX2 (and at the end of the
// bytes) sixteen places at a time are tested for the ASCII bytes and the
// forms' lead bytes, and a lead for its form one place at a time.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

namespace koromi::findopen {

// The forms of a character that share their first two bytes.
struct OtherForm {
  char lead = 0;
  char second = 0;
  std::array<bool, 256> third{};  // the third bytes of the forms of three bytes
  bool twoBytes = false;          // a form is these two bytes alone
};

class CaselessFinder {
 public:
  // ascii: a letter of it matches either case.
  CaselessFinder(QByteArray ascii, std::vector<OtherForm> others);

  // Offset of the first place at or after from, or -1.
  qsizetype find(QByteArrayView haystack, qsizetype from) const;

 private:
  bool matchesAt(const char *p) const;
  bool otherAt(const char *p, qsizetype left) const;
  qsizetype findNarrow(const char *d, qsizetype size, qsizetype &from) const;
  qsizetype findPlain(const char *d, qsizetype size, qsizetype from) const;

  QByteArray needle_;  // lower case
  QByteArray folds_;   // 0x20 where the needle's byte is a letter, else 0
  std::vector<OtherForm> others_;
  QByteArray leads_;  // the forms' lead bytes, each once
  // By the low half of a byte, a bit for each high half 8-F it comes with:
  // for each form's third bytes, and for the forms' lead bytes.
  std::vector<std::array<unsigned char, 16>> thirdTables_;
  std::array<unsigned char, 16> leadTable_{};
  bool wide_ = false;  // the 32-position test can be used
};

}  // namespace koromi::findopen
