// Showing the find-and-open dialog.
#include "app/frmmain.h"

namespace koromi {
void frmMain::showFindOpen() {}
}  // namespace koromi
