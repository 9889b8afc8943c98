#pragma once
// New, Open, Save and Save As, and the writing of a document's file. Each
// command is one procedure, whatever route starts it; `mdlEdit` passes its
// own procedures of the same names on to these.

#include "core/document/textfile.h"

#include <QPointer>
#include <QString>

#include <vector>

namespace koromi::app { class frmMain; }

namespace koromi::document {

class DocumentSet;
class FileJob;
class frmEdit;

class FileCommands {
 public:
  FileCommands(app::frmMain &frame, DocumentSet &documents) : frame_(frame), documents_(documents) {}
  ~FileCommands();  // stops the opens still running

  // A new document window, loaded from path unless it is empty, its text
  // box locked when `locked`. When the file cannot be read the user is told
  // why and no window is created. A long file is read by a job: the window
  // comes when it is done, and none is returned.
  frmEdit *NewDocument(const QString &path, bool locked = false);
  void OpenDocument();
  // Each returns whether the document was written.
  bool SaveDocument(frmEdit &document);
  bool SaveDocumentAs(frmEdit &document);
  // A long text is written by a job: false until it has ended (the window
  // then shows whether it was saved).
  bool WriteDocumentFile(frmEdit &document, const QString &path);

 private:
  void startOpenJob(const QString &path, bool locked);
  frmEdit *showDocument(const QString &path, ReadResult read, bool locked);
  void startSaveJob(frmEdit &document, const QString &path);
  void tellSaveFailure(const FileError &error);
  // `advice` follows the system's reason, when there is any.
  void tellFileError(const QString &what, const FileError &error, const QString &advice = {});

  app::frmMain &frame_;
  DocumentSet &documents_;
  std::vector<QPointer<FileJob>> openJobs_;
};

}  // namespace koromi::document
