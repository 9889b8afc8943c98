#include "ui/app/appicon.h"

#include <QString>

#include <array>

// The pictures are compiled into the static UI library; naming their resource
// from code that runs keeps the linker from dropping it.
static void loadIconResources() { Q_INIT_RESOURCE(resources); }

namespace koromi::app {

QIcon koromiApplicationIcon() {
  loadIconResources();
  static constexpr std::array kSizes{16, 22, 24, 32, 48, 64, 128, 256};
  QIcon icon;
  for (int size : kSizes) {
    icon.addFile(QStringLiteral(":/icons/koromi-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace koromi::app
