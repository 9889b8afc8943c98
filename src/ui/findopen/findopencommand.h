#pragma once
// Showing the find-and-open dialog, and holding a close of the frame while
// its search runs: the search ends first (after the question on screen, if
// one is up), then the frame's close runs once. Every further close request
// until then is held the same way, so no save prompt comes over the search's
// question.

#include <QPointer>

namespace koromi::app { class frmMain; }

namespace koromi::findopen {

class frmSearchOpen;

class FindOpenCommand {
 public:
  explicit FindOpenCommand(app::frmMain &frame) : frame_(frame) {}

  // One instance: a dialog already open comes to the front as it is.
  void showFindOpen();
  // True when a search runs or is ending for a close already held.
  bool holdCloseForSearch();

 private:
  frmSearchOpen *openDialog() const;

  app::frmMain &frame_;
  QPointer<frmSearchOpen> holding_;  // ends its search for a held close
};

}  // namespace koromi::findopen
