/*
 * Carries out the open and save commands of the frame. An open ends in showDocument and a save
 * goes through WriteDocumentFile; each does its file work on the spot below kFileJobSize and hands
 * it to a worker from that length on. A job is listed in the document set while it runs, and its
 * result comes back in a callback on the starting thread. By then a window or the frame may be
 * gone, so the callbacks hold them through QPointer and look before using them.
 */
#include "ui/document/filecommands.h"

#include "ui/app/appconstants.h"
#include "ui/app/commondialog.h"
#include "ui/app/dialogservice.h"
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/filejob.h"
#include "ui/document/fileprogressdialog.h"
#include "ui/document/frmedit.h"
#include "ui/document/savejob.h"
#include "ui/document/saveprompts.h"
#include "ui/document/textbox.h"
#include "ui/findopen/displayname.h"
#include "core/document/documentset.h"

#include <QFileInfo>

#include <cerrno>
#include <memory>

namespace koromi::document {
namespace {

const QString FILE_TYPES = QStringLiteral(
    "ﾃｷｽﾄﾌｧｲﾙ(*.txt,*.ini)|*.txt;*.ini|HTMLﾌｧｲﾙ(*.htm)|*.htm|すべてのﾌｧｲﾙ(*.*)|*.*");

// Failures of the place rather than of the document: another place takes it.
bool placeRefusesWrite(int code) {
  // ENOSPC, for one, gives true and the failure message then suggests Save As; EIO falls to the
  // default and the message shows the system's reason alone.
  switch (code) {
    case EACCES: case EPERM: case EROFS: case ENOSPC: case EDQUOT: case EFBIG: case ETXTBSY:
      return true;
    default:
      return false;
  }
}

}  // namespace

FileCommands::~FileCommands() {
  // Cancelling only raises a flag and does not wait, so a worker may still be reading after this
  // returns.
  for (const QPointer<FileJob> &job : openJobs_)
    if (job) job->cancel();
}

frmEdit *FileCommands::NewDocument(const QString &path, bool locked) {
  // QFileInfo gives size 0 for a file that does not exist, so a missing path takes the direct
  // route below and its error is told before this returns.
  if (!path.isEmpty() && QFileInfo(path).size() >= kFileJobSize) {
    startOpenJob(path, locked);
    return nullptr;
  }
  return showDocument(path, path.isEmpty() ? ReadResult{} : ReadDocumentFile(path), locked);
}

// The file is read and decoded on a worker; the window comes once it is
// read, none when the open was cancelled.
void FileCommands::startOpenJob(const QString &path, bool locked) {
  // Shared because the worker fills it and the end callback empties it. The callback is queued
  // only after the work has returned, so the two never touch it at once.
  auto read = std::make_shared<ReadResult>();
  const QPointer<app::frmMain> frame(&frame_);
  const int listed = documents_.jobStarted(DocumentSet::JobKind::Open, QStringLiteral("読み込み"));
  FileJob *job = FileJob::start(
      [path, read](FileProgress &progress) { *read = ReadDocumentFile(path, &progress); },
      [this, frame, path, locked, read, listed] {
        // Must come before any member is used: with the frame gone, nothing here may be reached
        // through `this`.
        if (!frame) return;
        documents_.jobEnded(listed);
        // Drops the entries of jobs already destroyed. The job whose callback this is still
        // exists, so its own entry stays until a later open ends.
        std::erase_if(openJobs_, [](const QPointer<FileJob> &job) { return !job; });
        // Only a read that stopped with ECANCELED is dropped silently. One that completed in spite
        // of a late cancel has `ok` set and still opens its window.
        if (!read->ok && read->error.code == ECANCELED) return;
        showDocument(path, std::move(*read), locked);
      });
  openJobs_.push_back(job);
  // No pointer is kept: the dialog deletes itself when the job is destroyed.
  new FileProgressDialog(*job, findopen::displayPath(path) + QStringLiteral(" を開いています…"),
                         &frame_);
}

frmEdit *FileCommands::showDocument(const QString &path, ReadResult read, bool locked) {
  auto *document = new frmEdit(frame_, documents_);
  SavePrompts prompts(frame_.dialogs(), &frame_);
  const Document::LoadResult loaded = document->Load(path, std::move(read), prompts);
  // The frame has not been given the window yet, so a failed load can delete it directly.
  if (!loaded.ok) {
    delete document;
    tellFileError(QStringLiteral("ファイルを開けませんでした。"), loaded.error);
    return nullptr;
  }
  frame_.addDocument(document);
  if (locked) document->txtEdit->setLocked(true);
  for (const FileError &error : loaded.copiesNotRemoved)
    tellFileError(QStringLiteral("控えを削除できませんでした。"), error);
  for (const InterruptedSave &copy : loaded.copiesToOpen) frame_.edit().OpenFile(copy.copyPath);
  return document;
}

void FileCommands::OpenDocument() {
  app::CommonDialog &dialog = frame_.CommonDialog1;
  dialog.CancelError = true;
  // Flags goes in without ReadOnly, so finding that bit set after ShowOpen means it was chosen in
  // the dialog.
  dialog.Flags = app::cdl::FileMustExist;
  dialog.Filter = FILE_TYPES;
  dialog.DialogTitle = QStringLiteral("テキストファイルを開く");
  dialog.FileName.clear();
  if (!dialog.ShowOpen()) return;
  app::mdlEdit &edit = frame_.edit();
  edit.strOpenPath = dialog.FileName;
  NewDocument(edit.strOpenPath, dialog.Flags & app::cdl::ReadOnly);
  // The path stands here only for the length of the call. A long file's job captured its own copy,
  // so clearing it does not disturb the read.
  edit.strOpenPath.clear();
}

bool FileCommands::SaveDocument(frmEdit &document) {
  // The caption doubles as the file's path; the untitled caption means there is none yet, and one
  // has to be asked for.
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
// once the file holds the text. A long text is written by a job, and the
// window's text is locked until it ends.
bool FileCommands::WriteDocumentFile(frmEdit &document, const QString &path) {
  // A second save of the same document is turned away while the first is running.
  if (document.isSaving()) return false;
  if (document.document().buffer().size() >= kFileJobSize) {
    startSaveJob(document, path);
    // False means not written yet, rather than failed: the end is handled in startSaveJob's
    // callback.
    return false;
  }
  SavePrompts prompts(frame_.dialogs(), &frame_);
  const Document::SaveResult saved = document.document().save(path, prompts);
  document.showDocumentState();
  // Only Failed brings up a message; any other outcome short of Saved just returns false.
  if (saved.outcome == Document::SaveOutcome::Failed) tellSaveFailure(saved.error);
  return saved.outcome == Document::SaveOutcome::Saved;
}

// The job stays listed until the user has been told how it ended, so that
// an exit waiting for it goes on only then.
void FileCommands::startSaveJob(frmEdit &document, const QString &path) {
  // Locked before the work is made from the text, and unlocked only in the callback, so the user's
  // typing cannot slip in between.
  document.lockForSave(true);
  const int listed =
      documents_.jobStarted(DocumentSet::JobKind::Save, QStringLiteral("保存"), &document.document());
  const QPointer<frmEdit> window(&document);
  // The qualified name reaches the free function, which the member of the same name would
  // otherwise hide. The parameter `document` does not interfere, since a name before :: is looked
  // up among namespaces and types only.
  document::startSaveJob(frame_, document.document().saveWork(path),
                         [this, window, path, listed](const SaveJobEnd &end) {
                           if (window) {
                             window->lockForSave(false);
                             // Recorded before showDocumentState, so that the window shows the
                             // state after the save; the failure message comes last, over an
                             // up-to-date window.
                             if (end.outcome == SaveJobEnd::Outcome::Saved)
                               window->document().saved(path, end.written.stamp);
                             window->showDocumentState();
                             if (end.outcome == SaveJobEnd::Outcome::Failed)
                               tellSaveFailure(end.written.error);
                           }
                           // Outside the window check, so the job leaves the list even when its
                           // window was closed meanwhile.
                           documents_.jobEnded(listed);
                         });
}

void FileCommands::tellSaveFailure(const FileError &error) {
  tellFileError(QStringLiteral("ファイルを保存できませんでした。"), error,
                placeRefusesWrite(error.code)
                    ? QStringLiteral("「名前を付けて保存」で、別の場所に保存できます。")
                    : QString());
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
