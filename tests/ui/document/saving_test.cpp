// Saving what was opened: a file another program changed meanwhile, UTF-8,
// LF and binary files, kept bytes that would join, the form in panel 1.
#include "framefixture.h"

#include "ui/app/appconstants.h"
#include "ui/document/documentview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace koromi::test {
namespace {

using Saving = FrameTest;

// Another program's edits to the file between open and save.
struct DiskChange {
  const char *name;
  std::function<void(const QString &path)> change;
  bool asked;  // whether Save asks before overwriting
};

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure.
// Without it the struct would appear as raw bytes.
void PrintTo(const DiskChange &c, std::ostream *out) { *out << c.name; }

// Truncates and writes in place, so the path keeps its inode; the "replaced" row covers the other
// case. The bytes reach the disk when the QFile closes on return, before the caller goes on. A
// failed ASSERT leaves this helper only, not the test that called it.
void rewrite(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

class ChangedOnDisk : public FrameTest, public ::testing::WithParamInterface<DiskChange> {};

// The order matters: the file is opened, then edited in the window, then changed on disk, and only
// then saved. A row that asks is saved twice, first answered No and then Yes; the other rows are
// saved once and have no answer queued.
TEST_P(ChangedOnDisk, SaveAsksOnlyWhenAnotherProgramChangedTheFile) {
  const QString file = path(u"文書.txt"_qs);
  writeFile(file, "mine\r\n");
  // An old time, so that any later write shows in the modification time.
  const struct utimbuf longAgo{1'000'000'000, 1'000'000'000};
  // Set before the open, so that the old time is the one the file has when the window reads it.
  ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &longAgo), 0);
  document::frmEdit *doc = open(file);
  doc->txtEdit->setText(u"edited\r\n"_qs);
  GetParam().change(file);
  // Read back after the change, so that one check of "No writes nothing" serves every row that
  // asks, whatever its bytes are.
  const QByteArray theirs = readFile(file);

  if (GetParam().asked) {
    // Answers are queued before the call that asks, because the question comes up inside
    // SaveDocument.
    dialogs.message(app::MsgAnswer::No);
    EXPECT_FALSE(frame->edit().SaveDocument(*doc));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const app::MessagePrompt asked = dialogs.messages()[0];
    EXPECT_EQ(asked.title, app::APP_TITLE);
    EXPECT_EQ(asked.buttons, app::MsgButtons::YesNo);
    // No is the default, so a hasty Enter does not overwrite the other program's work.
    EXPECT_EQ(asked.defaultButton, app::MsgAnswer::No);
    EXPECT_EQ(asked.icon, app::MsgIcon::Question);
    EXPECT_TRUE(asked.text.contains(file));
    EXPECT_TRUE(asked.text.contains(u"別のプログラム"_qs)) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.endsWith(u"？"_qs));
    EXPECT_EQ(readFile(file), theirs);  // No writes nothing
    EXPECT_TRUE(doc->isModified());
    // Queued for the save below, which asks again because the refused save left the difference in
    // place.
    dialogs.message(app::MsgAnswer::Yes);
  }
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  // Holds for the "deleted" row too: the save creates the file anew.
  EXPECT_EQ(readFile(file), "edited\r\n");
  EXPECT_FALSE(doc->isModified());
  // What was just written is the window's own: saving again asks nothing.
  const size_t asked = dialogs.messages().size();
  // Compared with the count taken just before, so the check holds for rows that asked earlier and
  // for rows that did not.
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(dialogs.messages().size(), asked);
}

// The rows separate the signs of a change. "touched_only" moves the time but not the bytes and
// must not ask; "changed_same_size" writes six bytes over six, so the size alone would miss it;
// "deleted" leaves nothing to overwrite. The row names become test names, which is why they hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangedOnDisk,
    ::testing::Values(
        DiskChange{"unchanged", [](const QString &) {}, false},
        DiskChange{"touched_only", [](const QString &p) {
                     ::utime(QFile::encodeName(p).constData(), nullptr);
                   }, false},
        DiskChange{"changed", [](const QString &p) { rewrite(p, "theirs\r\n"); }, true},
        DiskChange{"changed_same_size", [](const QString &p) { rewrite(p, "MINE\r\n"); }, true},
        DiskChange{"replaced", [](const QString &p) {
                     // Written beside the file and renamed over it, as many editors save: the path
                     // then leads to a different inode, not to the old one with new content.
                     const QString other = p + u".new"_qs;
                     rewrite(other, "replaced\r\n");
                     ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                                           QFile::encodeName(p).constData()), 0);
                   }, true},
        DiskChange{"deleted", [](const QString &p) { ASSERT_TRUE(QFile::remove(p)); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The two answers are used in order: Yes to saving the modified text, then No to overwriting the
// other program's. The second refuses the save, so askToClose must return false, or the window
// would close with its edit unsaved.
TEST_F(Saving, TheSavePromptAsksTooAndNoKeepsTheWindow) {
  const QString file = path(u"a.txt"_qs);
  writeFile(file, "mine\r\n");
  document::frmEdit *doc = open(file);
  doc->txtEdit->setText(u"edited\r\n"_qs);
  rewrite(file, "theirs\r\n");
  dialogs.message(app::MsgAnswer::Yes).message(app::MsgAnswer::No);
  EXPECT_FALSE(doc->askToClose());
  EXPECT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(readFile(file), "theirs\r\n");
}

// The typed text has an emoji and Hangul, which Shift-JIS cannot hold. Saving them without a
// question shows that the form found at the open is also the one written.
TEST_F(Saving, Utf8FileShowsItsTextAndTypedTextStaysUtf8) {
  const QString file = path(u"u.txt"_qs);
  writeFile(file, "日本語\r\n");
  document::frmEdit *doc = open(file);
  EXPECT_EQ(doc->txtEdit->Text(), u"日本語\r\n"_qs);
  EXPECT_EQ(doc->Caption(), file);
  EXPECT_EQ(frame->panel1(), file);
  EXPECT_EQ(frame->panel1Form(), u"UTF-8・CR+LF"_qs);
  doc->txtEdit->setText(u"日本語😀한글\r\n"_qs);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_TRUE(dialogs.messages().empty());  // nothing it cannot hold
  EXPECT_EQ(readFile(file), "日本語😀한글\r\n");
}

TEST_F(Saving, LfFileKeepsLfForEnterPasteAndTheLastLine) {
  const QString file = path(u"lf.txt"_qs);
  writeFile(file, "a\nb\n");
  document::frmEdit *doc = open(file);
  // Pure ASCII reads the same in Shift-JIS and UTF-8; such a file is shown as Shift-JIS.
  EXPECT_EQ(frame->panel1Form(), u"Shift-JIS・LF"_qs);
  doc->txtEdit->SetFocus();
  // Position 1 is behind the "a" and in front of its LF, so Enter makes "a\n\nb\n". The paste at 0
  // then puts "x\ny" in front, giving "x\nya\n\nb\n". A CR added by either step would show in the
  // text and in the saved bytes.
  doc->txtEdit->setSelStart(1);
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_Return);
  EXPECT_EQ(doc->txtEdit->Text(), u"a\n\nb\n"_qs);
  QGuiApplication::clipboard()->setText(u"x\ny"_qs);
  doc->txtEdit->setSelStart(0);
  doc->mnuPaste->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), u"x\nya\n\nb\n"_qs);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(file), "x\nya\n\nb\n");
}

// The counterpart of the LF test: the line break comes from the file and is not fixed. Enter at
// position 1 adds two characters, CR and LF.
TEST_F(Saving, CrLfFileStillGetsCrLfFromEnter) {
  const QString file = path(u"crlf.txt"_qs);
  writeFile(file, "a\r\nb\r\n");
  document::frmEdit *doc = open(file);
  doc->txtEdit->SetFocus();
  doc->txtEdit->setSelStart(1);
  QTest::keyClick(doc->txtEdit->view(), Qt::Key_Return);
  EXPECT_EQ(doc->txtEdit->Text(), u"a\r\n\r\nb\r\n"_qs);
}

TEST_F(Saving, BinaryFileOpensReadOnlyAndAnUneditedSaveKeepsItsBytes) {
  const QString file = path(u"ls.txt"_qs);
  // The length is given because the bytes contain NULs, at which a plain literal would end. The
  // literal is split after \x7F because the E that follows is itself a hex digit and would be
  // taken into the escape.
  const QByteArray bytes("\x7F" "ELF\x02\x01\0\0\r\x90\rA", 12);
  writeFile(file, bytes);
  // The first answer picks the file in the open dialog, the second acknowledges the notice that it
  // is not a text file. Both must be queued before OpenDocument.
  dialogs.then(OpenAnswer{app::OpenFileAnswer{file, false}}).message(app::MsgAnswer::OK);
  frame->edit().OpenDocument();
  settle();
  document::frmEdit *doc = active();
  ASSERT_EQ(doc->Caption(), file);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(u"テキストファイルではない"_qs));
  EXPECT_TRUE(doc->txtEdit->Locked());
  EXPECT_EQ(frame->panel1Form(), u"バイナリ"_qs);
  // The lock stops editing, not saving. The lone CRs and the NULs must come back unchanged, which
  // a save that tidied line breaks would break.
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  // Compared as hex, so that a failure prints readable bytes.
  EXPECT_EQ(readFile(file).toHex(' '), bytes.toHex(' '));
}

TEST_F(Saving, KeptByteThatWouldJoinTheNextCharacterIsAskedAbout) {
  const QString file = path(u"j.txt"_qs);
  // 0x81 is the first half of a two-byte CP932 character. Followed by CR it forms none, so it is
  // kept as a single unit at text position 0, with CR LF at 1 and 2 and "A" at 3.
  const QByteArray bytes("\x81\r\nA\r\n");
  writeFile(file, bytes);
  document::frmEdit *doc = open(file);
  // Takes out positions 1 and 2, which leaves 0x81 directly before "A" (0x41). Written like that,
  // the pair would read back as one character, so the user must agree first.
  doc->txtEdit->replaceRange(1, 3, {});  // join the two lines
  dialogs.message(app::MsgAnswer::No);
  EXPECT_FALSE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(file), bytes);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const app::MessagePrompt asked = dialogs.messages()[0];
  EXPECT_EQ(asked.buttons, app::MsgButtons::YesNo);
  EXPECT_EQ(asked.defaultButton, app::MsgAnswer::No);
  EXPECT_TRUE(asked.text.contains(u"1 個"_qs)) << asked.text.toStdString();
  EXPECT_TRUE(asked.text.contains(u"1 行目"_qs));
  dialogs.message(app::MsgAnswer::Yes);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  // The literal is split because "A" is a hex digit and would otherwise extend the \x81 escape.
  EXPECT_EQ(readFile(file), "\x81" "A\r\n");  // the bytes as they are
}

// A copy that an interrupted save left beside the file.
struct LeftCopy {
  const char *name;
  const char16_t *holds;  // what the message says the copy holds
};

void PrintTo(const LeftCopy &c, std::ostream *out) { *out << c.name; }

// GoogleTest sets the parameter before it constructs the fixture, so the member initialisers may
// call GetParam().
class InterruptedSave : public FrameTest, public ::testing::WithParamInterface<LeftCopy> {
 protected:
  // Opens f.txt, beside which a copy is left, answering the question about it.
  document::frmEdit *openWithCopy(app::MsgAnswer answer) {
    // The file and the copy differ in content, so each test can tell which of them a window or a
    // path holds. Both must exist, and the answer be queued, before OpenFile runs.
    writeFile(file, "file\r\n");
    writeFile(copy, "copy\r\n");
    dialogs.message(answer);
    document::frmEdit *doc = frame->edit().OpenFile(file);
    settle();
    return doc;
  }
  const QString file = path(u"f.txt"_qs);
  const QString copy = path(QString::fromLatin1(GetParam().name));
};

TEST_P(InterruptedSave, OpeningSaysSoAndYesOpensTheCopyAsASecondWindow) {
  document::frmEdit *doc = openWithCopy(app::MsgAnswer::Yes);
  ASSERT_TRUE(doc);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const app::MessagePrompt told = dialogs.messages()[0];
  EXPECT_EQ(told.buttons, app::MsgButtons::YesNoCancel);
  EXPECT_TRUE(told.text.contains(file));
  EXPECT_TRUE(told.text.contains(copy)) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains(QString::fromUtf16(GetParam().holds))) << told.text.toStdString();
  // Each answer says what it does to the copy.
  EXPECT_TRUE(told.text.contains(u"「いいえ」：控えを削除します"_qs)) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains(u"「キャンセル」：控えをそのまま残します"_qs)) << told.text.toStdString();
  ASSERT_EQ(frame->documents().size(), 3u);  // the first, untitled one, the file and its copy
  // The windows stand in the order they were opened: the file comes first and its copy after it,
  // so doc is the file's window even after Yes.
  EXPECT_EQ(frame->documents()[1], doc);
  EXPECT_EQ(frame->documents()[2]->Caption(), copy);
  EXPECT_EQ(frame->documents()[2]->txtEdit->Text(), u"copy\r\n"_qs);
  EXPECT_TRUE(QFile::exists(copy));
  EXPECT_EQ(readFile(file), "file\r\n");
  // No edit is made here: saving the file is enough to remove the copy, though the copy is open in
  // a window of its own.
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_FALSE(QFile::exists(copy)) << "opened knowing that the save removes it";
}

TEST_P(InterruptedSave, NoRemovesTheCopyAndLeavesTheFile) {
  document::frmEdit *doc = openWithCopy(app::MsgAnswer::No);
  ASSERT_TRUE(doc);
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(frame->documents().size(), 2u);
  EXPECT_FALSE(QFile::exists(copy));
  // Neither the file nor the window takes anything from the copy that was removed.
  EXPECT_EQ(readFile(file), "file\r\n");
  EXPECT_EQ(doc->txtEdit->Text(), u"file\r\n"_qs);
}

// Cancel differs from Yes in what a later save does: here the copy outlives the save, so the user
// can still come back to it.
TEST_P(InterruptedSave, CancelLeavesTheCopyAsItIsEvenThroughASave) {
  document::frmEdit *doc = openWithCopy(app::MsgAnswer::Cancel);
  ASSERT_TRUE(doc);
  EXPECT_EQ(frame->documents().size(), 2u);
  EXPECT_EQ(readFile(copy), "copy\r\n");
  EXPECT_EQ(readFile(file), "file\r\n");
  doc->txtEdit->setText(u"edited\r\n"_qs);
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(copy), "copy\r\n");
  // The next open asks again.
  dialogs.message(app::MsgAnswer::Cancel);
  EXPECT_TRUE(frame->edit().OpenFile(file));
  EXPECT_EQ(dialogs.messages().size(), 2u);
}

// The parameter names hold dots and a hyphen, which GoogleTest does not allow in test names, so
// the generator maps each to a plain word by its ending. The two results must differ, as duplicate
// test names are refused.
INSTANTIATE_TEST_SUITE_P(Table, InterruptedSave,
                         ::testing::Values(LeftCopy{".f.txt.koromi-old", u"上書きする前"},
                                           LeftCopy{".f.txt.koromi-new", u"保存しようとした新しい内容"}),
                         [](const auto &info) {
                           return std::string(info.param.name).ends_with("old") ? "OldContent"
                                                                                : "NewContent";
                         });

// A file that may not be written: read-only for a user, immutable for root.
bool makeUnwritable(const QString &file) {
  const QByteArray name = QFile::encodeName(file);
  // Mode 0444 is enough for an ordinary user, but root passes over permission bits, so root needs
  // the immutable flag instead.
  if (::geteuid() != 0) return ::chmod(name.constData(), 0444) == 0;
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  // The present flags are read first, so that setting one bit keeps the others; the && chain never
  // writes flags it failed to read. A file system without these flags, or a root without the
  // needed capability, ends in false, and the test is then skipped.
  const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) ::close(fd);
  return done;
}

// Undoes both ways of makeUnwritable without asking which was used. The flag has to go first,
// because chmod fails on an immutable file.
void makeWritable(const QString &file) {
  const QByteArray name = QFile::encodeName(file);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) ::close(fd);
  ::chmod(name.constData(), 0644);
}

TEST_F(Saving, AFileThatMayNotBeWrittenPointsToSaveAs) {
  const QString file = path(u"locked.txt"_qs);
  writeFile(file, "mine\r\n");
  document::frmEdit *doc = open(file);
  // Only after the open, so that the window starts out like that of an ordinary file and meets the
  // obstacle at the save.
  if (!makeUnwritable(file)) GTEST_SKIP() << "cannot make a file unwritable here";
  doc->txtEdit->setText(u"edited\r\n"_qs);
  dialogs.message(app::MsgAnswer::OK);
  // For an ordinary user, renaming a new file over this one would succeed, since that needs only
  // the folder's permission. The save must therefore heed the file's own mode and fail.
  EXPECT_FALSE(frame->edit().SaveDocument(*doc));
  // Restored before the first ASSERT that could leave the test, because an immutable file cannot
  // be deleted with its folder.
  makeWritable(file);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const QString told = dialogs.messages()[0].text;
  EXPECT_TRUE(told.startsWith(u"ファイルを保存できませんでした。"_qs)) << told.toStdString();
  EXPECT_TRUE(told.contains(u"「名前を付けて保存」"_qs)) << told.toStdString();
  EXPECT_TRUE(doc->isModified());
}

// The counterpart of the test above: the save fails here as well, but the message must not carry
// the advice to save under another name, which belongs to a file that may not be written.
TEST_F(Saving, AMissingFolderIsNoMatterOfThePlace) {
  document::frmEdit *doc = active();
  doc->txtEdit->setText(u"text"_qs);
  dialogs.message(app::MsgAnswer::OK);
  EXPECT_FALSE(frame->edit().WriteDocumentFile(*doc, path(u"missing/a.txt"_qs)));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_FALSE(dialogs.messages()[0].text.contains(u"名前を付けて保存"_qs));
}

// A window without a file has no form on disk to show, so the form's panel stays empty beside the
// caption.
TEST_F(Saving, UntitledWindowShowsNoForm) {
  EXPECT_EQ(frame->panel1(), app::UNTITLED_CAPTION);
  EXPECT_TRUE(frame->panel1Form().isEmpty());
}

}  // namespace
}  // namespace koromi::test
