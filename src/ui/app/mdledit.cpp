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
  strOpenPath.clear();
  return document;
}

bool mdlEdit::SaveDocument(document::frmEdit &document) { return files_.SaveDocument(document); }
bool mdlEdit::SaveDocumentAs(document::frmEdit &document) { return files_.SaveDocumentAs(document); }
bool mdlEdit::WriteDocumentFile(document::frmEdit &document, const QString &path) {
  return files_.WriteDocumentFile(document, path);
}

void mdlEdit::ExitApplication() {
  // A folder search ends first; the frame's close then runs this exit.
  if (exiting_ || frame_.isAskingToClose() || findOpen_.holdCloseForSearch()) return;
  const QScopedValueRollback<bool> exiting(exiting_, true);
  const QList<document::frmEdit *> documents = frame_.documents();
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    auto *window = qobject_cast<QMdiSubWindow *>((*it)->parentWidget());
    if (window && !window->close()) return;  // refused: the exit is called off
  }
  frame_.endProgram();
}

}  // namespace koromi::app
