/*
 * Checks how a list of wildcard patterns parted by semicolons is matched against file names, and
 * which lists count as valid. A table of pattern, name and expected answer feeds one parameterized
 * test, which builds a pattern from each row, while a plain test covers validity. No file is
 * touched: the names are strings only.
 */
#include "core/findopen/filepattern.h"

#include <gtest/gtest.h>

namespace koromi::findopen {
namespace {

struct PatternCase {
  const char16_t *pattern;
  const char16_t *name;
  bool matches;
};

class FilePatternMatch : public testing::TestWithParam<PatternCase> {};

TEST_P(FilePatternMatch, AgreesWithTheTable) {
  const PatternCase &c = GetParam();
  EXPECT_EQ(FilePattern(QStringView(c.pattern)).matches(QStringView(c.name)), c.matches)
      << QString::fromUtf16(c.pattern).toStdString() << " vs " << QString::fromUtf16(c.name).toStdString();
}

// A name has to fit one part of the list from start to end, so memo.txt.bak fails *.txt. The
// pattern *.* also takes a name without a dot, and memo.* takes memo. Case and width make no
// difference, nor do spaces around a part.
INSTANTIATE_TEST_SUITE_P(
    Table, FilePatternMatch,
    testing::Values(PatternCase{u"*.txt;*.ini", u"memo.txt", true},
                    PatternCase{u"*.txt;*.ini", u"Memo.TXT", true},
                    PatternCase{u"*.txt;*.ini", u"boot.ini", true},
                    PatternCase{u"*.txt;*.ini", u"page.htm", false},
                    PatternCase{u"*.txt;*.ini", u"memo.txt.bak", false},
                    PatternCase{u"*.txt", u"readme", false},
                    PatternCase{u"*.*", u"readme", true},
                    PatternCase{u"*.*", u"a.b.c", true},
                    PatternCase{u"memo.*", u"memo", true},
                    PatternCase{u"?.txt", u"a.txt", true},
                    PatternCase{u"?.txt", u"日.txt", true},
                    PatternCase{u"?.txt", u"ab.txt", false},
                    PatternCase{u"a*b*c", u"aXbYbZc", true},
                    PatternCase{u"a*b*c", u"aXbYbZ", false},
                    PatternCase{u" *.htm ; *.ini ", u"index.HTM", true},
                    PatternCase{u"*.ＴＸＴ", u"メモ.ｔｘｔ", true},
                    PatternCase{u"*", u"anything", true},
                    PatternCase{u"", u"memo.txt", false}));

TEST(FilePattern, ValidityOfPatternLists) {
  EXPECT_TRUE(isValidFilePattern(u"*.txt;*.ini"));
  EXPECT_TRUE(isValidFilePattern(u"*.htm"));
  EXPECT_TRUE(isValidFilePattern(u"; *.txt"));
  EXPECT_FALSE(isValidFilePattern(u""));
  EXPECT_FALSE(isValidFilePattern(u" ; ;"));
  EXPECT_FALSE(isValidFilePattern(u"sub/*.txt"));
  // Spaces around a part are dropped, but a tab is not: it makes the list invalid.
  EXPECT_FALSE(isValidFilePattern(u"*.txt\t"));
  EXPECT_FALSE(FilePattern(u"a/*").isValid());
}

}  // namespace
}  // namespace koromi::findopen
