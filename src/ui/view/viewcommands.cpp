/*
 * Presets the frame's shared common dialog from a document's text box, shows it, and writes the
 * choice back only when it is accepted. Both colour commands go through chooseColor and differ in
 * the colour they read and the setter they pass.
 */
#include "ui/view/viewcommands.h"

#include "ui/app/commondialog.h"
#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

namespace koromi::view {
namespace {

inline constexpr int ScreenAndPrinterFonts = 0x3;
inline constexpr int StartAtColorNoCustom = 0x5;

}  // namespace

void ViewCommands::chooseFont(document::frmEdit &document) {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  const QFont current = document.txtEdit->Font();
  dialog.CancelError = true;
  dialog.Flags = ScreenAndPrinterFonts;
  dialog.FontName = current.family();
  dialog.FontSize = float(current.pointSizeF());
  dialog.FontBold = current.bold();
  dialog.FontItalic = current.italic();
  if (!dialog.ShowFont()) return;
  // Starts as a copy, so that attributes not set below, such as underline, carry over.
  QFont font = current;
  font.setFamily(dialog.FontName);
  font.setPointSizeF(dialog.FontSize);
  font.setBold(dialog.FontBold);
  font.setItalic(dialog.FontItalic);
  document.txtEdit->setFont(font);
}

void ViewCommands::chooseTextColor(document::frmEdit &document) {
  document::TextBox *box = document.txtEdit;
  chooseColor(box->ForeColor(), [box](const QColor &c) { box->setForeColor(c); });
}

void ViewCommands::chooseBackColor(document::frmEdit &document) {
  document::TextBox *box = document.txtEdit;
  chooseColor(box->BackColor(), [box](const QColor &c) { box->setBackColor(c); });
}

// apply runs at most once and before this returns, so the box pointer the callers capture need not
// outlive the call.
void ViewCommands::chooseColor(const QColor &current, const std::function<void(const QColor &)> &apply) {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = StartAtColorNoCustom;
  dialog.Color = current;
  if (dialog.ShowColor()) apply(dialog.Color);
}

}  // namespace koromi::view
