// The font dialog opens on the document's font as it is, and OK without a
// change gives that font back.
#include "ui/app/fontdialog.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>

#include <string>

namespace koromi::app {
namespace {

// Hands a font to Qt's font dialog through FontDialogPreset and reads it back with chosen(),
// without running the dialog. Each Preset is one such round trip. What comes back must equal what
// went in, and the dialog's edit boxes must show the same size and style. A separate test covers
// the Japanese style names.
struct Preset {
  const char *family;
  float size;
  bool bold;
  bool italic;
};

class FontDialogOpensOn : public ::testing::TestWithParam<Preset> {};

TEST_P(FontDialogOpensOn, TheDocumentsFontAndGivesItBackUnchanged) {
  const Preset preset = GetParam();
  const QString family = QString::fromUtf8(preset.family);
  // A family without styles is not installed, and the dialog could not show it.
  if (QFontDatabase::styles(family).isEmpty()) GTEST_SKIP() << preset.family << " absent";
  const FontChoice initial{family, preset.size, preset.bold, preset.italic};
  QFontDialog dialog;
  const FontDialogPreset shown(dialog, initial);

  const FontChoice back = shown.chosen();
  EXPECT_EQ(back.name, initial.name);
  EXPECT_EQ(back.size, initial.size);
  EXPECT_EQ(back.bold, initial.bold);
  EXPECT_EQ(back.italic, initial.italic);
  QStringList boxes;
  for (const QLineEdit *box : dialog.findChildren<QLineEdit *>()) boxes << box->text();
  // The sizes used are exact in binary, so widening the float adds no digits: 11.25f reads
  // "11.25".
  EXPECT_TRUE(boxes.contains(QString::number(double(preset.size)))) << boxes.join(u'|').toStdString();
  // A family without a Bold face can't show 太字 in its style box, yet back.bold above must still be
  // true.
  const bool hasBoldFace = QFontDatabase::styles(family).contains(QStringLiteral("Bold"));
  EXPECT_EQ(boxes.contains(QStringLiteral("太字")), preset.bold && hasBoldFace)
      << boxes.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    JapaneseFonts, FontDialogOpensOn,
    ::testing::Values(Preset{"IPAGothic", 11.25f, false, false}, Preset{"IPAMincho", 10.5f, true, false},
                      // the names fontconfig gives them in a Japanese locale
                      Preset{"IPAゴシック", 11.25f, false, false}, Preset{"IPA明朝", 10.5f, true, false},
                      Preset{"Noto Sans CJK JP", 11.25f, false, false},
                      Preset{"Noto Sans CJK JP", 9.75f, true, false},
                      Preset{"Noto Serif CJK JP", 12.0f, false, true}),
    [](const ::testing::TestParamInfo<Preset> &info) {
      const Preset &p = info.param;
      // Test names may hold only ASCII letters, digits and underscores, so the family is left out
      // and the index keeps names unique: the second preset becomes "font1_bold".
      return "font" + std::to_string(info.index) + (p.bold ? "_bold" : "_regular") +
             (p.italic ? "_italic" : "");
    });

TEST(FontDialog, StyleNamesReadInJapanese) {
  EXPECT_EQ(japaneseStyleName(QStringLiteral("Regular")), QStringLiteral("標準"));
  EXPECT_EQ(japaneseStyleName(QStringLiteral("Bold Italic")), QStringLiteral("太字 斜体"));
  // A style name without a translation comes back as it is.
  EXPECT_EQ(japaneseStyleName(QStringLiteral("W3")), QStringLiteral("W3"));
}

}  // namespace
}  // namespace koromi::app
