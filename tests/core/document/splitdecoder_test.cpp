// A CP932 text decoded in pieces, whatever their size, their order and the
// threads they are decoded on, is the text a whole reading gives: the same
// units, paragraphs, remembered forms and first unread byte.

#include "core/document/splitdecoder.h"

#include "core/document/piecework.h"
#include "core/document/textform.h"

#include <gtest/gtest.h>

#include <random>

namespace koromi::document {
namespace {

// 日本語の文章です。 in CP932; its second character's trail byte is '{'.
const QByteArray J("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81\x42");

struct SplitCase {
  const char *name;
  QByteArray bytes;
};

void PrintTo(const SplitCase &c, std::ostream *out) { *out << c.name; }

enum class Order { Forward, Backward, Threads };

DocumentText readInPieces(QByteArrayView bytes, qsizetype pieceSize, Order order) {
  SplitDecoder decoder(bytes, pieceSize);
  const qsizetype n = decoder.pieceCount();
  for (qsizetype k = 0; k < n; ++k) decoder.scan(order == Order::Backward ? n - 1 - k : k);
  DocumentText document;
  document.format = {TextForm::Cp932, lineBreakOf(decoder.lineEnds())};
  decoder.prepare(document.format.lineBreak);
  if (order == Order::Threads) {
    PieceWork work(n, 4, [&](PieceWork &, qsizetype k) { decoder.decode(k); });
    work.waitForAll();
  } else {
    // backward, a piece that wrote past its end would spoil the one behind it
    for (qsizetype k = 0; k < n; ++k) decoder.decode(order == Order::Backward ? n - 1 - k : k);
  }
  decoder.finish(document);
  return document;
}

std::vector<qsizetype> startsOf(const ParagraphIndex &index) {
  std::vector<qsizetype> starts;
  for (qsizetype k = 0; k < index.count(); ++k) starts.push_back(index.start(k));
  return starts;
}

std::vector<std::pair<qsizetype, quint32>> formsOf(const std::vector<cp932::AltForm> &forms) {
  std::vector<std::pair<qsizetype, quint32>> out;
  for (const cp932::AltForm &f : forms) out.emplace_back(f.pos, f.bytes);
  return out;
}

class SplitDecoderTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDecoderTest, PiecesGiveTheWholeReading) {
  const QByteArray &bytes = GetParam().bytes;
  const DocumentText whole = decodeDocumentBytes(bytes);
  ASSERT_EQ(whole.format.form, TextForm::Cp932);
  ParagraphIndex paragraphs;
  paragraphs.rebuild(whole.text);
  for (const qsizetype pieceSize : {1, 5, 16, 4096}) {
    for (const Order order : {Order::Forward, Order::Backward, Order::Threads}) {
      SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize << ", order " << int(order));
      const DocumentText split = readInPieces(bytes, pieceSize, order);
      EXPECT_EQ(split.format.lineBreak, whole.format.lineBreak);
      EXPECT_EQ(split.text, whole.text);
      EXPECT_EQ(formsOf(split.altForms), formsOf(whole.altForms));
      EXPECT_EQ(split.firstInvalid, firstInvalidUnit(whole.text));
      ASSERT_TRUE(split.paragraphs);
      EXPECT_EQ(startsOf(*split.paragraphs), startsOf(paragraphs));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitDecoderTest,
    ::testing::Values(
        SplitCase{"crlf_lines", (J + "\r\n").repeated(6)},
        SplitCase{"last_line_unended", J + "\r\n" + J},
        SplitCase{"lone_crs_one_at_the_end", J + "\r" + J + "\r\r\n" + J + "\r"},
        SplitCase{"mostly_lf", J + "\n" + J + "\n" + J + "\r\n" + J + "\r" + J},
        SplitCase{"lf_file_ends_unended", (J + "\n").repeated(3) + J},
        SplitCase{"other_forms_of_duplicates", J + "\xED\x40\r\n\x87\x90" + J + "\r\n\xFA\x5C" + J},
        SplitCase{"unread_bytes", J + "\x80\r\n\x82\r\n" + J + "\xFD\r\n" + J + "\x82"},
        // the ASCII that a block converts ahead may not reach the next piece
        SplitCase{"ascii_before_pairs", (QByteArray(20, 'a') + J + "a" + J + "\r\n").repeated(5)},
        SplitCase{"one_line", J.repeated(10)},
        SplitCase{"empty_lines_first", "\r\n\r\n\n\r" + J + "\r\n"}));

// Against a count of every byte on its own, over lengths that end inside
// and behind the words counted at once.
TEST(CountByteLineEndsTest, CountsAsByteByByte) {
  std::mt19937 random(19);
  const char alphabet[] = {'\r', '\n', 'a', '\x8D'};
  for (int round = 0; round < 500; ++round) {
    QByteArray bytes;
    const int length = int(random() % 41);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % 4];
    LineEndCounts expected;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const bool pair = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
      if (pair) ++expected.crLf, ++i;
      else if (bytes[i] == '\r') ++expected.loneCr;
      else if (bytes[i] == '\n') ++expected.loneLf;
    }
    const LineEndCounts counted = countByteLineEnds(bytes);
    SCOPED_TRACE(bytes.toHex(' ').toStdString());
    EXPECT_EQ(counted.crLf, expected.crLf);
    EXPECT_EQ(counted.loneCr, expected.loneCr);
    EXPECT_EQ(counted.loneLf, expected.loneLf);
  }
}

}  // namespace
}  // namespace koromi::document
