// Showing the Find and Replace dialogs: one instance each, modeless, owned
// by the frame; showing an open one again keeps what it holds.
#include "app/frmmain.h"
#include "search/frmreplace.h"
#include "search/frmsearch.h"

namespace koromi {
namespace {

template <typename Dialog>
void showDialog(frmMain &frame) {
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

void frmMain::showSearch() { showDialog<frmSearch>(*this); }
void frmMain::showReplace() { showDialog<frmReplace>(*this); }

}  // namespace koromi
