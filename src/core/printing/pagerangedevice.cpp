#include "core/printing/pagerangedevice.h"

namespace koromi::printing {

void PageRangeDevice::Print(QStringView text) {
  if (printing()) {
    device_.Print(text);
    return;
  }
  device_.setCurrentY(device_.CurrentY() + device_.TextHeight(text));
}

void PageRangeDevice::Line(float x1, float y1, float x2, float y2, DeviceColour colour) {
  if (printing()) device_.Line(x1, y1, x2, y2, colour);
}

// The first page let through is the real device's first page; each later
// one opens a new page there, so no sheet is left blank between or after.
void PageRangeDevice::NewPage() {
  ++page_;
  if (!printing()) return;
  if (deviceHasPage_) device_.NewPage();
  deviceHasPage_ = true;
}

}  // namespace koromi::printing
