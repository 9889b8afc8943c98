#pragma once
// `frmSearch` "文字列の検索": finds the next occurrence of a string in the
// active document and selects it there.

#include "ui/search/searchdialog.h"

namespace koromi::search {

class frmSearch : public SearchDialog {
  Q_OBJECT
 public:
  explicit frmSearch(app::frmMain &frame);

  // Prefill from the document's selection; the first search starts at the top.
  void Load();

  QLabel *lblSearch;
  QPushButton *cmdSearch;
  QPushButton *cmdCancel;

 private:
  void cmdSearch_Click();
};

}  // namespace koromi::search
