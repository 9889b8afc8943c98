// New document windows cascade inside the workspace.
#include "ui/app/cascade.h"

#include "framefixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace koromi::test {
namespace {

// Checks the cascade at two levels. The frame test opens 24 documents, reads their window
// geometries back in creation order and compares each with the one before. The second test calls
// cascadedPlace directly, without a frame. The fixture resizes and settles the frame before it
// opens a window, so every place belongs to the workspace size under test.
class Cascade : public FrameTest {
 protected:
  QList<QRect> placesOfNewWindows(const QSize &frameSize, int count) {
    frame->resize(frameSize);
    settle();
    for (int i = 0; i < count; ++i) frame->edit().NewDocument();
    settle();
    QList<QRect> places;
    for (QMdiSubWindow *window : frame->mdiArea()->subWindowList(QMdiArea::CreationOrder))
      places << window->geometry();
    return places;
  }
};

TEST_F(Cascade, EachNewWindowStandsATitleBarLowerAndFurtherRightInsideTheWorkspace) {
  for (const QSize &size : {frame->size(), QSize(1000, 700)}) {
    SCOPED_TRACE(size.width());
    // Windows left from the previous size would be listed too and break the count of 24.
    for (QMdiSubWindow *window : frame->mdiArea()->subWindowList()) window->close();
    settle();
    const QList<QRect> places = placesOfNewWindows(size, 24);
    const QRect workspace = frame->mdiArea()->viewport()->rect();
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    int restarts = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
      EXPECT_TRUE(workspace.contains(places[i])) << i;
      if (i == 0) continue;
      if (places[i].topLeft() == QPoint(0, 0)) ++restarts;
      else EXPECT_EQ(places[i].topLeft(), places[i - 1].topLeft() + QPoint(step, step)) << i;
      EXPECT_NE(places[i].topLeft(), places[i - 1].topLeft()) << i;
    }
    EXPECT_EQ(places.size(), 24);
    EXPECT_GE(restarts, 1);
  }
}

TEST(CascadedPlace, StaysInsideAndShrinksWhatDoesNotFit) {
  const QSize area(400, 300);
  struct Case { QRect previous; QSize wanted; QRect expected; };
  // With a step of 20, a window after (100, 100) starts at (120, 120) and is cut to the 280 by 180
  // left of the area. After (150, 140) just 230 by 140 would remain, and the place goes back to
  // the corner at full size.
  const Case cases[] = {
      {{}, {500, 100}, {0, 0, 400, 100}},
      {{0, 0, 300, 200}, {300, 200}, {20, 20, 300, 200}},
      {{100, 100, 200, 150}, {300, 200}, {120, 120, 280, 180}},
      {{150, 140, 200, 150}, {300, 200}, {0, 0, 300, 200}},
  };
  for (const Case &c : cases) EXPECT_EQ(app::cascadedPlace(c.previous, c.wanted, area, 20), c.expected);
}

}  // namespace
}  // namespace koromi::test
