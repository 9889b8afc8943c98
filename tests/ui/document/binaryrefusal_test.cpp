// A file opened as binary takes no change from any route: each command is
// refused with the one message, and an unedited save gives back its bytes.
#include "framefixture.h"

#include "ui/app/appconstants.h"
#include "ui/app/mdledit.h"
#include "ui/document/documentview.h"
#include "ui/search/frmreplace.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <functional>

namespace koromi::test {
namespace {

// Opens a file that holds NUL bytes through the Open command, then tries to change it by menus,
// toolbar commands, the replace dialog and a text drop. openBinary scripts the dialog answers and
// returns the active document; BinaryRefuses runs one ChangeRoute per test against it. Messages
// pile up within a test, the notice from opening first and a refusal second, so an answer must be
// queued before the action that asks for it. The other tests pin what stays allowed.
const QString REFUSED = QStringLiteral(
    "このファイルはテキストファイルではないため、読み取り専用で開いています。変更できません。");

// A NUL makes it binary; Latin letters, full-width letters, hiragana and
// katakana (in CP932) give every conversion something to change.
const QByteArray kBinary = QByteArray("\x7F" "ELF\0\0abc \x82\x81\x82\xA0\x83\x41 abc\r\n", 22);

// Text dragged onto the view from another program, as Qt hands it over.
void dropOnView(QWidget *viewport, QMimeData *mime) {
  // Close to the top left corner, so text dropped on a view that starts with "abc" lands in front
  // of the a.
  const QPoint at(5, 5);
  // The drag enter goes first, as Qt delivers it before a drop. sendEvent returns only after the
  // handlers have run, so a QMimeData on the caller's stack outlives both events.
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
}

// Fills in the dialog but starts no search: the caller clicks the button it wants to test. The
// result of openDialog is used unchecked, so showReplace must have opened the dialog before it
// returns.
search::frmReplace *replaceDialog(app::frmMain &frame, const QString &search, const QString &with) {
  frame.showReplace();
  auto *dialog = search::openDialog<search::frmReplace>(frame);
  dialog->txtSearch->setText(search);
  dialog->txtReplace->setText(with);
  dialog->chkTop->setChecked(true);
  return dialog;
}

// run receives both the frame and the document because menu routes trigger the document's actions
// while toolbar routes call the frame's edit(). name becomes the test's suffix, so it must be
// unique and hold only letters, digits and underscores.
struct ChangeRoute {
  const char *name;
  std::function<void(app::frmMain &, document::frmEdit &)> run;
};

void PrintTo(const ChangeRoute &route, std::ostream *out) { *out << route.name; }

class Binary : public FrameTest {
 protected:
  document::frmEdit *openBinary(const QString &file) {
    writeFile(file, kBinary);
    // Told that it opens read-only.
    dialogs.then(OpenAnswer{app::OpenFileAnswer{file, false}}).message(app::MsgAnswer::OK);
    frame->edit().OpenDocument();
    settle();
    document::frmEdit *doc = active();
    // EXPECT, not ASSERT, as a function that returns a value can't use ASSERT. The one message is
    // the notice from opening, and the later counts in these tests build on it.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    return doc;
  }
};

class BinaryRefuses : public Binary, public ::testing::WithParamInterface<ChangeRoute> {};

TEST_P(BinaryRefuses, EveryChangeWithOneMessageAndSaveGivesBackTheBytes) {
  const QString file = path(u"prog.txt"_qs);
  document::frmEdit *doc = openBinary(file);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->document().isBinary());
  const QString before = doc->txtEdit->Text();
  ASSERT_TRUE(before.contains(u"abc ａあア abc"_qs)) << before.toStdString();
  // Selects the first of the two "abc", so Cut and the case conversions have something to work on.
  doc->txtEdit->setSelStart(before.indexOf(u"abc"_qs));
  doc->txtEdit->setSelLength(3);
  // Serves both as the text to paste and as a probe: a Cut that went through would leave "abc"
  // here.
  QGuiApplication::clipboard()->setText(u"XYZ"_qs);

  dialogs.message(app::MsgAnswer::OK);
  GetParam().run(*frame, *doc);
  settle();

  // One notice from opening plus one refusal makes 2; a route that told the user twice would give
  // 3. ASSERT, because the next line indexes the second message.
  ASSERT_EQ(dialogs.messages().size(), 2u);  // once for the attempt
  const app::MessagePrompt told = dialogs.messages()[1];
  EXPECT_EQ(told.text, REFUSED);
  EXPECT_EQ(told.title, app::APP_TITLE);
  EXPECT_EQ(told.buttons, app::MsgButtons::OK);
  EXPECT_EQ(doc->txtEdit->Text(), before);
  EXPECT_FALSE(doc->isModified());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"XYZ"_qs);  // a refused Cut takes nothing
  // Checked before the save and again after it: the first catches a route that wrote to disk, the
  // second a save that altered bytes. Hex keeps NULs visible in a failure.
  EXPECT_EQ(readFile(file).toHex(' '), kBinary.toHex(' '));
  EXPECT_TRUE(frame->edit().SaveDocument(*doc));
  EXPECT_EQ(readFile(file).toHex(' '), kBinary.toHex(' '));
  EXPECT_TRUE(dialogs.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BinaryRefuses,
    ::testing::Values(
        ChangeRoute{"cut_menu", [](app::frmMain &, document::frmEdit &d) { d.mnuCut->trigger(); }},
        ChangeRoute{"cut_context_menu", [](app::frmMain &, document::frmEdit &d) { d.mnuCutSC->trigger(); }},
        ChangeRoute{"cut_toolbar", [](app::frmMain &f, document::frmEdit &) { f.edit().CutText(); }},
        ChangeRoute{"paste_menu", [](app::frmMain &, document::frmEdit &d) { d.mnuPaste->trigger(); }},
        ChangeRoute{"paste_context_menu", [](app::frmMain &, document::frmEdit &d) { d.mnuPasteSC->trigger(); }},
        ChangeRoute{"paste_toolbar", [](app::frmMain &f, document::frmEdit &) { f.edit().PasteText(); }},
        ChangeRoute{"lower_case", [](app::frmMain &, document::frmEdit &d) { d.mnuLcase->trigger(); }},
        ChangeRoute{"upper_case", [](app::frmMain &, document::frmEdit &d) { d.mnuUcase->trigger(); }},
        ChangeRoute{"upper_case_context_menu", [](app::frmMain &, document::frmEdit &d) { d.mnuUcaseSC->trigger(); }},
        ChangeRoute{"hiragana", [](app::frmMain &, document::frmEdit &d) { d.mnuHiragana->trigger(); }},
        ChangeRoute{"katakana", [](app::frmMain &, document::frmEdit &d) { d.mnuKatakana->trigger(); }},
        ChangeRoute{"half_width", [](app::frmMain &, document::frmEdit &d) { d.mnuNarrow->trigger(); }},
        ChangeRoute{"full_width", [](app::frmMain &, document::frmEdit &d) { d.mnuWide->trigger(); }},
        ChangeRoute{"replace", [](app::frmMain &f, document::frmEdit &) {
                      replaceDialog(f, u"abc"_qs, u"X"_qs)->cmdReplace->click();
                    }},
        ChangeRoute{"replace_all", [](app::frmMain &f, document::frmEdit &) {
                      replaceDialog(f, u"abc"_qs, u"X"_qs)->cmdReplaceAll->click();
                    }},
        ChangeRoute{"drop_text", [](app::frmMain &, document::frmEdit &d) {
                      QMimeData mime;
                      mime.setText(u"dropped"_qs);
                      dropOnView(d.txtEdit->view()->viewport(), &mime);
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Binary, CopyAndFindStayOpenToIt) {
  document::frmEdit *doc = openBinary(path(u"prog.txt"_qs));
  ASSERT_TRUE(doc);
  doc->txtEdit->setSelStart(doc->txtEdit->Text().indexOf(u"abc"_qs));
  doc->txtEdit->setSelLength(3);
  doc->mnuCopy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"abc"_qs);
  search::frmReplace *dialog = replaceDialog(*frame, u"ア"_qs, u"X"_qs);
  // The text holds あ directly before ア. The selection expected below is the katakana, so a search
  // that took the two as equal would stop one character too early.
  dialog->chkKubetu->setChecked(true);
  dialog->cmdNext->click();
  EXPECT_EQ(doc->txtEdit->SelText(), u"ア"_qs);
  EXPECT_EQ(dialogs.messages().size(), 1u);  // nothing refused
  EXPECT_FALSE(doc->isModified());
}

// A drop of files still opens them, and a text file's view still takes
// dropped text: only text dropped on a binary file is refused.
TEST_F(Binary, FilesDroppedOnItOpenAndTextFilesTakeDroppedText) {
  document::frmEdit *binary = openBinary(path(u"prog.txt"_qs));
  ASSERT_TRUE(binary);
  const QString text = path(u"a.txt"_qs);
  writeFile(text, "abc\r\n");
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(text)});
  // With both URLs and text in the data, the URLs have to win; taken as text, the drop would be
  // refused with a second message.
  files.setText(text);
  dropOnView(binary->txtEdit->view()->viewport(), &files);
  settle();
  document::frmEdit *opened = active();
  ASSERT_NE(opened, binary);
  EXPECT_EQ(opened->Caption(), text);
  EXPECT_EQ(dialogs.messages().size(), 1u);

  QMimeData dropped;
  dropped.setText(u"x"_qs);
  dropOnView(opened->txtEdit->view()->viewport(), &dropped);
  settle();
  EXPECT_EQ(opened->txtEdit->Text(), u"xabc\r\n"_qs);
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

// The read-only box of Open locks typing only; commands still change a
// text file opened so, without a word.
TEST_F(Binary, ReadOnlyTextFileStillTakesPasteAndConversions) {
  const QString file = path(u"r.txt"_qs);
  writeFile(file, "abc\r\n");
  document::frmEdit *doc = open(file, true);
  ASSERT_TRUE(doc->txtEdit->Locked());
  QGuiApplication::clipboard()->setText(u"x"_qs);
  // Pasting at 0 makes "xabc", and upper-casing then gives "XABC", so the conversion isn't limited
  // to the pasted letter.
  doc->txtEdit->setSelStart(0);
  doc->mnuPaste->trigger();
  doc->mnuUcase->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), u"XABC\r\n"_qs);
  EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
}  // namespace koromi::test
