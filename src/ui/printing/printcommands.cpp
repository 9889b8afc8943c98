// The print routes: through the print dialog, at once, and page setup.
#include "app/frmmain.h"
#include "app/mdledit.h"

namespace koromi {
void frmMain::printWithDialog() {}
void frmMain::printNow() {}
void frmMain::showPageSetup() {}
void mdlEdit::PrintDocument() {}
}  // namespace koromi
