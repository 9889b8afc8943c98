/*
 * Lays out the search dialog in twips and leaves the searching to the base class. Load fills the
 * fields once, before the first showing. Each click then reads them afresh through findNext, which
 * selects the match in whichever document is active.
 */
#include "ui/search/frmsearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace koromi::search {

frmSearch::frmSearch(app::frmMain &frame)
    : SearchDialog(frame, QStringLiteral("文字列の検索"), 6285, 1590) {
  setObjectName(QStringLiteral("frmSearch"));
  lblSearch = addLabel(QStringLiteral("検索する文字列(&F)："), 120, 120, 1575, 255);
  txtSearch = addTextBox(120, 360, 4455, 270);
  chkKubetu = addCheckBox(QStringLiteral("大/小文字、全角/半角、カナ/ひらがなを区別する(&K)"),
                          120, 840, 4335, 255);
  chkTop = addCheckBox(QStringLiteral("先頭から検索する(&T)"), 120, 1200, 1935, 255);
  cmdSearch = addButton(QStringLiteral("検索(&S)"), 4920, 120, 1215, 375);
  cmdCancel = addButton(QStringLiteral("キャンセル"), 4920, 600, 1215, 375);
  lblSearch->setBuddy(txtSearch);
  cmdSearch->setDefault(true);
  setTabOrder({txtSearch, chkKubetu, chkTop, cmdSearch, cmdCancel});
  connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::cmdSearch_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::reject);
}

void frmSearch::Load() {
  txtSearch->setText(selectedTextOfDocument());
  txtSearch->selectAll();
  // Otherwise the first search would start behind the very selection the text was taken from.
  // findNext clears the box, so later clicks go on from there.
  chkTop->setChecked(true);
}

void frmSearch::cmdSearch_Click() {
  // The dialog is modeless, so there may be no active document by now.
  if (document::frmEdit *active = document())
    findNext(*active, QStringLiteral("文書の検索が終わりました。"));
}

}  // namespace koromi::search
