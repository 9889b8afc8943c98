#include "app/appicon.h"

#include <gtest/gtest.h>

#include <QImage>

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

INSTANTIATE_TEST_SUITE_P(EverySize, AppIconSize, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

}  // namespace
}  // namespace koromi::app
