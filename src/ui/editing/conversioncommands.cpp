/*
 * Runs one conversion over a document's whole text, if the document may change, using the text
 * form that its format names.
 */
#include "ui/editing/conversioncommands.h"

#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

namespace koromi::editing {

void ConversionCommands::convertText(document::frmEdit &document, Conversion conversion) {
  if (!document.mayChange()) return;
  const document::TextForm form = document.document().format().form;
  document.txtEdit->transformText(
      [conversion, form](QStringView lines) { return editing::convertText(lines, conversion, form); });
}

}  // namespace koromi::editing
