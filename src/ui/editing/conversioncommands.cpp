#include "ui/editing/conversioncommands.h"

#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

namespace koromi::editing {

void ConversionCommands::convertText(document::frmEdit &document, Conversion conversion) {
  document.txtEdit->transformText(
      [conversion](QStringView lines) { return editing::convertText(lines, conversion); });
}

}  // namespace koromi::editing
