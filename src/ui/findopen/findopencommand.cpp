#include "ui/findopen/findopencommand.h"

#include "ui/app/frmmain.h"
#include "ui/findopen/frmsearchopen.h"

namespace koromi::findopen {

// A closed dialog that still waits for its deletion does not count.
frmSearchOpen *FindOpenCommand::openDialog() const {
  frmSearchOpen *dialog = nullptr;
  for (frmSearchOpen *open : frame_.findChildren<frmSearchOpen *>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible()) dialog = open;
  return dialog;
}

void FindOpenCommand::showFindOpen() {
  frmSearchOpen *dialog = openDialog();
  if (!dialog) dialog = new frmSearchOpen(frame_);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

bool FindOpenCommand::holdCloseForSearch() {
  // The search was told to end; its question may still be up.
  if (holding_ && holding_->isVisible()) return true;
  frmSearchOpen *dialog = openDialog();
  if (!dialog || !dialog->holdFrameClose()) return false;
  holding_ = dialog;
  return true;
}

}  // namespace koromi::findopen
