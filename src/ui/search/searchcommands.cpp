// Showing the Find and Replace dialogs: one instance each, modeless, owned
// by the frame; showing an open one again keeps what it holds.
#include "ui/app/frmmain.h"
#include "ui/search/frmreplace.h"
#include "ui/search/frmsearch.h"

namespace koromi::app {
namespace {

template <typename Dialog>
void showDialog(app::frmMain &frame) {
  Dialog *dialog = search::openDialog<Dialog>(frame);
  if (!dialog) {
    dialog = new Dialog(frame);
    dialog->Load();
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace

void app::frmMain::showSearch() { showDialog<search::frmSearch>(*this); }
void app::frmMain::showReplace() { showDialog<search::frmReplace>(*this); }

}  // namespace koromi::app
