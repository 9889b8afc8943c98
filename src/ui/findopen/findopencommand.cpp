// Showing the find-and-open dialog.
#include "ui/app/frmmain.h"
#include "ui/findopen/frmsearchopen.h"

namespace koromi::app {

namespace {

// A closed dialog that still waits for its deletion does not count.
findopen::frmSearchOpen *openFindOpen(frmMain &frame) {
  findopen::frmSearchOpen *dialog = nullptr;
  for (findopen::frmSearchOpen *open :
       frame.findChildren<findopen::frmSearchOpen *>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible()) dialog = open;
  return dialog;
}

}  // namespace

// One instance: a dialog already open comes to the front as it is.
void app::frmMain::showFindOpen() {
  findopen::frmSearchOpen *dialog = openFindOpen(*this);
  if (!dialog) dialog = new findopen::frmSearchOpen(*this);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

bool app::frmMain::holdCloseForSearch() {
  findopen::frmSearchOpen *dialog = openFindOpen(*this);
  return dialog && dialog->holdFrameClose();
}

}  // namespace koromi::app
