#pragma once
// A printer device in front of another that lets through only the pages of
// a page set: the other pages are laid out in full (each Print still moves
// CurrentY down one line of the font, measured on the real device) but reach
// the real device neither as text nor as lines nor as page breaks, so page
// numbers stay those of the whole document.

#include "core/printing/pageset.h"
#include "core/printing/printerdevice.h"

namespace koromi::printing {

class PageRangeDevice : public PrinterDevice {
 public:
  PageRangeDevice(PrinterDevice &device, PageSet pages)
      : device_(device), pages_(std::move(pages)), deviceHasPage_(pages_.contains(1)) {}

  void setFontName(const QString &face) override { device_.setFontName(face); }
  void setFontSize(float points) override { device_.setFontSize(points); }
  void setFontBold(bool bold) override { device_.setFontBold(bold); }
  void setFontItalic(bool italic) override { device_.setFontItalic(italic); }
  void setScaleMode(ScaleMode mode) override { device_.setScaleMode(mode); }
  float ScaleWidth() override { return device_.ScaleWidth(); }
  float ScaleHeight() override { return device_.ScaleHeight(); }
  float TextWidth(QStringView text) override { return device_.TextWidth(text); }
  float TextHeight(QStringView text) override { return device_.TextHeight(text); }
  float CurrentX() override { return device_.CurrentX(); }
  float CurrentY() override { return device_.CurrentY(); }
  void setCurrentX(float x) override { device_.setCurrentX(x); }
  void setCurrentY(float y) override { device_.setCurrentY(y); }
  void setDrawWidth(int dots) override { device_.setDrawWidth(dots); }
  void Print(QStringView text) override;
  void Line(float x1, float y1, float x2, float y2, DeviceColour colour) override;
  void NewPage() override;
  void EndDoc() override { device_.EndDoc(); }
  void KillDoc() noexcept override { device_.KillDoc(); }

  // Whether the page being laid out goes to the real device.
  bool printing() const { return pages_.contains(page_); }

 private:
  PrinterDevice &device_;
  PageSet pages_;
  qint64 page_ = 1;
  bool deviceHasPage_;  // a page let through is on the real device
};

}  // namespace koromi::printing
