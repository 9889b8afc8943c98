/*
 * Shows a job's percentage and passes a cancel on to it. The job's signals drive the dialog:
 * progressed moves the bar, and destroyed deletes the dialog.
 */
#include "ui/document/fileprogressdialog.h"

#include "ui/app/appconstants.h"
#include "ui/document/filejob.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace koromi::document {

FileProgressDialog::FileProgressDialog(FileJob &job, const QString &text, QWidget *owner)
    : QDialog(owner), job_(&job), label_(new QLabel(text, this)), bar_(new QProgressBar(this)) {
  setWindowTitle(app::APP_TITLE);
  setWindowModality(Qt::WindowModal);
  label_->setTextFormat(Qt::PlainText);
  bar_->setRange(0, 100);
  auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, &FileProgressDialog::reject);
  connect(&job, &FileJob::progressed, bar_, &QProgressBar::setValue);
  connect(&job, &QObject::destroyed, this, &QObject::deleteLater);
  // The dialog is the timer's context, so once a quick job has taken the dialog with it, nothing
  // pops up.
  QTimer::singleShot(kShowAfterMs, this, [this] {
    if (job_ && !job_->isCancelled()) show();
  });
}

void FileProgressDialog::reject() {
  if (job_) job_->cancel();
  // Hidden at once, though the worker may run on to its next safe point.
  hide();
}

}  // namespace koromi::document
