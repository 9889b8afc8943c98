// Showing the find-and-open dialog.
#include "app/frmmain.h"
#include "findopen/frmsearchopen.h"

namespace koromi {

// One instance: a dialog already open comes to the front as it is. A closed
// one that still waits for its deletion does not count.
void frmMain::showFindOpen() {
  frmSearchOpen *dialog = nullptr;
  for (frmSearchOpen *open : findChildren<frmSearchOpen *>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible()) dialog = open;
  if (!dialog) dialog = new frmSearchOpen(*this);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace koromi
