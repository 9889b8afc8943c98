#include "core/findopen/controlorneedlescan.h"

#include "piecesoup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace koromi::findopen {
namespace {

// The definition: a byte that text does not hold, or any of the strings.
bool holdsByDefinition(const QByteArray &hay, const std::vector<QByteArray> &needles) {
  for (const char c : hay) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && (b < 0x08 || b > 0x0D)) || b == 0x7F) return true;
  }
  for (const QByteArray &needle : needles)
    if (hay.contains(needle)) return true;
  return false;
}

// Haystacks of the bytes that trip the scan up: every control byte and the
// text bytes beside them, the strings and their pieces, seldom bytes that
// begin no string, Japanese text in UTF-8 and CP932, at every place of a
// block and at the end.
TEST(ControlOrNeedleScan, FindsWhatTheDefinitionFinds) {
  const QByteArray utf8Word("\xE7\x9B\xAE\xE5\x8D\xB0");   // 目印
  const QByteArray cp932Word("\x96\xDA\x88\xF3");         // 目印, F3 seldom in UTF-8
  const QByteArray eucWord("\xCC\xDC\xB0\xF5");           // 目印, F5 seldom too
  const std::vector<QByteArray> soup{
      "\x00", "\x01", "\x07", "\x08", "\x09", "\x0A", "\x0C", "\x0D", "\x0E", "\x1B", "\x1F", "\x20", "\x7E", "\x7F",
      "\x80", "\xF3", "\xF5", "\xC0", "\xFF", "\x96", "\xDA", "\x88", "\xE7\x9B", "\xAE", "\xE5\x8D", "\xB0", "a", "k",
      "\xE3\x81\x82", "\x82\xA0", utf8Word, cp932Word, eucWord, "Ko", "ro"};
  const std::vector<std::vector<QByteArray>> needleSets{
      {utf8Word, cp932Word, eucWord}, {utf8Word, cp932Word}, {utf8Word}, {"Koro"}, {"k"}, {"\xF3"}, {}};
  std::vector<QByteArray> textSoup;  // without the control bytes
  for (const QByteArray &piece : soup)
    if (!holdsByDefinition(piece, {})) textSoup.push_back(piece);
  std::bitset<256> seldomInUtf8;
  for (int b = 0xF0; b <= 0xFF; ++b) seldomInUtf8[size_t(b)] = true;
  seldomInUtf8[0xC0] = seldomInUtf8[0xC1] = true;
  std::mt19937 random(2026);
  int held = 0;
  for (const std::vector<QByteArray> &needles : needleSets) {
    for (const std::bitset<256> &seldom : {std::bitset<256>(), seldomInUtf8}) {
      std::vector<ByteFinder> finders;
      for (const QByteArray &needle : needles) finders.emplace_back(needle, ByteFinder::Text::Utf8);
      const ControlOrNeedleScan scan(finders, seldom);
      for (int round = 0; round < 3000; ++round) {
        // mostly text; every other haystack without control bytes
        const std::vector<QByteArray> &pieceSet = round % 2 ? soup : textSoup;
        QByteArray hay;
        const int pieces = int(random() % 120);
        for (int i = 0; i < pieces; ++i)
          hay += random() % 8 ? QByteArray("\xE3\x81\x82") : test::pieceSoup(pieceSet, random, 1);
        const bool expected = holdsByDefinition(hay, needles);
        ASSERT_EQ(scan.holdsControlOrNeedle(hay), expected) << hay.toHex(' ').toStdString();
        held += expected;
      }
    }
  }
  EXPECT_GT(held, 2000);
  EXPECT_LT(held, 36000);
}

}  // namespace
}  // namespace koromi::findopen
