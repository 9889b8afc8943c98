#pragma once
// Cut, Copy and Paste between the active document and the system clipboard,
// in the text forms of editing/mimetext.h.

namespace koromi::app { class frmMain; }

namespace koromi::editing {

class ClipboardCommands {
 public:
  explicit ClipboardCommands(app::frmMain &frame) : frame_(frame) {}

  void CutText();
  void CopyText();
  void PasteText();

 private:
  app::frmMain &frame_;
};

}  // namespace koromi::editing
