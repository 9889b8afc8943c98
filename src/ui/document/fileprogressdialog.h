#pragma once
// The progress of a long open or save, modal to the frame while it shows.
// It shows only once the job has run for half a second, and its Cancel
// stops the job. It never runs an event loop of its own.

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace koromi::document {

class FileJob;

class FileProgressDialog : public QDialog {
  Q_OBJECT
 public:
  // `text` tells what is being done to which file; the dialog goes with the
  // job.
  FileProgressDialog(FileJob &job, const QString &text, QWidget *owner);

  static constexpr int kShowAfterMs = 500;

 protected:
  void reject() override;  // Esc and the close box cancel as the button does

 private:
  QPointer<FileJob> job_;
  QLabel *label_;
  QProgressBar *bar_;
};

}  // namespace koromi::document
