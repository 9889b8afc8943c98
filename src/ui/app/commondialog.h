#pragma once
// `CommonDialog1`: one object for the open, save, print, page setup, font
// and colour dialogs. Its properties keep their values between uses, so a
// property a caller does not set shows what the previous use left in it.

#include "ui/app/dialogservice.h"

#include <QColor>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace koromi::app {

namespace cdl {
// Flag bits, with the meanings the file, print and font dialogs give them.
inline constexpr int ReadOnly = 0x1;          // open: read-only box checked (in and out)
inline constexpr int OverwritePrompt = 0x2;   // save: ask before replacing a file
inline constexpr int HideReadOnly = 0x4;      // file: no read-only box; print: no selection
inline constexpr int PathMustExist = 0x800;
inline constexpr int FileMustExist = 0x1000;
inline constexpr int PrintSetup = 0x40;       // printer: the page setup dialog
}  // namespace cdl

class CommonDialog {
 public:
  // printer gives the printer when a print dialog first needs it.
  CommonDialog(DialogService &service, std::function<QPrinter &()> printer, QWidget *owner);

  // With CancelError set, a Show method that the user cancels returns false
  // (the caller ends its command quietly); otherwise Cancel returns true and
  // leaves the properties as they were.
  bool CancelError = false;
  int Flags = 0;
  QString Filter;       // "label|pattern|label|pattern", patterns split by ";"
  QString DialogTitle;
  QString FileName;
  QString FontName;
  float FontSize = 0;
  bool FontBold = false;
  bool FontItalic = false;
  QColor Color;

  bool ShowOpen();
  bool ShowSave();
  bool ShowPrinter();
  bool ShowFont();
  bool ShowColor();

  // The Filter property as Qt file-dialog name filters; patterns match
  // without regard to case, and "*.*" lists every file.
  static QStringList nameFilters(const QString &filter);

 private:
  bool cancelled();
  FileDialogRequest fileRequest() const;

  DialogService &service_;
  std::function<QPrinter &()> printer_;
  QWidget *owner_;
};

}  // namespace koromi::app
