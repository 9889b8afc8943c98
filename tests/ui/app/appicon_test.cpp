#include "ui/app/appicon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <future>

namespace koromi::app {
namespace {

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, BuiltInPictureHasTheSizeItIsNamedFor) {
  const int size = GetParam();
  const QIcon icon = koromiApplicationIcon();
  ASSERT_TRUE(icon.availableSizes().contains(QSize(size, size)));

  const QImage picture(QStringLiteral(":/icons/koromi-%1.png").arg(size));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(size, size));
  EXPECT_TRUE(picture.hasAlphaChannel()) << "the icon needs a transparent background";
}

// Desktops put status emblems (a red error cross among them) in an icon's
// lower right corner: the small pictures keep red away from there.
TEST_P(AppIconSize, NoRedInTheEmblemCorner) {
  const int size = GetParam();
  const QImage picture = QImage(QStringLiteral(":/icons/koromi-%1.png").arg(size))
                             .convertToFormat(QImage::Format_ARGB32);
  int red = 0;
  for (int y = size / 2; y < size; ++y)
    for (int x = size / 2; x < size; ++x) {
      const QColor c = picture.pixelColor(x, y);
      red += c.alpha() > 128 && c.hsvSaturation() > 128 && (c.hue() < 20 || c.hue() > 340);
    }
  EXPECT_EQ(red, 0);
}

// Start-up decodes the pictures on a worker while the application is made.
TEST(AppIcon, PicturesDecodedOnAWorkerMakeTheWholeIcon) {
  const QIcon icon = koromiApplicationIcon(std::async(std::launch::async, koromiIconPictures).get());
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(EverySize, AppIconSize, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

}  // namespace
}  // namespace koromi::app
