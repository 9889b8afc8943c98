#pragma once
// The application icon for the frame and every window: the same pictures that
// the desktop's menu shows, built into the program.

#include <QIcon>
#include <QImage>
#include <QList>

namespace koromi::app {

// The icon's pictures in the sizes 16, 22, 24, 32, 48, 64, 128 and 256
// pixels, decoded. They need no application object (an icon does), so that
// a worker may decode them while the application is being made.
QList<QImage> koromiIconPictures();

// The icon made of those pictures.
QIcon koromiApplicationIcon(const QList<QImage> &pictures = koromiIconPictures());

}  // namespace koromi::app
