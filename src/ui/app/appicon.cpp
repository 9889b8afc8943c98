#include "ui/app/appicon.h"

#include <QPixmap>
#include <QString>

#include <array>

// The pictures are compiled into the static UI library; naming their resource
// from code that runs keeps the linker from dropping it.
static void loadIconResources() { Q_INIT_RESOURCE(resources); }

namespace koromi::app {

QList<QImage> koromiIconPictures() {
  loadIconResources();
  static constexpr std::array kSizes{16, 22, 24, 32, 48, 64, 128, 256};
  QList<QImage> pictures;
  for (int size : kSizes) pictures << QImage(QStringLiteral(":/icons/koromi-%1.png").arg(size));
  return pictures;
}

QIcon koromiApplicationIcon(const QList<QImage> &pictures) {
  QIcon icon;
  for (const QImage &picture : pictures) icon.addPixmap(QPixmap::fromImage(picture));
  return icon;
}

}  // namespace koromi::app
