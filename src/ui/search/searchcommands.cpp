// Showing the Find and Replace dialogs.
#include "app/frmmain.h"

namespace koromi {
void frmMain::showSearch() {}
void frmMain::showReplace() {}
}  // namespace koromi
