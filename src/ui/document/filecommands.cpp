#include "ui/document/filecommands.h"

#include "ui/app/appconstants.h"
#include "ui/app/commondialog.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/frmedit.h"
#include "ui/document/saveprompts.h"
#include "ui/document/textbox.h"
#include "ui/findopen/displayname.h"

#include <cerrno>

namespace koromi::document {
namespace {

const QString FILE_TYPES = QStringLiteral(
    "ﾃｷｽﾄﾌｧｲﾙ(*.txt,*.ini)|*.txt;*.ini|HTMLﾌｧｲﾙ(*.htm)|*.htm|すべてのﾌｧｲﾙ(*.*)|*.*");

// Failures of the place rather than of the document: another place takes it.
bool placeRefusesWrite(int code) {
  switch (code) {
    case EACCES: case EPERM: case EROFS: case ENOSPC: case EDQUOT: case EFBIG: case ETXTBSY:
      return true;
    default:
      return false;
  }
}

}  // namespace

frmEdit *FileCommands::NewDocument(const QString &path) {
  auto *document = new frmEdit(frame_, documents_);
  SavePrompts prompts(frame_.dialogs(), &frame_);
  const Document::LoadResult loaded = document->Load(path, prompts);
  if (!loaded.ok) {
    delete document;
    tellFileError(QStringLiteral("ファイルを開けませんでした。"), loaded.error);
    return nullptr;
  }
  frame_.addDocument(document);
  for (const InterruptedSave &copy : loaded.copiesToOpen) frame_.edit().OpenFile(copy.copyPath);
  return document;
}

void FileCommands::OpenDocument() {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = app::cdl::FileMustExist;
  dialog.Filter = FILE_TYPES;
  dialog.DialogTitle = QStringLiteral("テキストファイルを開く");
  dialog.FileName.clear();
  if (!dialog.ShowOpen()) return;
  frmEdit *document = frame_.edit().OpenFile(dialog.FileName);
  if (document && (dialog.Flags & app::cdl::ReadOnly)) document->txtEdit->setLocked(true);
}

bool FileCommands::SaveDocument(frmEdit &document) {
  if (document.Caption() == app::UNTITLED_CAPTION) return SaveDocumentAs(document);
  return WriteDocumentFile(document, document.Caption());
}

bool FileCommands::SaveDocumentAs(frmEdit &document) {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  dialog.Flags = app::cdl::OverwritePrompt | app::cdl::HideReadOnly | app::cdl::PathMustExist;
  dialog.Filter = FILE_TYPES;
  dialog.DialogTitle = QStringLiteral("テキストファイルの保存");
  if (document.Caption() != app::UNTITLED_CAPTION) dialog.FileName = document.Caption();
  if (!dialog.ShowSave()) return false;
  return WriteDocumentFile(document, dialog.FileName);  // taken as chosen: no extension is added
}

// The questions come right before the write; the caption takes the path
// once the file holds the text.
bool FileCommands::WriteDocumentFile(frmEdit &document, const QString &path) {
  SavePrompts prompts(frame_.dialogs(), &frame_);
  const Document::SaveResult saved = document.document().save(path, prompts);
  document.showDocumentState();
  if (saved.outcome == Document::SaveOutcome::Failed)
    tellFileError(QStringLiteral("ファイルを保存できませんでした。"), saved.error,
                  placeRefusesWrite(saved.error.code)
                      ? QStringLiteral("「名前を付けて保存」で、別の場所に保存できます。")
                      : QString());
  return saved.outcome == Document::SaveOutcome::Saved;
}

void FileCommands::tellFileError(const QString &what, const FileError &error, const QString &advice) {
  app::MessagePrompt prompt;
  prompt.text = what + QStringLiteral("\n\n") + findopen::displayPath(error.path) + QStringLiteral("\n\n") +
                error.reason;
  if (!advice.isEmpty()) prompt.text += QStringLiteral("\n\n") + advice;
  prompt.title = app::APP_TITLE;
  prompt.icon = app::MsgIcon::Warning;
  frame_.dialogs().message(&frame_, prompt);
}

}  // namespace koromi::document
