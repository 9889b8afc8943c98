#pragma once
// `mdlEdit`: the command module. It owns the open documents and the command
// classes of each subsystem, and its procedures are the names that the
// menus, the context menu, the toolbar and the shortcuts run: each command
// is one procedure, whatever the route. A command acts on the frame's active
// document window at the moment it runs, except a save started by a closing
// window's save prompt.

#include "ui/document/filecommands.h"
#include "ui/editing/clipboardcommands.h"
#include "ui/editing/conversioncommands.h"
#include "ui/findopen/findopencommand.h"
#include "ui/printing/printcommands.h"
#include "ui/search/searchcommands.h"
#include "ui/view/viewcommands.h"
#include "core/document/documentset.h"
#include "core/printing/pageset.h"

#include <QString>

namespace koromi::document { class frmEdit; }

namespace koromi::app {

class frmMain;

class mdlEdit {
 public:
  explicit mdlEdit(frmMain &frame);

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

  // The program's one exit: closes the document windows from the newest to
  // the oldest, each through its save prompt, and ends the program; the
  // first refusal calls it off. A running job may hold it first (see
  // holdForJobs). A request while an exit is already asking is not taken
  // again.
  void ExitApplication();
  bool isExiting() const { return exiting_; }
  // Whether a running job holds an exit or a close of the frame now. A save
  // holds it until it has ended, the user is told so, and the exit then
  // runs (its prompts ask about what is still modified); no write is cut
  // off half-way. A folder search ends first, and then closes the frame
  // again. An open or a print holds nothing (a print stops as the program
  // ends).
  bool holdForJobs();

  void CutText() { clipboard_.CutText(); }
  void CopyText() { clipboard_.CopyText(); }
  void PasteText() { clipboard_.PasteText(); }

  // One print job of the active document, with the progress dialog: the
  // pages of `pages` (all when empty), numbered as in the whole text.
  void PrintDocument(printing::PageSet pages = {}) { print_.PrintDocument(std::move(pages)); }

  document::DocumentSet &documents() { return documents_; }
  printing::PrintCommands &print() { return print_; }
  search::SearchCommands &search() { return search_; }
  findopen::FindOpenCommand &findOpen() { return findOpen_; }
  editing::ConversionCommands &conversions() { return conversions_; }
  view::ViewCommands &view() { return view_; }

 private:
  frmMain &frame_;
  document::DocumentSet documents_;
  document::FileCommands files_;
  editing::ClipboardCommands clipboard_;
  editing::ConversionCommands conversions_;
  printing::PrintCommands print_;
  search::SearchCommands search_;
  findopen::FindOpenCommand findOpen_;
  view::ViewCommands view_;
  bool exiting_ = false;
  bool exitAfterSaves_ = false;  // an exit waits for the saves to end
};

}  // namespace koromi::app
