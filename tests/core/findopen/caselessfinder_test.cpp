#include "core/findopen/caselessfinder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace koromi::findopen {
namespace {

// The forms of k and s besides their ASCII ones: ｋ Ｋ, the Kelvin sign,
// ｓ Ｓ and the long s, a form of two bytes.
std::vector<OtherForm> formsOfKAndS() {
  OtherForm fullLower{'\xEF', '\xBD'}, fullUpper{'\xEF', '\xBC'}, kelvin{'\xE2', '\x84'}, longS{'\xC5', '\xBF'};
  fullLower.third[0x8B] = fullLower.third[0x93] = true;
  fullUpper.third[0xAB] = fullUpper.third[0xB3] = true;
  kelvin.third[0xAA] = true;
  longS.twoBytes = true;
  return {fullLower, fullUpper, kelvin, longS};
}

// The definition: the first place at or after `from` where the string
// stands with its case ignored, or where one of the forms begins.
qsizetype firstPlace(const QByteArray &hay, qsizetype from, const QByteArray &ascii,
                     const std::vector<OtherForm> &forms) {
  for (qsizetype at = from; at < hay.size(); ++at) {
    if (at + ascii.size() <= hay.size() && hay.sliced(at, ascii.size()).toLower() == ascii.toLower()) return at;
    for (const OtherForm &form : forms)
      if (at + 2 <= hay.size() && hay[at] == form.lead && hay[at + 1] == form.second &&
          (form.twoBytes || (at + 3 <= hay.size() && form.third[uchar(hay[at + 2])])))
        return at;
  }
  return -1;
}

// Haystacks of the bytes that trip the test up: the forms, their neighbours
// that are no forms (）is EF BC 89), the string's letters in both cases, and
// Japanese text around them, at every place of a block of 32 and at the end.
TEST(CaselessFinder, FindsWhatTheDefinitionFinds) {
  const std::vector<QByteArray> soup{"k",  "K",  "s",  "S",  "ks", "kS", "a",  " ", "\xEF\xBD\x8B", "\xEF\xBC\xAB",
                                     "\xEF\xBD\x93", "\xEF\xBC\xB3", "\xE2\x84\xAA", "\xC5\xBF", "\xEF\xBC\x89",
                                     "\xEF\xBD\xAB", "\xE2\x84\xAB", "\xC5\xBE", "\xEF", "\xBC", "\x8B",
                                     "\xE3\x81\x82", "\xE6\x97\xA5", "\r", "\n"};
  const std::vector<OtherForm> forms = formsOfKAndS();
  std::mt19937 random(2026);
  for (const QByteArray &ascii : {QByteArray("ks"), QByteArray("k"), QByteArray("kask s")}) {
    for (const std::vector<OtherForm> &others : {forms, std::vector<OtherForm>{}}) {
      const CaselessFinder finder(ascii, others);
      for (int round = 0; round < 4000; ++round) {
        QByteArray hay;
        const int pieces = int(random() % 60);
        for (int i = 0; i < pieces; ++i) hay += random() % 3 ? QByteArray("\xE3\x81\x82") : soup[random() % soup.size()];
        const qsizetype from = hay.isEmpty() ? 0 : qsizetype(random() % (hay.size() + 1));
        ASSERT_EQ(finder.find(hay, from), firstPlace(hay, from, ascii, others))
            << ascii.toStdString() << " in " << hay.toHex(' ').toStdString() << " from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace koromi::findopen
