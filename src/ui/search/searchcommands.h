#pragma once
// Showing the Find and Replace dialogs: one instance each, modeless, owned
// by the frame; showing an open one again keeps what it holds.

namespace koromi::app { class frmMain; }

namespace koromi::search {

class SearchCommands {
 public:
  explicit SearchCommands(app::frmMain &frame) : frame_(frame) {}

  void showSearch();
  void showReplace();

 private:
  app::frmMain &frame_;
};

}  // namespace koromi::search
