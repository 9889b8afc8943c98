// A document: its modified flag follows the undo history, and a save asks
// its questions right before the write, so a change on disk while a
// question is up is never overwritten without asking.

#include "core/document/document.h"

#include "file_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace koromi::document {
namespace {

using test::local;
using test::readBytes;
using test::writeBytes;

// Scripted answers; each question may first run what another program does.
class ScriptedQuestions : public DocumentQuestions {
 public:
  // std::exchange empties the hook before it runs, so it acts during the first question only; a
  // later question in the same save does not run it again.
  bool overwriteChangedFile(const QString &) override {
    ++overwriteAsked;
    if (duringOverwrite) std::exchange(duringOverwrite, nullptr)();
    return overwrite;
  }
  bool writeDespiteEncoding(QStringView, const cp932::EncodeResult &, TextForm) override {
    ++encodingAsked;
    if (duringEncoding) std::exchange(duringEncoding, nullptr)();
    return writeAnyway;
  }
  // The answer is the same for each copy; `told` keeps the copies in the order they were asked
  // about.
  CopyChoice askAboutInterruptedSave(const QString &, const InterruptedSave &copy) override {
    told.push_back(copy);
    return copyChoice;
  }

  // By default a changed file is not overwritten, so an unexpected question makes a save fail,
  // while losses in the encoding are accepted so that a save gets past that question.
  bool overwrite = false, writeAnyway = true;
  CopyChoice copyChoice = CopyChoice::Keep;
  int overwriteAsked = 0, encodingAsked = 0;
  std::function<void()> duringOverwrite, duringEncoding;
  std::vector<InterruptedSave> told;
};

class DocumentTest : public test::FileTest {
 protected:
  // Inserts at `at` without removing anything. Calls that follow on from each other can join into
  // one undo step, which the tests of the modified flag rely on.
  void type(qsizetype at, const QString &text) { buffer_.replace(at, at, text, {}, true); }
  // A failed ASSERT here ends only this helper, not the test that called it.
  void load(QByteArrayView bytes) {
    writeBytes(path_, bytes);
    ASSERT_TRUE(document_.load(path_, questions_).ok);
  }
  Document::SaveOutcome save() { return document_.save(path_, questions_).outcome; }

  // Another program writes the file, with as many bytes and its old times.
  void rewriteKeepingSizeAndTime(QByteArrayView bytes) {
    // The times have to be read before the write changes them. `bytes` must be as long as the old
    // content, which is not checked here. The change time, which utimensat cannot set, still
    // moves.
    struct stat before {};
    ASSERT_EQ(::stat(local(path_).constData(), &before), 0);
    writeBytes(path_, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, local(path_).constData(), times, 0), 0);  // touch -r
  }

  Document document_;
  // Refers into document_, so it has to be declared after it.
  TextBuffer &buffer_ = document_.buffer();
  ScriptedQuestions questions_;
  const QString path_ = pathOf(u"f.txt"_qs);
};

// The flag compares with the text last read or saved, not with the start of the history: after the
// save the state with "de" is the unmodified one, and undoing from it counts as a change.
TEST_F(DocumentTest, ModifiedFollowsTheUndoHistory) {
  load("abc\r\n");
  EXPECT_FALSE(document_.isModified());
  type(3, u"d"_qs);
  type(4, u"e"_qs);  // one typing step
  EXPECT_TRUE(document_.isModified());
  buffer_.undo();
  EXPECT_FALSE(document_.isModified()) << "undone back to the text read";
  buffer_.redo();
  EXPECT_TRUE(document_.isModified());
  ASSERT_EQ(save(), Document::SaveOutcome::Saved);
  EXPECT_FALSE(document_.isModified());
  buffer_.undo();
  EXPECT_TRUE(document_.isModified()) << "the text read is no longer the one on disk";
  buffer_.redo();
  EXPECT_FALSE(document_.isModified());
}

// The save leaves "abcd" on disk. Typing on makes one step of "de", so undo goes from "abcde"
// straight to "abc" and never passes the saved text. A flag that only counted undo steps would
// miss this, as the count is the same before and after the typing.
TEST_F(DocumentTest, TypingOnAfterASaveIsAChange) {
  load("abc\r\n");
  type(3, u"d"_qs);
  ASSERT_EQ(save(), Document::SaveOutcome::Saved);
  type(4, u"e"_qs);  // grows the step that was saved
  EXPECT_TRUE(document_.isModified());
  buffer_.undo();
  EXPECT_TRUE(document_.isModified());
}

TEST_F(DocumentTest, AChangeOnDiskIsSeenEvenWithItsTimePutBack) {
  load("abc\r\n");
  type(0, u"x"_qs);
  // Both contents are five bytes long, so neither size nor modification time gives the change
  // away.
  rewriteKeepingSizeAndTime("xyz\r\n");
  questions_.overwrite = false;
  EXPECT_EQ(save(), Document::SaveOutcome::Refused);
  EXPECT_EQ(questions_.overwriteAsked, 1);
  EXPECT_EQ(readBytes(path_), "xyz\r\n");
}

// The bytes are compared a piece at a time: a file of several pieces with
// an odd tail hashes as it did when it was read whole.
TEST_F(DocumentTest, ATouchedFileWithTheSameBytesIsNotAsked) {
  // The second size is 3,145,728 + 7 = 3,145,735 bytes, line break included.
  for (const qsizetype size : {qsizetype(5), qsizetype(3 << 20) + 7}) {
    QByteArray bytes(size - 2, 'a');
    bytes += "\r\n";
    load(bytes);
    // A null time argument sets both times to now. The scripted answer would refuse to overwrite,
    // so the save succeeds only if the equal bytes are recognised without a question.
    ASSERT_EQ(::utimensat(AT_FDCWD, local(path_).constData(), nullptr, 0), 0);
    type(0, u"x"_qs);
    EXPECT_EQ(save(), Document::SaveOutcome::Saved) << size;
    EXPECT_EQ(questions_.overwriteAsked, 0) << size;
    EXPECT_EQ(readBytes(path_), "x" + bytes) << size;
  }
}

// The file changes while the encoding question is up, so the disk must be checked after that
// answer. A check made only before it would lose the other program's text.
TEST_F(DocumentTest, AChangeOnDiskDuringTheEncodingQuestionIsAskedAbout) {
  load("abc\r\n");
  type(0, u"\U0001F600"_qs);  // no Shift-JIS form
  questions_.duringEncoding = [this] { writeBytes(path_, "changed meanwhile\r\n"); };
  questions_.overwrite = false;
  EXPECT_EQ(save(), Document::SaveOutcome::Refused);
  EXPECT_EQ(questions_.encodingAsked, 1);
  EXPECT_EQ(questions_.overwriteAsked, 1);
  EXPECT_EQ(readBytes(path_), "changed meanwhile\r\n");
  EXPECT_TRUE(document_.isModified());
}

// The first answer covers only the first change. The second is written during the encoding
// question, after that answer, so agreeing once must not switch the check off. The emoji is two
// UTF-16 units but one "?" in the file.
TEST_F(DocumentTest, AChangeOnDiskAfterTheUserAgreedToOverwriteIsAskedAgain) {
  load("abc\r\n");
  type(0, u"\U0001F600"_qs);
  writeBytes(path_, "first change\r\n");
  questions_.overwrite = true;
  questions_.duringEncoding = [this] { writeBytes(path_, "second change\r\n"); };
  EXPECT_EQ(save(), Document::SaveOutcome::Saved);
  EXPECT_EQ(questions_.overwriteAsked, 2);  // once for each change
  EXPECT_EQ(readBytes(path_), "?abc\r\n");
}

// What becomes of a copy of an interrupted save, by the user's answer.
struct CopyFate {
  DocumentQuestions::CopyChoice choice;
  bool opened;          // among the copies to open
  bool afterLoad;       // the copy is there once the file is open
  bool afterSave;       // ... and once the file is saved
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CopyFate; failures then name the answer instead of showing raw bytes.
void PrintTo(const CopyFate &f, std::ostream *out) {
  using Choice = DocumentQuestions::CopyChoice;
  *out << (f.choice == Choice::Open ? "open" : f.choice == Choice::Remove ? "remove" : "keep");
}

// DocumentTest already brings ::testing::Test, so the parameter comes through the interface;
// TestWithParam would bring a second one.
class InterruptedSaveCopy : public DocumentTest, public ::testing::WithParamInterface<CopyFate> {};

TEST_P(InterruptedSaveCopy, GoesOnlyAsTheUserChose) {
  const QString copy = pathOf(u".f.txt.koromi-old"_qs);
  writeBytes(copy, "old content\r\n");
  // Has to be set before the load, which asks the question.
  questions_.copyChoice = GetParam().choice;
  writeBytes(path_, "torn\r\n");
  const Document::LoadResult loaded = document_.load(path_, questions_);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(questions_.told.size(), 1u);
  EXPECT_EQ(questions_.told[0].copyPath, copy);
  EXPECT_EQ(questions_.told[0].kind, SaveCopyKind::OldContent);
  EXPECT_EQ(loaded.copiesToOpen.size(), GetParam().opened ? 1u : 0u);
  EXPECT_TRUE(loaded.copiesNotRemoved.empty());
  EXPECT_EQ(QFile::exists(copy), GetParam().afterLoad);
  EXPECT_EQ(readBytes(path_), "torn\r\n") << "the answer never touches the file";
  if (GetParam().afterLoad) {
    EXPECT_EQ(readBytes(copy), "old content\r\n");
  }
  // No edit is needed: saving the text as read still ends in Saved, and it removes a copy that was
  // opened but leaves one that was kept.
  ASSERT_EQ(save(), Document::SaveOutcome::Saved);
  EXPECT_EQ(QFile::exists(copy), GetParam().afterSave)
      << "only a save the user made knowing of the copy removes it";
}

INSTANTIATE_TEST_SUITE_P(Answers, InterruptedSaveCopy,
                         ::testing::Values(CopyFate{DocumentQuestions::CopyChoice::Open, true, true, false},
                                           CopyFate{DocumentQuestions::CopyChoice::Remove, false, false, false},
                                           CopyFate{DocumentQuestions::CopyChoice::Keep, false, true, true}));

// Both copies come up in one load, the plain name before the one with "~2".
TEST_F(DocumentTest, TheNewContentOfAnAtomicSaveIsToldAsSuch) {
  writeBytes(pathOf(u".f.txt.koromi-new"_qs), "new content\r\n");
  writeBytes(pathOf(u".f.txt.koromi-new~2"_qs), "newer content\r\n");
  load("old\r\n");
  ASSERT_EQ(questions_.told.size(), 2u);
  EXPECT_EQ(questions_.told[0].kind, SaveCopyKind::NewContent);
  EXPECT_EQ(questions_.told[1].copyPath, pathOf(u".f.txt.koromi-new~2"_qs));
}

// Path, text and flag must stay as they are until the new file has been read, or the unsaved "x"
// would be lost to a name that does not exist.
TEST_F(DocumentTest, AFailedLoadChangesNothing) {
  load("abc\r\n");
  type(0, u"x"_qs);
  EXPECT_FALSE(document_.load(pathOf(u"missing.txt"_qs), questions_).ok);
  EXPECT_EQ(document_.path(), path_);
  EXPECT_TRUE(document_.isModified());
  EXPECT_EQ(buffer_.whole(), u"xabc\r\n"_qs);
}

TEST_F(DocumentTest, BinaryBytesStandWhileTheTextIsAsRead) {
  // The length is given because the content holds a NUL, where a plain C string would end.
  load(QByteArrayView("a\0b\rc", 5));
  ASSERT_TRUE(document_.isBinary());
  EXPECT_EQ(document_.binaryBytes(), QByteArray("a\0b\rc", 5));
  // An edit hides the bytes but does not drop them: undoing to the text as read brings all five
  // back, and the save writes them unchanged.
  type(0, u"x"_qs);
  EXPECT_TRUE(document_.binaryBytes().isEmpty());
  buffer_.undo();
  EXPECT_EQ(document_.binaryBytes(), QByteArray("a\0b\rc", 5));
  ASSERT_EQ(save(), Document::SaveOutcome::Saved);
  EXPECT_EQ(readBytes(path_), QByteArray("a\0b\rc", 5));
}

}  // namespace
}  // namespace koromi::document
