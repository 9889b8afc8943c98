/*
 * Carries out the program's commands by passing them to the subsystem classes, and runs the exit.
 * An exit closes the windows one by one, and running jobs can postpone it: for saves,
 * holdForJobs() arranges that ExitApplication() runs again once they end. Two flags keep a second
 * request from starting while one is asking or waiting.
 */
#include "ui/app/mdledit.h"

#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"

#include <QMdiSubWindow>
#include <QScopedValueRollback>

namespace koromi::app {

mdlEdit::mdlEdit(frmMain &frame)
    : frame_(frame),
      files_(frame, documents_),
      clipboard_(frame),
      print_(frame, documents_),
      search_(frame),
      findOpen_(frame),
      view_(frame) {}

document::frmEdit *mdlEdit::NewDocument() { return files_.NewDocument(strOpenPath); }

void mdlEdit::OpenDocument() { files_.OpenDocument(); }

document::frmEdit *mdlEdit::OpenFile(const QString &path) {
  strOpenPath = path;
  document::frmEdit *document = NewDocument();
  // The path is set for this one call; left in place, the next New would load the file again.
  strOpenPath.clear();
  return document;
}

bool mdlEdit::SaveDocument(document::frmEdit &document) { return files_.SaveDocument(document); }
bool mdlEdit::SaveDocumentAs(document::frmEdit &document) { return files_.SaveDocumentAs(document); }
bool mdlEdit::WriteDocumentFile(document::frmEdit &document, const QString &path) {
  return files_.WriteDocumentFile(document, path);
}

void mdlEdit::ExitApplication() {
  if (exiting_ || frame_.isAskingToClose() || holdForJobs()) return;
  const QScopedValueRollback<bool> exiting(exiting_, true);
  const QList<document::frmEdit *> documents = frame_.documents();
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    auto *window = qobject_cast<QMdiSubWindow *>((*it)->parentWidget());
    if (window && !window->close()) {
      // Refused: the exit is called off, unless the prompt's Yes started a
      // save that it now waits for.
      holdForJobs();
      return;
    }
  }
  frame_.endProgram();
}

bool mdlEdit::holdForJobs() {
  using Kind = document::DocumentSet::JobKind;
  if (documents_.runs(Kind::FolderSearch) && findOpen_.holdCloseForSearch()) return true;
  if (!documents_.runs(Kind::Save)) return false;
  frame_.setPanel1(QStringLiteral("保存が終わるのを待っています。終わると終了します。"));
  // One wait is enough: a second would run the exit twice.
  if (exitAfterSaves_) return true;
  exitAfterSaves_ = true;
  documents_.whenEnded(Kind::Save, nullptr, [this] {
    // Queued, so the exit runs from the event loop and not inside the job's own ending. The flag
    // is cleared first, since a prompt may start another save that needs a new wait.
    QMetaObject::invokeMethod(&frame_, [this] {
      exitAfterSaves_ = false;
      frame_.showActiveCaption();
      ExitApplication();
    }, Qt::QueuedConnection);
  });
  return true;
}

}  // namespace koromi::app
