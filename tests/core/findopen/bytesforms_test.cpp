// The byte forms of each unit are exactly the byte sequences that the codec
// reads as that unit, and a pair is one character exactly when the codec
// reads it as one.

#include "core/findopen/bytesforms.h"

#include "core/document/cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace koromi::cp932forms {
namespace {

bool isEscaped(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

TEST(Cp932Forms, AreWhatTheCodecReadsAsEachUnit) {
  std::map<char16_t, std::set<QByteArray>> read;
  for (int b = 0; b < 0x100; ++b) {
    const QString text = cp932::decode(QByteArray(1, char(b)));
    if (text.size() == 1) read[text[0].unicode()].insert(QByteArray(1, char(b)));
  }
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const char bytes[2] = {char(lead), char(trail)};
      const QByteArray pair(bytes, 2);
      const QString text = cp932::decode(pair);
      EXPECT_EQ(isPair(uchar(lead), uchar(trail)), text.size() == 1) << pair.toHex().toStdString();
      if (text.size() == 1 && !isEscaped(text[0].unicode())) read[text[0].unicode()].insert(pair);
    }
  }
  int twice = 0;
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    const Forms forms = formsOf(char16_t(unit));
    const std::set<QByteArray> got(forms.bytes.begin(), forms.bytes.begin() + forms.count);
    const auto found = read.find(char16_t(unit));
    const std::set<QByteArray> wanted = found == read.end() ? std::set<QByteArray>() : found->second;
    EXPECT_EQ(got, wanted) << "U+" << std::hex << unit;
    twice += forms.count > 1;
  }
  EXPECT_GT(twice, 300);  // the NEC and IBM characters held twice
}

}  // namespace
}  // namespace koromi::cp932forms
