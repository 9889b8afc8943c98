#pragma once
// The printer device the page layout draws on. Coordinates, widths and
// heights are single precision; once ScaleMode is millimetres they count
// millimetres from the top-left corner of the printable area, y downwards.
// No call starts a job: the first output (Print, Line, NewPage) after
// construction, EndDoc or KillDoc begins one.
//
// A device that cannot do what is asked throws PrintFailure; the job turns
// that into a clean end (see PrintJob::run).

#include <QString>
#include <QStringView>

#include <exception>

namespace koromi::printing {

// Why a job could not go on, in Japanese, for the user.
class PrintFailure : public std::exception {
 public:
  explicit PrintFailure(QString reason) : reason_(std::move(reason)) {}
  const QString &reason() const { return reason_; }
  const char *what() const noexcept override { return "print failure"; }

 private:
  QString reason_;
};

enum class ScaleMode { Millimetres = 6 };

// A colour as 0x00BBGGRR; 0 is black.
using DeviceColour = quint32;

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;

  virtual void setFontName(const QString &face) = 0;
  virtual void setFontSize(float points) = 0;
  virtual void setFontBold(bool bold) = 0;
  virtual void setFontItalic(bool italic) = 0;
  virtual void setScaleMode(ScaleMode mode) = 0;

  // The printable area.
  virtual float ScaleWidth() = 0;
  virtual float ScaleHeight() = 0;

  // Extent of text in the current font; one line is one font line high.
  virtual float TextWidth(QStringView text) = 0;
  virtual float TextHeight(QStringView text) = 0;

  // The top-left corner of the next text.
  virtual float CurrentX() = 0;
  virtual float CurrentY() = 0;
  virtual void setCurrentX(float x) = 0;
  virtual void setCurrentY(float y) = 0;

  // Thickness of lines in device dots.
  virtual void setDrawWidth(int dots) = 0;

  // Draws text at the current point, then moves CurrentY down by one line of
  // the current font, also for an empty text.
  virtual void Print(QStringView text) = 0;
  virtual void Line(float x1, float y1, float x2, float y2, DeviceColour colour) = 0;

  // Finishes the page; output goes on on a new sheet.
  virtual void NewPage() = 0;
  // Releases the whole job to the printer.
  virtual void EndDoc() = 0;
  // Abandons the job; what the printer has not received is discarded.
  // Never throws, so that it can end a job that has already failed.
  virtual void KillDoc() noexcept = 0;
};

}  // namespace koromi::printing
