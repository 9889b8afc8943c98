#pragma once
// The dialog service of the running program: Qt's own dialogs, in Japanese.

#include "app/dialogservice.h"

#include <QTemporaryDir>

namespace koromi {

class QtDialogs final : public DialogService {
 public:
  QtDialogs();
  MsgAnswer message(QWidget *owner, const MessagePrompt &prompt) override;
  std::optional<OpenFileAnswer> openFile(QWidget *owner, const FileDialogRequest &request) override;
  std::optional<QString> saveFile(QWidget *owner, const FileDialogRequest &request) override;
  bool printDialog(QWidget *owner, QPrinter &printer) override;
  bool pageSetup(QWidget *owner, QPrinter &printer) override;
  std::optional<FontChoice> font(QWidget *owner, const FontChoice &initial) override;
  std::optional<QColor> color(QWidget *owner, const QColor &initial) override;

 private:
  // Qt's file and colour dialogs keep their folder history, column widths and
  // custom colours in a settings file that every Qt program shares. The
  // program reads and keeps no settings, so they keep them here, for one run.
  QTemporaryDir dialogState_;
};

}  // namespace koromi
