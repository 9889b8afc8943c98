#include "ui/app/mdledit.h"

#include "ui/app/appconstants.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"
#include "ui/findopen/displayname.h"
#include "core/document/textfile.h"

#include <QMdiSubWindow>

#include <optional>

namespace koromi::app {

mdlEdit::mdlEdit(frmMain &frame, DialogService &dialogs) : frame_(frame), dialogs_(dialogs) {}

document::frmEdit *mdlEdit::NewDocument() {
  std::optional<document::ReadResult> read;
  if (!strOpenPath.isEmpty()) {
    read = document::ReadDocumentFile(strOpenPath);
    if (!read->ok) {
      tellFileError(QStringLiteral("ファイルを開けませんでした。"), strOpenPath, read->error.reason);
      return nullptr;
    }
  }
  auto *document = new document::frmEdit(frame_);
  document->Load(strOpenPath, read ? &read->document : nullptr);
  read.reset();
  frame_.addDocument(document);
  return document;
}

void mdlEdit::ExitApplication() {
  const QList<document::frmEdit *> documents = frame_.documents();
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    auto *window = qobject_cast<QMdiSubWindow *>((*it)->parentWidget());
    if (window && !window->close()) return;  // refused: the exit is called off
  }
  frame_.endProgram();
}

void mdlEdit::tellFileError(const QString &what, const QString &path, const QString &reason) {
  MessagePrompt prompt;
  prompt.text = what + QStringLiteral("\n\n") + findopen::displayPath(path) + QStringLiteral("\n\n") + reason;
  prompt.title = APP_TITLE;
  prompt.icon = MsgIcon::Warning;
  dialogs_.message(&frame_, prompt);
}

}  // namespace koromi::app
