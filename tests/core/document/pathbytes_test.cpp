/*
 * Follows file names from raw bytes to a QString and back, including names that are no valid
 * UTF-8. A table of names takes the trip through pathFromBytes and pathToBytes, while the single
 * tests pin the text in between, the trip that starts from text, and surrogates that stand for no
 * byte. The last test puts a Shift_JIS name on the disk and reads the file back through it.
 */
#include "core/document/pathbytes.h"
#include "core/document/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace koromi::document {
namespace {

struct NameCase {
  const char *label;
  QByteArray bytes;
};

class PathBytesRoundTrip : public testing::TestWithParam<NameCase> {};

TEST_P(PathBytesRoundTrip, BytesComeBackUnchanged) {
  const QByteArray &bytes = GetParam().bytes;
  EXPECT_EQ(pathToBytes(pathFromBytes(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathBytesRoundTrip,
    testing::Values(NameCase{"ascii", "/home/user/memo.txt"},
                    NameCase{"utf8", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC.txt"},
                    NameCase{"shiftjis", "/tmp/\x93\xFA\x96\x7B\x8C\xEA.txt"},
                    NameCase{"overlong", "\xC0\xAF\xE0\x80\xAF"},
                    NameCase{"encodedSurrogate", "\xED\xA0\x80\xED\xB2\x80"},
                    NameCase{"truncated", "a\xE3\x81"},
                    NameCase{"aboveUnicode", "\xF4\x90\x80\x80"},
                    NameCase{"astral", "\xF0\x9F\x98\x80"},
                    NameCase{"everyHighByte",
                             [] {
                               // In rising order no lead byte has a trail byte behind it, so each
                               // of the 128 bytes must come through as an invalid one.
                               QByteArray all;
                               for (int b = 0x80; b < 0x100; ++b) all.append(char(b));
                               return all;
                             }()}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PathBytes, ValidUtf8BecomesItsText) {
  EXPECT_EQ(pathFromBytes("/tmp/\xE6\x97\xA5\xE6\x9C\xAC"), QString::fromUtf8("/tmp/日本"));
  EXPECT_EQ(pathFromBytes("\xF0\x9F\x98\x80"), QString::fromUcs4(U"\U0001F600", 1));
}

TEST(PathBytes, InvalidBytesBecomeLoneSurrogates) {
  // An invalid byte becomes U+DC00 plus its value, so 93 gives U+DC93; two of them and ".txt" make
  // 6 units.
  const QString name = pathFromBytes("\x93\xFA.txt");
  ASSERT_EQ(name.size(), 6);
  EXPECT_EQ(name[0].unicode(), 0xDC93);
  EXPECT_EQ(name[1].unicode(), 0xDCFA);
  EXPECT_EQ(name.sliced(2), u".txt");
}

TEST(PathBytes, TextRoundTripsThroughBytes) {
  const QString text = QString::fromUtf8("/メモ/") + QChar(0xDC81) + QStringLiteral("x");
  EXPECT_EQ(pathFromBytes(pathToBytes(text)), text);
}

TEST(PathBytes, OtherLoneSurrogatesNeverNameAFile) {
  EXPECT_EQ(pathToBytes(QString(QChar(0xD800))), QByteArray("\xEF\xBF\xBD"));
  EXPECT_EQ(pathToBytes(QString(QChar(0xDC10))), QByteArray("\xEF\xBF\xBD"));
}

TEST(PathBytes, FilesWithShiftJisNamesAreWrittenAndReadUnderTheirOwnName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray name = QFile::encodeName(dir.path()) + "/\x93\xFA\x96\x7B.txt";  // 日本 in CP932
  const QString path = pathFromBytes(name);
  ASSERT_TRUE(writeFileSafely(path, "abc\r\n").ok);
  // Asks the system with the raw bytes, so a mistake made alike in both conversions cannot hide.
  EXPECT_EQ(::access(name.constData(), F_OK), 0);
  const ReadResult read = ReadDocumentFile(path);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.document.text, QStringLiteral("abc\r\n"));
}

}  // namespace
}  // namespace koromi::document
