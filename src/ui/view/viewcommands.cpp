// The font and colour of one document window's text box. Nothing is saved
// or shared with other windows, and the document's modified mark is left as
// it is.
#include "ui/app/commondialog.h"
#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

namespace koromi::document {
namespace {

inline constexpr int ScreenAndPrinterFonts = 0x3;
inline constexpr int StartAtColorNoCustom = 0x5;

}  // namespace

void frmEdit::chooseFont() {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  const QFont current = txtEdit->Font();
  dialog.CancelError = true;
  dialog.Flags = ScreenAndPrinterFonts;
  dialog.FontName = current.family();
  dialog.FontSize = float(current.pointSizeF());
  dialog.FontBold = current.bold();
  dialog.FontItalic = current.italic();
  if (!dialog.ShowFont()) return;
  QFont font = current;
  font.setFamily(dialog.FontName);
  font.setPointSizeF(dialog.FontSize);
  font.setBold(dialog.FontBold);
  font.setItalic(dialog.FontItalic);
  txtEdit->setFont(font);
}

void frmEdit::chooseTextColor() {
  chooseColor(txtEdit->ForeColor(), [this](const QColor &c) { txtEdit->setForeColor(c); });
}

void frmEdit::chooseBackColor() {
  chooseColor(txtEdit->BackColor(), [this](const QColor &c) { txtEdit->setBackColor(c); });
}

void frmEdit::chooseColor(const QColor &current, const std::function<void(const QColor &)> &apply) {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = StartAtColorNoCustom;
  dialog.Color = current;
  if (dialog.ShowColor()) apply(dialog.Color);
}

}  // namespace koromi::document
