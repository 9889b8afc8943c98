// The six whole-text conversions of a document window: the whole text is
// replaced as one edit and one undo step, and a text that the conversion
// leaves as it is is not touched, so the document does not become modified.
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/editing/convert.h"

namespace koromi::document {

void frmEdit::convertText(editing::Conversion conversion) {
  txtEdit->setText(editing::convertText(txtEdit->textView(), conversion, fileFormat.form));
}

}  // namespace koromi::document
