#include "ui/search/searchdialog.h"

#include "ui/app/appconstants.h"
#include "ui/app/dialogplacement.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/twips.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace koromi::search {
namespace {

// The dialogs were drawn for a 9 pt proportional Japanese face; the first
// one installed of the usual ones, else the toolkit's own.
QFont dialogFont() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    for (const char *name : {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPA Pゴシック",
                             "Noto Sans CJK JP", "Source Han Sans JP", "VL PGothic",
                             "TakaoPGothic", "IPAGothic"})
      if (installed.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  QFont font(family);
  font.setPointSize(9);
  return font;
}

}  // namespace

SearchDialog::SearchDialog(app::frmMain &frame, const QString &caption, int widthTwips,
                           int heightTwips)
    : QDialog(&frame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      frame_(frame) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(caption);
  setFont(dialogFont());
  setFixedSize(app::twipsSize(widthTwips, heightTwips, this));
  app::placeClearOfTextWhenShown(*this, frame);
}

// Cancel, Esc and the close box all end here.
void SearchDialog::done(int result) {
  closed_ = true;
  QDialog::done(result);
}

namespace {

// A label shows its access key underlined, once its buddy is set; until
// then its size hint counts the "&" too.
int neededWidth(const QWidget *control) {
  const auto *label = qobject_cast<const QLabel *>(control);
  if (!label) return control->minimumSizeHint().width();
  const QMargins margins = label->contentsMargins();
  const QString shown = QString(label->text()).remove(u'&');
  const int text = std::max(label->fontMetrics().horizontalAdvance(shown),
                            label->fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, shown).width());
  return text + margins.left() + margins.right() + 2 * label->margin();
}

// The drawn place of a caption, grown where this font needs more room than
// the drawing gave it, so that no caption is cut off: wider (to the left for
// a right-aligned one) and at least one line high about the same middle.
void placeWhole(QWidget *control, QRect drawn, Qt::Alignment alignment = Qt::AlignLeft) {
  control->ensurePolished();  // measured in the font it is shown in
  const int width = std::max(drawn.width(), neededWidth(control));
  if (alignment & Qt::AlignRight) drawn.setLeft(drawn.right() + 1 - width);
  else drawn.setWidth(width);
  const int height = std::max(drawn.height(), control->fontMetrics().height());
  drawn.setTop(drawn.top() - (height - drawn.height()) / 2);
  drawn.setHeight(height);
  control->setGeometry(drawn);
}

}  // namespace

QLabel *SearchDialog::addLabel(const QString &caption, int left, int top, int width, int height,
                               Qt::Alignment alignment) {
  auto *label = new QLabel(caption, this);
  label->setAlignment(alignment | Qt::AlignVCenter);
  placeWhole(label, QRect(app::twips(left, this), app::twips(top, this), app::twips(width, this), app::twips(height, this)),
             alignment);
  return label;
}

QLineEdit *SearchDialog::addTextBox(int left, int top, int width, int height) {
  auto *box = new QLineEdit(this);
  // A long selection taken over as search text must not be cut short.
  box->setMaxLength(std::numeric_limits<int>::max());
  box->setGeometry(app::twips(left, this), app::twips(top, this), app::twips(width, this), app::twips(height, this));
  return box;
}

QCheckBox *SearchDialog::addCheckBox(const QString &caption, int left, int top, int width,
                                     int height) {
  auto *box = new QCheckBox(caption, this);
  placeWhole(box, QRect(app::twips(left, this), app::twips(top, this), app::twips(width, this), app::twips(height, this)));
  return box;
}

QPushButton *SearchDialog::addButton(const QString &caption, int left, int top, int width,
                                     int height) {
  auto *button = new QPushButton(caption, this);
  placeWhole(button, QRect(app::twips(left, this), app::twips(top, this), app::twips(width, this), app::twips(height, this)));
  return button;
}

void SearchDialog::setTabOrder(const QList<QWidget *> &order) {
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

QString SearchDialog::selectedTextOfDocument() const {
  const document::frmEdit *active = document();
  return active ? active->txtEdit->SelText() : QString();
}

CompareMode SearchDialog::mode() const {
  return chkKubetu->isChecked() ? BinaryCompare : TextCompare;
}

document::frmEdit *SearchDialog::document() const { return frame_.activeDocument(); }

void SearchDialog::findNext(document::frmEdit &document, const QString &endMessage) {
  document::TextBox &box = *document.txtEdit;
  const QString search = txtSearch->text();
  const Match found = FindNext(box.textView(), box.SelStart(), box.SelLength(), search,
                               chkTop->isChecked(), mode());
  if (!found.found()) {
    tellEnd(endMessage);
  } else {
    selectMatch(box, found);
  }
  chkTop->setChecked(false);
  focusDocument();
}

// The match may be longer or shorter than the search text (ｶﾞｽ for ガス).
void SearchDialog::selectMatch(document::TextBox &box, const Match &match) {
  box.setSelStart(match.position - 1);
  box.setSelLength(match.length);
}

void SearchDialog::tellEnd(const QString &message) {
  frame_.dialogs().message(this, app::MessagePrompt{message, app::APP_TITLE, app::MsgIcon::Information,
                                               app::MsgButtons::OK, app::MsgAnswer::OK});
}

void SearchDialog::focusDocument() {
  document::frmEdit *active = document();
  if (!active) return;
  frame_.activateWindow();
  active->txtEdit->SetFocus();
  app::moveClearOfText(*this, frame_);  // the match may have moved under the dialog
}

}  // namespace koromi::search
