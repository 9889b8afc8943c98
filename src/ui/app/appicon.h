#pragma once
// The application icon for the frame and every window: the same pictures that
// the desktop's menu shows, built into the program.

#include <QIcon>

namespace koromi::app {

// The icon in the sizes 16, 22, 24, 32, 48, 64, 128 and 256 pixels.
QIcon koromiApplicationIcon();

}  // namespace koromi::app
