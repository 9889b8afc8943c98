// Find, Replace and find-and-open never cover the caret's line.
#include "ui/app/dialogplacement.h"

#include "framefixture.h"

#include "ui/findopen/frmsearchopen.h"
#include "ui/search/frmsearch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace koromi::app {
namespace {

// Checks first the bare geometry of clearOf, then the real dialogs over a real frame. The table
// test moves rectangles on this made-up screen, so its results don't depend on the display. The
// fixture fills the document, selects "target" on a chosen line and lets the frame open a dialog.
// The dialog's outer rectangle is then compared with the caret line that activeTextLine gives,
// once the frame has settled.
const QRect screen(0, 0, 800, 600);

TEST(DialogPlacement, ClearOfTheLineAndOnTheScreen) {
  struct Case {
    const char *what;
    QRect dialog, avoid;
  };
  const Case cases[] = {
      {"over the line", {100, 100, 300, 120}, {0, 150, 600, 20}},
      {"line near the bottom", {100, 400, 300, 120}, {0, 560, 600, 20}},
      {"line near the top", {100, 0, 300, 120}, {0, 10, 600, 20}},
      {"already clear", {100, 300, 300, 120}, {0, 100, 600, 20}},
      {"wider than the screen", {0, 100, 900, 120}, {0, 150, 600, 20}},
      {"off the screen", {700, 550, 300, 120}, {0, 100, 600, 20}},
  };
  for (const Case &c : cases) {
    const QRect placed(clearOf(c.dialog, c.avoid, screen), c.dialog.size());
    EXPECT_FALSE(placed.intersects(c.avoid)) << c.what;
    // The two corners are equal only if the dialog's top left corner is on the screen. This also
    // holds for the dialog 900 wide, which can't fit into 800 and is left out of the stricter
    // check below.
    EXPECT_EQ(placed.topLeft(), screen.intersected(placed).topLeft()) << c.what;
    if (c.dialog.width() <= screen.width()) {
      EXPECT_TRUE(screen.contains(placed)) << c.what;
    }
  }
  // Taken by index: the "already clear" row must stay fourth. Its dialog starts at y 300, well
  // below the line that ends at 120, so it must not move at all.
  const Case &clear = cases[3];
  EXPECT_EQ(clearOf(clear.dialog, clear.avoid, screen), clear.dialog.topLeft());
}

class DialogsStandAside : public test::FrameTest {
 protected:
  // A document of numbered lines with "target" on the given line, selected.
  void selectTargetOnLine(int targetLine) {
    QString text;
    for (int line = 0; line < 60; ++line)
      text += (line == targetLine ? QStringLiteral("target") : QStringLiteral("line %1").arg(line)) +
              QStringLiteral("\r\n");
    active()->txtEdit->setText(text);
    const qsizetype at = text.indexOf(QStringLiteral("target"));
    active()->txtEdit->setSelStart(at);
    active()->txtEdit->setSelLength(6);
    settle();
  }
  static bool clear(const QWidget &dialog, const QRect &line) {
    // An empty rectangle intersects nothing, so without the first check a caret line that was not
    // found would pass as clear.
    return !line.isEmpty() && !dialog.frameGeometry().intersects(line);
  }
  // Over the workspace, never over the menu bar or the toolbar, on screen.
  void expectOverTheWorkspace(const QWidget &dialog) const {
    const QWidget *workspace = frame->centralWidget();
    // frameGeometry is in screen coordinates, so the workspace has to be mapped to them before the
    // two are compared.
    const QRect area(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << "dialog at " << dialog.frameGeometry().x() << ","
                                                       << dialog.frameGeometry().y();
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
  }
};

// A large frame, as a maximised one: each dialog opens over its workspace,
// off the caret line, neither over the menus nor the toolbar.
TEST_F(DialogsStandAside, EachDialogOpensOverTheWorkspace) {
  frame->setGeometry(frame->screen()->availableGeometry().adjusted(0, 30, 0, 0));
  settle();
  selectTargetOnLine(0);
  frame->showSearch();
  settle();
  auto *find = search::openDialog<search::frmSearch>(*frame);
  ASSERT_TRUE(find);
  expectOverTheWorkspace(*find);
  EXPECT_TRUE(clear(*find, activeTextLine(*frame)));
  frame->showFindOpen();
  settle();
  auto *open = frame->findChild<findopen::frmSearchOpen *>();
  ASSERT_TRUE(open);
  expectOverTheWorkspace(*open);
  EXPECT_TRUE(clear(*open, activeTextLine(*frame)));
}

TEST_F(DialogsStandAside, FindOpensOffTheSelectionAndMovesOffTheNextMatch) {
  selectTargetOnLine(3);
  frame->showSearch();
  settle();
  auto *find = search::openDialog<search::frmSearch>(*frame);
  ASSERT_TRUE(find);
  EXPECT_TRUE(clear(*find, activeTextLine(*frame)));
  EXPECT_TRUE(find->screen()->availableGeometry().contains(find->frameGeometry()));

  // The user drags the dialog over the line of the next match.
  selectTargetOnLine(2);
  find->move(activeTextLine(*frame).topLeft());
  settle();
  // The dialog must really cover the line here, or the last check would pass without the dialog
  // having moved.
  ASSERT_FALSE(clear(*find, activeTextLine(*frame)));
  // Puts the start of the selection before the match, which lies on the third line, so that the
  // search has it ahead.
  active()->txtEdit->setSelStart(0);
  find->txtSearch->setText(QStringLiteral("target"));
  find->cmdSearch->click();
  settle();
  // Six is the length of "target": the match is selected, and activeTextLine below gives its line.
  ASSERT_EQ(active()->txtEdit->SelLength(), 6);
  EXPECT_TRUE(clear(*find, activeTextLine(*frame)));
}

TEST_F(DialogsStandAside, FindAndOpenOpensOffTheSelection) {
  selectTargetOnLine(2);
  frame->showFindOpen();
  settle();
  auto *open = frame->findChild<findopen::frmSearchOpen *>();
  ASSERT_TRUE(open);
  EXPECT_TRUE(clear(*open, activeTextLine(*frame)));
  EXPECT_TRUE(open->screen()->availableGeometry().contains(open->frameGeometry()));
}

}  // namespace
}  // namespace koromi::app
