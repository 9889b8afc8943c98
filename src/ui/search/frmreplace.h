#pragma once
// `frmReplace` "文字列の置換": replaces occurrences of a string in the
// active document, one per click or all remaining ones at once.

#include "ui/search/searchdialog.h"

namespace koromi::search {

class frmReplace : public SearchDialog {
  Q_OBJECT
 public:
  explicit frmReplace(app::frmMain &frame);

  // Prefill from the document's selection; unlike Find, not from the top.
  void Load();

  QLabel *lblSearch;
  QLabel *lblReplace;
  QLineEdit *txtReplace;
  QPushButton *cmdNext;
  QPushButton *cmdReplace;
  QPushButton *cmdReplaceAll;
  QPushButton *cmdCancel;

  // True once a Replace click found no further occurrence.
  bool blnReplaceDone = false;

 private:
  void cmdNext_Click();
  void cmdReplace_Click();
  void cmdReplaceAll_Click();
};

}  // namespace koromi::search
