/*
 * Shows the search or replace dialog, building one when none is open.
 */
#include "ui/search/searchcommands.h"

#include "ui/app/frmmain.h"
#include "ui/search/frmreplace.h"
#include "ui/search/frmsearch.h"

namespace koromi::search {
namespace {

template <typename Dialog>
void showDialog(app::frmMain &frame) {
  // A dialog that is closed but not yet deleted is passed over, so a fresh one takes its place.
  Dialog *dialog = openDialog<Dialog>(frame);
  if (!dialog) {
    dialog = new Dialog(frame);
    dialog->Load();
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace

void SearchCommands::showSearch() { showDialog<frmSearch>(frame_); }
void SearchCommands::showReplace() { showDialog<frmReplace>(frame_); }

}  // namespace koromi::search
