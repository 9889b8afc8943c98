#pragma once
// New document windows cascade: each stands a title bar's height below and to
// the right of the one opened before it, inside the workspace.

#include <QRect>

namespace koromi::app {

// The place of a new window of the `wanted` size after the window at
// `previous` (null for the first), in a workspace of `area`, `step` apart.
// A window that does not fit is made smaller, never pushed outside.
QRect cascadedPlace(const QRect &previous, const QSize &wanted, const QSize &area, int step);

}  // namespace koromi::app
