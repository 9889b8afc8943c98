// Cut, Copy and Paste from every route, and the text other programs see.
#include "framefixture.h"

#include "ui/app/appconstants.h"
#include "ui/document/documentview.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace koromi::test {
namespace {

QClipboard *clipboard() { return QGuiApplication::clipboard(); }

void select(document::frmEdit *doc, qsizetype start, qsizetype length) {
  doc->txtEdit->setSelStart(start);
  doc->txtEdit->setSelLength(length);
}

enum class Command { Cut, Copy, Paste };

struct Route {
  const char *name;
  std::function<void(app::frmMain &, document::frmEdit &, Command)> run;
};

void pressShortcut(app::frmMain &frame, document::frmEdit &doc, Command command) {
  frame.activateWindow();
  doc.txtEdit->SetFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == doc.txtEdit->view(); }, 2000)) << "the text box never took the focus";
  const Qt::Key key = command == Command::Cut ? Qt::Key_X : command == Command::Copy ? Qt::Key_C
                                                                                      : Qt::Key_V;
  QTest::keyClick(doc.txtEdit->view(), key, Qt::ControlModifier);
}

const Route ROUTES[] = {
    {"Menu",
     [](app::frmMain &, document::frmEdit &doc, Command c) {
       (c == Command::Cut ? doc.mnuCut : c == Command::Copy ? doc.mnuCopy : doc.mnuPaste)->trigger();
     }},
    {"ContextMenu",
     [](app::frmMain &, document::frmEdit &doc, Command c) {
       (c == Command::Cut ? doc.mnuCutSC : c == Command::Copy ? doc.mnuCopySC : doc.mnuPasteSC)
           ->trigger();
     }},
    {"Toolbar",
     [](app::frmMain &frame, document::frmEdit &, Command c) {
       frame.toolbarButton(c == Command::Cut ? app::KEY_CUT : c == Command::Copy ? app::KEY_COPY : app::KEY_PASTE)
           ->trigger();
     }},
    {"Shortcut", pressShortcut}};

void PrintTo(const Route &r, std::ostream *os) { *os << r.name; }

class ClipboardRoutes : public FrameTest, public ::testing::WithParamInterface<Route> {
 protected:
  void run(Command command) { GetParam().run(*frame, *active(), command); }
};

TEST_P(ClipboardRoutes, CutCopyAndPasteOnALockedDocument) {
  writeFile(path("a.txt"), "abc def");
  document::frmEdit *doc = open(path("a.txt"), true);
  ASSERT_TRUE(doc->txtEdit->Locked());
  select(doc, 0, 3);
  run(Command::Copy);
  EXPECT_EQ(clipboard()->text(), QStringLiteral("abc"));
  EXPECT_FALSE(doc->isModified());
  select(doc, 4, 3);
  run(Command::Cut);
  EXPECT_EQ(clipboard()->text(), QStringLiteral("def"));
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("abc \r\n"));
  EXPECT_EQ(doc->txtEdit->SelStart(), 4);
  EXPECT_TRUE(doc->isModified());
  select(doc, 0, 0);
  run(Command::Paste);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("defabc \r\n"));
  EXPECT_EQ(doc->txtEdit->SelStart(), 3);
  select(doc, 3, 4);  // a selection is replaced
  run(Command::Paste);
  EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("defdef\r\n"));
  EXPECT_EQ(doc->txtEdit->SelStart(), 6);
  EXPECT_EQ(doc->txtEdit->SelLength(), 0);
}

TEST_P(ClipboardRoutes, CutAndCopyWithOnlyACaretLeaveTheClipboard) {
  active()->txtEdit->setText(QStringLiteral("abc"));
  select(active(), 1, 0);
  clipboard()->setText(QStringLiteral("kept"));
  run(Command::Cut);
  run(Command::Copy);
  EXPECT_EQ(clipboard()->text(), QStringLiteral("kept"));
  EXPECT_EQ(active()->txtEdit->Text(), QStringLiteral("abc"));
}

INSTANTIATE_TEST_SUITE_P(All, ClipboardRoutes, ::testing::ValuesIn(ROUTES),
                         [](const auto &info) { return std::string(info.param.name); });

using Clipboard = FrameTest;

TEST_F(Clipboard, PasteWithoutTextChangesNothing) {
  auto *imageOnly = new QMimeData;
  imageOnly->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
  const std::function<void()> fillings[] = {[] { clipboard()->clear(); },
                                            [imageOnly] { clipboard()->setMimeData(imageOnly); }};
  document::frmEdit *doc = active();
  doc->txtEdit->setText(QStringLiteral("abc"));
  select(doc, 1, 1);
  doc->document().markSaved();
  for (const auto &fill : fillings) {
    fill();
    doc->mnuPaste->trigger();
    EXPECT_EQ(doc->txtEdit->Text(), QStringLiteral("abc"));
    EXPECT_EQ(doc->txtEdit->SelLength(), 1);
    EXPECT_FALSE(doc->isModified());
  }
}

// Other programs get LF line ends; the document gets its own text back.
TEST_F(Clipboard, LineBreaksTravelExactlyAndOthersSeeLf) {
  const QString text = QStringLiteral("a\r\nb\nc\rd\r\n");  // lone LF and CR are characters
  document::frmEdit *doc = active();
  doc->txtEdit->setText(text);
  select(doc, 0, text.size());
  doc->mnuCut->trigger();
  EXPECT_EQ(clipboard()->mimeData()->text(), QStringLiteral("a\nb\nc\rd\n"));
  EXPECT_TRUE(doc->txtEdit->Text().isEmpty());
  doc->mnuPaste->trigger();
  EXPECT_EQ(doc->txtEdit->Text(), text);
  EXPECT_EQ(doc->txtEdit->SelStart(), text.size());
}

TEST_F(Clipboard, PlainTextFromElsewhereGetsCrLfLines) {
  struct Case { QString plain, pasted; };
  const Case cases[] = {{"x\ny\n", "x\r\ny\r\n"}, {"x\r\ny", "x\r\ny"}, {"\n\n", "\r\n\r\n"},
                        {"かな", "かな"}};
  for (const Case &c : cases) {
    document::frmEdit *doc = active();
    doc->txtEdit->setText({});
    clipboard()->setText(c.plain);
    doc->mnuPaste->trigger();
    EXPECT_EQ(doc->txtEdit->Text(), c.pasted) << c.plain.toStdString();
  }
}

}  // namespace
}  // namespace koromi::test
