// Showing the find-and-open dialog.
#include "app/frmmain.h"
#include "findopen/frmsearchopen.h"

namespace koromi::app {

// One instance: a dialog already open comes to the front as it is. A closed
// one that still waits for its deletion does not count.
void app::frmMain::showFindOpen() {
  findopen::frmSearchOpen *dialog = nullptr;
  for (findopen::frmSearchOpen *open : findChildren<findopen::frmSearchOpen *>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible()) dialog = open;
  if (!dialog) dialog = new findopen::frmSearchOpen(*this);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace koromi::app
