// Commands whose dialogs are still being built.
#include "app/frmmain.h"
#include "document/frmedit.h"

namespace koromi {
void frmMain::showSearch() {}
void frmMain::showReplace() {}
void frmMain::showFindOpen() {}
void frmMain::printWithDialog() {}
void frmMain::printNow() {}
void frmMain::showPageSetup() {}
void frmEdit::convertText(TextConversion) {}
}  // namespace koromi
