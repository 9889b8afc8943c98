#include "ui/app/cascade.h"

namespace koromi::app {

QRect cascadedPlace(const QRect &previous, const QSize &wanted, const QSize &area, int step) {
  QPoint at = previous.isNull() ? QPoint() : previous.topLeft() + QPoint(step, step);
  if (area.isEmpty()) return QRect(at, wanted);
  // Where a window would have less than half the workspace, the row starts
  // again at the top left.
  if (at.x() + area.width() / 2 > area.width() || at.y() + area.height() / 2 > area.height())
    at = QPoint();
  return QRect(at, wanted.boundedTo(area - QSize(at.x(), at.y())));
}

}  // namespace koromi::app
