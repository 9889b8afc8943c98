/*
 * Builds a small modeless window with a label, a read-only box that shows progress as a row of
 * blocks, and a cancel button, laid out in twips scaled for the dialog. The button, Esc and the
 * close box meet in one signal, cancelRequested: the button is wired to it, reject() clicks the
 * button and closeEvent() emits it. Nothing here stops the job or deletes the dialog; that is left
 * to the code that started the job.
 */
#include "ui/printing/frmprinting.h"

#include "ui/app/frmmain.h"
#include "ui/app/twips.h"
#include "ui/printing/progressaccessible.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace koromi::printing {
namespace {

const QColor kProgressColour(0, 0, 128);

}  // namespace

frmPrinting::frmPrinting(app::frmMain &frame)
    : QDialog(&frame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("現在、ドキュメントを印刷しています..."), this)),
      txtProgress(new QLineEdit(this)),
      cmdCancel(new QPushButton(QStringLiteral("キャンセル"), this)) {
  setObjectName(QStringLiteral("frmPrinting"));
  setWindowTitle(QStringLiteral("印刷中"));
  setModal(false);
  setFixedSize(app::twipsSize(4830, 1695, this));

  Label1->move(app::twips(120, this), app::twips(240, this));
  Label1->adjustSize();

  txtProgress->setObjectName(QStringLiteral("txtProgress"));
  txtProgress->setAccessibleName(QStringLiteral("印刷の進行状況"));
  showAsProgressBar(txtProgress, 25);
  txtProgress->setReadOnly(true);
  txtProgress->setFocusPolicy(Qt::NoFocus);
  txtProgress->setGeometry(QRect(QPoint(app::twips(120, this), app::twips(600, this)),
                                 app::twipsSize(4590, 270, this)));
  QPalette palette = txtProgress->palette();
  palette.setColor(QPalette::Text, kProgressColour);  // every colour group
  txtProgress->setPalette(palette);

  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(QRect(QPoint(app::twips(1680, this), app::twips(1200, this)),
                               app::twipsSize(1455, 375, this)));
  cmdCancel->setDefault(true);
  connect(cmdCancel, &QPushButton::clicked, this, &frmPrinting::cancelRequested);
}

// An empty name matches any child, so the type alone decides. A hidden dialog is still found until
// it is deleted or loses the frame as its parent.
frmPrinting *frmPrinting::running(app::frmMain &frame) {
  return frame.findChild<frmPrinting *>(QString(), Qt::FindDirectChildrenOnly);
}

void frmPrinting::showProgress(int blocks) {
  txtProgress->setText(QString(blocks, u'■'));
  repaint();
}

// Esc presses Cancel; the dialog goes when the job has stopped.
void frmPrinting::reject() { cmdCancel->click(); }

// The close box cancels too; the dialog only hides, its job ends it.
void frmPrinting::closeEvent(QCloseEvent *event) {
  // The handler may end the job within this signal, so it has to delete the dialog with
  // deleteLater: the event is accepted afterwards.
  emit cancelRequested();
  event->accept();
}

}  // namespace koromi::printing
