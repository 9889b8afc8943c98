#include "ui/editing/conversioncommands.h"

#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

namespace koromi::editing {

void ConversionCommands::convertText(document::frmEdit &document, Conversion conversion) {
  document.txtEdit->setText(editing::convertText(document.txtEdit->textView(), conversion));
}

}  // namespace koromi::editing
