#include "ui/app/messagetext.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <set>

namespace koromi::app {
namespace {

// Where Qt breaks the lines of `shown` at `width` pixels, counted in the
// characters of the text without the joiners.
std::set<qsizetype> lineStarts(const QString &shown, qreal width) {
  QTextLayout layout(shown, QFont(QStringLiteral("IPAGothic"), 10));
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::set<qsizetype> starts;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const qsizetype at = line.textStart();
    if (at > 0) starts.insert(at - shown.first(at).count(QChar(0x2060)));
  }
  layout.endLayout();
  return starts;
}

// At every width a message box may have, a line begins neither inside
// ファイル nor with 。 or ？, and the text reads as it was written.
TEST(MessageText, JapaneseWrapsOnlyBetweenPhrases) {
  const QString texts[] = {
      QStringLiteral("変更されたファイルを保存しますか？"),
      QStringLiteral("このファイルを開きますか？ファイルの文字コードを確かめてください。"),
      QStringLiteral("文書の検索と置換が終わりました。"),
      QStringLiteral("/home/user/文書/メモ.txt は読み取り専用のファイルです。別の場所に保存してください。"),
  };
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    const QString shown = messageBoxText(text);
    EXPECT_EQ(QString(shown).remove(QChar(0x2060)), text);
    std::set<qsizetype> forbidden;
    for (qsizetype at = text.indexOf(u"ファイル"); at >= 0; at = text.indexOf(u"ファイル", at + 1))
      for (qsizetype inside = at + 1; inside < at + 4; ++inside) forbidden.insert(inside);
    for (qsizetype i = 0; i < text.size(); ++i)
      if (text.at(i) == u'。' || text.at(i) == u'？') forbidden.insert(i);
    for (qreal width = 40; width <= 400; width += 7)
      for (qsizetype start : lineStarts(shown, width)) EXPECT_FALSE(forbidden.count(start)) << "at " << start << ", width " << width;
  }
}

TEST(MessageText, SentenceMarksAfterJapaneseAreFullWidth) {
  const std::pair<const char *, const char *> cases[] = {
      {"置き換えますか?", "置き換えますか？"},
      {"%1 は既に存在します。\n上書きしますか?", "%1 は既に存在します。\n上書きしますか？"},
      {"終わりました!", "終わりました！"},
      {"それぞれを「?」に置き換えて保存しますか？", "それぞれを「?」に置き換えて保存しますか？"},
      {"what?.txt を開けません。", "what?.txt を開けません。"},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(withFullWidthSentenceMarks(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
}  // namespace koromi::app
