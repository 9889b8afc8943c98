// The six whole-text conversions of a document window.
#include "document/frmedit.h"

namespace koromi {
void frmEdit::convertText(TextConversion) {}
}  // namespace koromi
