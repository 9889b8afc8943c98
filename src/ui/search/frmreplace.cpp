#include "ui/search/frmreplace.h"

#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "core/search/replace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace koromi::search {
namespace {

const QString END_MESSAGE = QStringLiteral("文書の検索と置換が終わりました。");

}  // namespace

frmReplace::frmReplace(app::frmMain &frame)
    : SearchDialog(frame, QStringLiteral("文字列の置換"), 5445, 2295) {
  setObjectName(QStringLiteral("frmReplace"));
  lblSearch = addLabel(QStringLiteral("検索文字列(&F)："), 120, 165, 1215, 180, Qt::AlignRight);
  txtSearch = addTextBox(1440, 120, 3855, 270);
  lblReplace = addLabel(QStringLiteral("置換文字列(&I)："), 180, 525, 1155, 180, Qt::AlignRight);
  txtReplace = addTextBox(1440, 480, 3855, 270);
  chkKubetu = addCheckBox(QStringLiteral("大/小文字、全角/半角、カナ/ひらがなを区別する(&K)"),
                          240, 960, 4335, 255);
  chkTop = addCheckBox(QStringLiteral("先頭から検索する(&T)"), 240, 1320, 1935, 255);
  cmdNext = addButton(QStringLiteral("次を検索(&N)"), 120, 1800, 1215, 375);
  cmdReplace = addButton(QStringLiteral("置換(&R)"), 1440, 1800, 1215, 375);
  cmdReplaceAll = addButton(QStringLiteral("全て置換(&A)"), 2760, 1800, 1215, 375);
  cmdCancel = addButton(QStringLiteral("キャンセル"), 4080, 1800, 1215, 375);
  lblSearch->setBuddy(txtSearch);
  lblReplace->setBuddy(txtReplace);
  cmdReplace->setDefault(true);
  setTabOrder({txtSearch, txtReplace, chkKubetu, chkTop, cmdNext, cmdReplace, cmdReplaceAll,
               cmdCancel});
  connect(cmdNext, &QPushButton::clicked, this, &frmReplace::cmdNext_Click);
  connect(cmdReplace, &QPushButton::clicked, this, &frmReplace::cmdReplace_Click);
  connect(cmdReplaceAll, &QPushButton::clicked, this, &frmReplace::cmdReplaceAll_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmReplace::reject);
}

void frmReplace::Load() {
  txtSearch->setText(selectedTextOfDocument());
  txtSearch->selectAll();
}

void frmReplace::cmdNext_Click() {
  if (document::frmEdit *active = document()) findNext(*active, END_MESSAGE);
}

// The selection is replaced when it is an occurrence; the next occurrence is
// then looked for from the selection start, or from the top once.
void frmReplace::cmdReplace_Click() {
  document::frmEdit *active = document();
  if (!active || !active->mayChange()) return;
  document::TextBox &box = *active->txtEdit;
  const QString search = txtSearch->text();
  const CompareMode compare = mode();
  // An empty search text has no occurrences, so it never replaces anything.
  // The units around the selection count too: the ｶ of ｶﾞ is no カ.
  if (IsOccurrence(box.textView(), box.SelStart(), box.SelLength(), search, compare))
    box.setSelText(txtReplace->text());
  const qsizetype start = chkTop->isChecked() ? 1 : box.SelStart() + 1;
  const Match found = FindInText(box.textView(), search, start, compare);
  if (!found.found()) {
    tellEnd(END_MESSAGE);
    blnReplaceDone = true;
  } else {
    selectMatch(box, found);
    blnReplaceDone = false;
  }
  chkTop->setChecked(false);
  focusDocument();
}

// What repeating the Replace button until it finds nothing gives, computed in
// one pass and applied as one edit of the replaced runs, so it is one undo
// step that keeps only those runs and stays fast on a large text with many
// occurrences.
void frmReplace::cmdReplaceAll_Click() {
  document::frmEdit *active = document();
  if (!active || !active->mayChange()) return;
  document::TextBox &box = *active->txtEdit;
  blnReplaceDone = false;
  ReplaceAllResult result =
      ReplaceAll(box.textView(), box.SelStart(), box.SelLength(), txtSearch->text(),
                 txtReplace->text(), chkTop->isChecked(), mode());
  if (result.changed()) {
    box.replaceRuns(std::move(result.runs), std::move(result.inserted));
    box.setSelStart(result.selection.start);
    box.setSelLength(result.selection.length);
  }
  tellEnd(END_MESSAGE);
  blnReplaceDone = true;
  chkTop->setChecked(false);
  focusDocument();
}

}  // namespace koromi::search
