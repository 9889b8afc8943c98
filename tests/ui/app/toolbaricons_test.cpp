/*
 * Checks the eight toolbar pictures by looking at their pixels, with no reference images. The
 * tests render an icon at 16 by 16 in a given mode and pixel ratio, and small helpers turn the
 * image into one number: the share painted, the strongest colour or the share that stands out. The
 * limits are loose, so a picture may be redrawn as long as it stays visible, grey when normal and
 * coloured when active.
 */
#include "ui/app/toolbaricons.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace koromi::app {
namespace {

constexpr qreal kRatios[] = {1.0, 1.5, 2.0, 3.0};

// One common format for every picture, so that pixel reads and the comparison of whole images do
// not depend on how the icon was drawn.
QImage picture(int n, QIcon::Mode mode, qreal ratio) {
  return toolbarIcon(n).pixmap(QSize(16, 16), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Share of the pixels that carry paint.
double paintedShare(const QImage &image) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  return double(painted) / (image.width() * image.height());
}

// The strongest colour among the clearly visible pixels (0 for pure greys).
int highestSaturation(const QImage &image) {
  int highest = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Fainter pixels, such as those of smoothed edges, are left out, as their colour is
      // unreliable.
      if (c.alpha() >= 128) highest = std::max(highest, c.hsvSaturation());
    }
  return highest;
}

class ToolbarPicture : public ::testing::TestWithParam<int> {};

TEST_P(ToolbarPicture, HasPaintedPixmapsForEveryRatioInBothModes) {
  const int n = GetParam();
  ASSERT_FALSE(toolbarIcon(n).isNull());
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active})
    for (const qreal ratio : kRatios) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " ratio " << ratio);
      const QImage image = picture(n, mode, ratio);
      // A ratio of 1.5 must give a picture of 24 by 24 pixels, not one of 16 scaled up by the
      // caller.
      EXPECT_EQ(image.size(), QSize(qRound(16 * ratio), qRound(16 * ratio)));
      EXPECT_GT(paintedShare(image), 0.2);
    }
}

TEST_P(ToolbarPicture, NormalIsGreyAndActiveIsColoured) {
  const int n = GetParam();
  for (const qreal ratio : kRatios) {
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio);
    // On a scale of 0 to 255, 4 leaves room for rounding in a grey, while 80 needs a plain colour.
    EXPECT_LE(highestSaturation(picture(n, QIcon::Normal, ratio)), 4);
    EXPECT_GE(highestSaturation(picture(n, QIcon::Active, ratio)), 80);
  }
}

// Share of the painted pixels that stand out from the toolbar behind them.
double standingOut(const QImage &image, const QColor &background) {
  int painted = 0, visible = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() < 128) continue;
      ++painted;
      // Background (49, 54, 59) has lightness 54, so a pixel counts from 154 up; against (20, 20,
      // 20) it counts from 120.
      visible += std::abs(c.lightness() - background.lightness()) >= 100;
    }
  // An icon with no solid pixels gives 0, which avoids dividing by zero and fails the test's limit
  // of 0.5.
  return painted ? double(visible) / painted : 0;
}

TEST_P(ToolbarPicture, StandsOutOnDarkToolbars) {
  for (const QColor &window : {QColor(49, 54, 59), QColor(20, 20, 20)}) {
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    const QImage image =
        toolbarIcon(GetParam(), palette).pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
    EXPECT_GE(standingOut(image, window), 0.5) << window.name().toStdString();
  }
}

// The end of Range is exclusive, so this runs 1 to 8.
INSTANTIATE_TEST_SUITE_P(AllEight, ToolbarPicture, ::testing::Range(1, 9));

TEST(ToolbarIcon, NumbersOutsideOneToEightGiveNoIcon) {
  EXPECT_TRUE(toolbarIcon(0).isNull());
  EXPECT_TRUE(toolbarIcon(9).isNull());
  EXPECT_TRUE(toolbarIcon(-1).isNull());
}

TEST(ToolbarIcon, PicturesDifferFromOneAnother) {
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b)
      EXPECT_NE(picture(a, QIcon::Normal, 1.0), picture(b, QIcon::Normal, 1.0)) << a << " and " << b;
}

}  // namespace
}  // namespace koromi::app
