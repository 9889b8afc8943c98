// The six whole-text conversions of a document window: the whole text is
// replaced as one edit and one undo step, and a text that the conversion
// leaves as it is is not touched, so the document does not become modified.
#include "document/frmedit.h"
#include "document/textbox.h"
#include "editing/convert.h"

namespace koromi {
namespace {

Conversion coreConversion(TextConversion conversion) {
  switch (conversion) {
    case TextConversion::Lower: return Conversion::Lower;
    case TextConversion::Upper: return Conversion::Upper;
    case TextConversion::Hiragana: return Conversion::Hiragana;
    case TextConversion::Katakana: return Conversion::Katakana;
    case TextConversion::Narrow: return Conversion::Narrow;
    case TextConversion::Wide: return Conversion::Wide;
  }
  return Conversion::Lower;
}

}  // namespace

void frmEdit::convertText(TextConversion conversion) {
  txtEdit->setText(koromi::convertText(txtEdit->Text(), coreConversion(conversion)));
}

}  // namespace koromi
