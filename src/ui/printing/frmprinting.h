#pragma once
// `frmPrinting`: the progress dialog of one print job. It is modeless and
// owned by the frame, so the frame stays usable while the job runs; it
// exists exactly as long as its job does.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace koromi::app { class frmMain; }

namespace koromi::printing {


class frmPrinting : public QDialog {
  Q_OBJECT
 public:
  explicit frmPrinting(app::frmMain &frame);

  // The dialog of the job that is running, if any.
  static frmPrinting *running(app::frmMain &frame);

  // The progress box: 0 to 25 blocks, painted at once.
  void showProgress(int blocks);

  QLabel *Label1;
  QLineEdit *txtProgress;
  QPushButton *cmdCancel;

 signals:
  // Cancel, Esc or the close box: the job stops before its next page.
  void cancelRequested();

 protected:
  void closeEvent(QCloseEvent *event) override;

 public slots:
  void reject() override;
};

}  // namespace koromi::printing
