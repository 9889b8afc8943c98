#pragma once
// Layout sizes are given in twips (1/1440 inch): 15 twips are one pixel at
// 96 dpi, scaled with the screen's logical resolution.

#include <QSize>
#include <QWidget>

#include <cmath>

namespace koromi::app {

inline int twips(int t, const QWidget *w) {
  const double dpi = w ? w->logicalDpiX() : 96.0;
  return int(std::lround(t / 15.0 * dpi / 96.0));
}

inline QSize twipsSize(int width, int height, const QWidget *w) {
  return {twips(width, w), twips(height, w)};
}

}  // namespace koromi::app
