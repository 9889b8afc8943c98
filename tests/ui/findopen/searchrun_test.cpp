// Running the file content search from the find-and-open dialog: the
// questions, the windows opened, the pointer, the end of the dialog.
#include "findopenfixture.h"

#include "ui/app/appconstants.h"
#include "core/document/pathbytes.h"
#include "core/findopen/contentsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace koromi::test {
namespace {

// Drives the content search of the find-and-open dialog against a small folder tree and checks the
// questions, the pointer, the opened windows and the closing of the dialog. Each test shows the
// dialog, queues its scripted answers, then calls the search helper, which returns once the search
// has ended or been refused. The answers must be queued first, because the questions come up while
// the helper is still waiting. A hook records the pointer shape at each prompt, and the recorded
// prompts are then compared with texts built for the expected files.
class SearchRun : public FindOpenTest {
 protected:
  void SetUp() override {
    FindOpenTest::SetUp();
    // Two matching lines in one file still bring only one question, since the search asks per
    // file.
    writeFile(at(QStringLiteral("a.txt")), "first\r\nabc here\r\nabc again\r\n");
    // Upper case only, so a search for "abc" finds this file only while case is ignored.
    writeFile(at(QStringLiteral("b.ini")), "[ABC]\r\n");
    writeFile(at(QStringLiteral("c.txt")), "nothing\r\n");
    // Holds the text, but the dialog's initial pattern leaves it out: a plain search for "abc"
    // asks about a.txt and b.ini alone.
    writeFile(at(QStringLiteral("d.htm")), "abc\r\n");
    makeFolder(QStringLiteral("sub"));
    writeFile(at(QStringLiteral("sub/x.txt")), "xyz abc\r\n");
    // The pointer at every prompt, as the user saw it.
    hooked.beforeAnswer = [this](const app::MessagePrompt &) {
      // Null when no override is set, which is recorded as the ordinary arrow.
      const QCursor *cursor = QApplication::overrideCursor();
      pointers.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    };
  }

  // Starts the search and waits for its end (or its refusal); a file list
  // still being read holds the start until it has been.
  void search(findopen::frmSearchOpen *d, const QString &text) {
    d->txtSearch->setText(text);
    QTest::mouseClick(d->cmdSearch, Qt::LeftButton);
    // A closed dialog counts as finished, and so does one that stays open with nothing pending or
    // running, as after a refusal. On a timeout the macro leaves this helper only; the test itself
    // goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog() || (!dialog()->isSearchPending() && !dialog()->isSearching()), 30000);
    settle();
  }

  // Keeps only the search's questions, by title, so a refusal or an end summary does not appear in
  // the list.
  QStringList asked() const {
    QStringList paths;
    for (const app::MessagePrompt &m : dialogs.messages())
      if (m.title == QStringLiteral("検索して開く")) paths << m.text;
    return paths;
  }

  // Built with the program's own function, so a comparison checks which file and text were asked
  // about, not the wording.
  QString prompt(const QString &name, const QString &text) const { return findopen::searchPrompt(at(name), text); }

  // One entry per prompt, in the order shown. A test that installs its own hook has to fill this
  // itself.
  std::vector<Qt::CursorShape> pointers;
};

TEST_F(SearchRun, EmptyStringIsRefusedAndTheDialogStays) {
  findopen::frmSearchOpen *d = show();
  dialogs.message(app::MsgAnswer::OK);
  search(d, QString());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const app::MessagePrompt told = dialogs.messages()[0];
  EXPECT_EQ(told.text, QStringLiteral("検索する文字列を入力してください。"));
  EXPECT_EQ(told.title, app::APP_TITLE);
  EXPECT_EQ(told.icon, app::MsgIcon::None);
  EXPECT_EQ(told.buttons, app::MsgButtons::OK);
  EXPECT_EQ(pointers, std::vector<Qt::CursorShape>{Qt::ArrowCursor});
  EXPECT_EQ(dialog(), d);
  EXPECT_EQ(d->focusWidget(), d->txtSearch);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchRun, YesOpensAWindowAtOnceNoDoesNotAndTheDialogCloses) {
  findopen::frmSearchOpen *d = show();
  const int before = int(frame->documents().size());
  // Stays -1 if the question for b.ini never comes, which then fails the comparison below.
  int windowsAtSecondPrompt = -1;
  // Replaces the hook set in SetUp, so the pointer has to be recorded here as well.
  hooked.beforeAnswer = [&, this](const app::MessagePrompt &m) {
    pointers.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                      : Qt::ArrowCursor);
    if (m.text == prompt("b.ini", "abc")) windowsAtSecondPrompt = int(frame->documents().size());
  };
  // Answers are used in order: Yes goes to a.txt, No to b.ini.
  dialogs.message(app::MsgAnswer::Yes).message(app::MsgAnswer::No);
  search(d, QStringLiteral("abc"));

  EXPECT_EQ(asked(), (QStringList{prompt("a.txt", "abc"), prompt("b.ini", "abc")}));
  const app::MessagePrompt first = dialogs.messages()[0];
  EXPECT_EQ(first.buttons, app::MsgButtons::YesNo);
  EXPECT_EQ(first.defaultButton, app::MsgAnswer::Yes);
  EXPECT_EQ(first.icon, app::MsgIcon::None);
  EXPECT_EQ(windowsAtSecondPrompt, before + 1) << "the accepted file opens while the search goes on";
  EXPECT_EQ(pointers, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));

  ASSERT_EQ(frame->documents().size(), before + 1);
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->Caption(), at(QStringLiteral("a.txt")));
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("first\r\nabc here\r\nabc again\r\n"));
  EXPECT_TRUE(frame->edit().strOpenPath.isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty());
}

TEST_F(SearchRun, NoMatchClosesWithoutAWord) {
  // No answer is queued because no prompt is expected, neither a question nor a closing message.
  findopen::frmSearchOpen *d = show();
  search(d, QStringLiteral("見つからない"));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchRun, InputsComeFromTheDialog) {
  // In the last row the pattern is *.ini, yet a.txt and sub/x.txt are expected and b.ini is not:
  // with sub-folders on, the pattern has no say.
  const struct {
    const char *name;
    const char *pattern;
    bool exact;
    bool subFolders;
    const char *text;
    QStringList files;
  } cases[] = {
      {"pattern *.htm reads only the listed file", "*.htm", false, false, "abc", {"d.htm"}},
      {"ignoring case", "*.txt;*.ini", false, false, "ABC", {"a.txt", "b.ini"}},
      {"exact", "*.txt;*.ini", true, false, "ABC", {"b.ini"}},
      {"sub-folders: .txt files only", "*.ini", false, true, "abc", {"a.txt", "sub/x.txt"}},
  };
  for (const auto &c : cases) {
    // Each case needs a fresh dialog, as the search before it closed the last one.
    findopen::frmSearchOpen *d = show();
    d->cboPattern->setEditText(QString::fromLatin1(c.pattern));
    d->chkKubetu->setChecked(c.exact);
    d->chkFolder->setChecked(c.subFolders);
    const QString text = QString::fromLatin1(c.text);
    QStringList expected;
    for (const QString &file : c.files) {
      expected << prompt(file, text);
      // One No per expected file, so no case opens a window.
      dialogs.message(app::MsgAnswer::No);
    }
    // Counts all messages but serves as an index into asked(). The two agree here because only
    // search questions appear in this test: after the first case it is 1, and mid(1) starts at the
    // second case's a.txt.
    const size_t shownBefore = dialogs.messages().size();
    search(d, text);
    QStringList seen = asked().mid(qsizetype(shownBefore));
    if (c.subFolders) seen.sort();  // the file system orders the tree's listing
    EXPECT_EQ(seen, expected) << c.name;
    EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty()) << c.name;
  }
}

TEST_F(SearchRun, FilesThatCouldNotBeReadAreNamedOnceAtTheEnd) {
  findopen::frmSearchOpen *d = show();
  // Must follow show(): a file removed earlier would not be listed, and no reading would fail.
  ASSERT_TRUE(QFile::remove(at(QStringLiteral("c.txt"))));  // listed, then gone
  // The two No answers are for a.txt and b.ini, the OK for the summary. The missing c.txt brings
  // no question of its own.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::OK);
  search(d, QStringLiteral("abc"));
  const std::vector<app::MessagePrompt> shown = dialogs.messages();
  ASSERT_EQ(shown.size(), 3u);
  const app::MessagePrompt summary = shown.back();
  EXPECT_EQ(summary.title, app::APP_TITLE);
  EXPECT_EQ(summary.buttons, app::MsgButtons::OK);
  EXPECT_TRUE(summary.text.contains(QStringLiteral(" 1 件"))) << summary.text.toStdString();
  EXPECT_TRUE(summary.text.contains(at(QStringLiteral("c.txt"))));
  EXPECT_EQ(pointers.back(), Qt::ArrowCursor) << "the search is over when the summary shows";
  EXPECT_TRUE(frame->findChildren<findopen::frmSearchOpen *>().isEmpty());
}

TEST_F(SearchRun, ShiftJisNamedFileIsShownReadableAndOpens) {
  const QByteArray memo("\x83\x81\x83\x82.txt");  // "メモ.txt" in Shift-JIS
  const QString onDisk = at(document::pathFromBytes(memo));
  // Kept in a named variable because the guard below holds a pointer into it. Being declared
  // first, it is destroyed after the guard has removed the file.
  const QByteArray onDiskBytes = document::pathToBytes(onDisk);
  // QTemporaryDir cannot remove a name that is not UTF-8.
  const std::unique_ptr<const char, void (*)(const char *)> removeAtEnd(
      onDiskBytes.constData(), [](const char *name) { unlink(name); });
  // Opened by its raw bytes, so the name on disk is exactly the Shift-JIS one.
  FILE *f = fopen(onDiskBytes.constData(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("abc\r\n", f);
  fclose(f);

  findopen::frmSearchOpen *d = show();
  // The list keeps the name that maps back to the bytes on disk, while its items display the
  // decoded one.
  ASSERT_TRUE(d->File1->fileNames().contains(document::pathFromBytes(memo)));
  QStringList shownNames;
  for (int i = 0; i < d->File1->count(); ++i) shownNames << d->File1->item(i)->text();
  EXPECT_TRUE(shownNames.contains(QStringLiteral("メモ.txt")));

  // The new file is asked about last, after a.txt and b.ini, so the Yes falls to it.
  dialogs.message(app::MsgAnswer::No).message(app::MsgAnswer::No).message(app::MsgAnswer::Yes);
  search(d, QStringLiteral("abc"));
  EXPECT_EQ(asked().last(), findopen::searchPrompt(base + QStringLiteral("/メモ.txt"), QStringLiteral("abc")));
  ASSERT_NE(active(), nullptr);
  // The question shows the readable name, but the window keeps the path that leads back to the
  // file.
  EXPECT_EQ(active()->Caption(), onDisk);
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("abc\r\n"));
}

// A UTF-8 file is found by its Japanese text and opens as UTF-8; a binary
// file holding the same text is passed over without a word at the end.
TEST_F(SearchRun, Utf8FileIsFoundAndBinaryFilePassedOver) {
  writeFile(at(QStringLiteral("u.txt")), QStringLiteral("日本語の行\n").toUtf8());
  // The two zero bytes at the end are the only difference from u.txt, and they alone make the file
  // count as binary.
  writeFile(at(QStringLiteral("z.txt")), QStringLiteral("日本語の行\n").toUtf8() + QByteArray(2, '\0'));
  findopen::frmSearchOpen *d = show();
  dialogs.message(app::MsgAnswer::Yes);
  search(d, QStringLiteral("日本語"));
  EXPECT_EQ(asked(), QStringList{prompt("u.txt", QStringLiteral("日本語"))});
  EXPECT_EQ(dialogs.messages().size(), 1u) << "no message about files that could not be read";
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->Caption(), at(QStringLiteral("u.txt")));
  // The lone line feed is kept and not turned into a CR LF pair.
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("日本語の行\n"));
}

}  // namespace
}  // namespace koromi::test
