// How names and paths are shown: readable, on one line, nothing hidden.
#include "findopenfixture.h"

#include "ui/findopen/displayname.h"
#include "core/document/pathbytes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace koromi::test {
namespace {

TEST(DisplayName, ControlCharactersShowAsVisibleSymbols) {
  const struct {
    const char16_t *name;
    const char16_t *shown;
  } cases[] = {
      {u"a\nb.txt", u"a\u240Ab.txt"},
      {u"tab\there", u"tab\u2409here"},
      {u"\u001B[31mred", u"\u241B[31mred"},
      {u"cr\r", u"cr\u240D"},
      {u"del\u007F", u"del\u2421"},
      {u"nel\u0085 ls\u2028 ps\u2029", u"nel\u2424 ls\u2424 ps\u2424"},
      {u"c1\u009B", u"c1\uFFFD"},
      {u"メモ 1.txt", u"メモ 1.txt"},
  };
  for (const auto &c : cases) {
    const QString shown = findopen::displayName(QString::fromUtf16(c.name));
    EXPECT_EQ(shown, QString::fromUtf16(c.shown));
    EXPECT_FALSE(shown.contains(u'\n') || shown.contains(QChar::LineSeparator));
  }
  EXPECT_EQ(findopen::displayPath(QStringLiteral("/tmp/a\nb/c\td.txt")), QStringLiteral("/tmp/a\u240Ab/c\u2409d.txt"));
  EXPECT_EQ(findopen::displayName(document::pathFromBytes("\x83\x81\x83\x82\n.txt")), QStringLiteral("メモ\u240A.txt"));
}

class ControlCharacterNames : public FindOpenTest {};

// A file named with a newline is one entry on one line in the lists and the prompt.
TEST_F(ControlCharacterNames, ShowOnOneLineInTheListsAndThePrompt) {
  const QString file = QStringLiteral("two\nlines.txt");
  writeFile(at(file), "abc\r\n");
  writeFile(at(QStringLiteral("plain.txt")), "none\r\n");
  makeFolder(QStringLiteral("tab\tfolder"));
  findopen::frmSearchOpen *d = show();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->File1->count(), 2);
  EXPECT_EQ(d->File1->fileNames(), (QStringList{"plain.txt", file}));
  for (int i = 0; i < d->File1->count(); ++i) {
    const QString shown = d->File1->item(i)->text();
    EXPECT_FALSE(shown.contains(u'\n')) << shown.toStdString();
    EXPECT_EQ(d->File1->visualItemRect(d->File1->item(i)).height(),
              d->File1->visualItemRect(d->File1->item(0)).height());
  }
  EXPECT_EQ(d->File1->item(1)->text(), QStringLiteral("two\u240Alines.txt"));
  QTreeWidgetItem *folder = d->Dir1->entryAt(int(d->Dir1->entryPaths().indexOf(at(QStringLiteral("tab\tfolder")))));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->text(0), QStringLiteral("tab\u2409folder"));

  dialogs.message(app::MsgAnswer::No);
  d->txtSearch->setText(QStringLiteral("abc"));
  QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 30000);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const QString asked = dialogs.messages()[0].text;
  EXPECT_TRUE(asked.startsWith(at(QStringLiteral("two\u240Alines.txt")))) << asked.toStdString();
  EXPECT_FALSE(asked.contains(u'\n')) << asked.toStdString();
}

// The messages about a file name it as the lists do.
TEST_F(ControlCharacterNames, ShowOnOneLineInTheMessagesAboutAFile) {
  const QString file = at(QStringLiteral("two\nlines.txt"));
  writeFile(file, "abc\r\n");
  document::frmEdit *document = frame->edit().OpenFile(file);
  ASSERT_NE(document, nullptr);
  document->txtEdit->setSelText(QStringLiteral("x"));
  dialogs.message(app::MsgAnswer::Cancel).message(app::MsgAnswer::OK);
  EXPECT_FALSE(document->askToClose());
  frame->edit().OpenFile(at(QStringLiteral("gone\t.txt")));
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("%1 を保存しますか？").arg(at(QStringLiteral("two\u240Alines.txt"))));
  const QString notOpened = dialogs.messages()[1].text;
  EXPECT_TRUE(notOpened.contains(at(QStringLiteral("gone\u2409.txt")))) << notOpened.toStdString();
}

}  // namespace
}  // namespace koromi::test
