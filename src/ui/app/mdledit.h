#pragma once
// `mdlEdit`: the commands that the menus, the context menu, the toolbar and
// the shortcuts run. Each command is one procedure, whatever the route.
// A command acts on the frame's active document window at the moment it
// runs, except a save started by a closing window's save prompt.

#include "core/printing/pageset.h"

#include <QString>

namespace koromi::document { class frmEdit; }

namespace koromi::app {

class DialogService;
class frmMain;

class mdlEdit {
 public:
  mdlEdit(frmMain &frame, DialogService &dialogs);

  // The full path the next new document window loads; empty outside a
  // hand-off, so New always gives an untitled window.
  QString strOpenPath;

  // A new document window, loaded from strOpenPath when it is set. When the
  // file cannot be read the user is told why and no window is created.
  document::frmEdit *NewDocument();
  void OpenDocument();
  // Opens one file in a new document window, as Open does once its dialog
  // has named it; failures are told as Open tells them.
  document::frmEdit *OpenFile(const QString &path);
  // Each returns whether the document was written.
  bool SaveDocument(document::frmEdit &document);
  bool SaveDocumentAs(document::frmEdit &document);
  bool WriteDocumentFile(document::frmEdit &document, const QString &path);

  // Closes the document windows from the newest to the oldest, each through
  // its save prompt, and ends the program; the first refusal calls it off.
  void ExitApplication();

  void CutText();
  void CopyText();
  void PasteText();

  // One print job of the active document, with the progress dialog: the
  // pages fromPage to toPage (0: to the end), numbered as in the whole text.
  void PrintDocument(printing::PageSet pages = {});

 private:
  void tellFileError(const QString &what, const QString &path, const QString &reason);

  frmMain &frame_;
  DialogService &dialogs_;
};

}  // namespace koromi::app
