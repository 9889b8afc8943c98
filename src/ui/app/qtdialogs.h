/*
 * Each call builds a new dialog over the owner, blocks until the user closes it and returns the
 * answer. A cancelled choice comes back as an empty optional or false; print settings go into the
 * caller's QPrinter.
 */
#pragma once
// The dialog service of the running program: Qt's own dialogs, in Japanese.

#include "ui/app/dialogservice.h"

namespace koromi::app {

class QtDialogs final : public DialogService {
 public:
  MsgAnswer message(QWidget *owner, const MessagePrompt &prompt) override;
  std::optional<OpenFileAnswer> openFile(QWidget *owner, const FileDialogRequest &request) override;
  std::optional<QString> saveFile(QWidget *owner, const FileDialogRequest &request) override;
  bool printDialog(QWidget *owner, QPrinter &printer) override;
  bool pageSetup(QWidget *owner, QPrinter &printer) override;
  std::optional<FontChoice> font(QWidget *owner, const FontChoice &initial) override;
  std::optional<QColor> color(QWidget *owner, const QColor &initial) override;
};

}  // namespace koromi::app
