#pragma once
// The dialogs of a benchmark that shows none but message boxes: each message
// is counted and answered OK at once, every other dialog is cancelled.
#include "ui/app/dialogservice.h"

#include <QColor>

namespace koromi::bench {

class CountingDialogs final : public app::DialogService {
 public:
  int messages = 0;
  app::MsgAnswer message(QWidget *, const app::MessagePrompt &) override {
    ++messages;
    return app::MsgAnswer::OK;
  }
  std::optional<app::OpenFileAnswer> openFile(QWidget *, const app::FileDialogRequest &) override { return {}; }
  std::optional<QString> saveFile(QWidget *, const app::FileDialogRequest &) override { return {}; }
  bool printDialog(QWidget *, QPrinter &) override { return false; }
  bool pageSetup(QWidget *, QPrinter &) override { return false; }
  std::optional<app::FontChoice> font(QWidget *, const app::FontChoice &) override { return {}; }
  std::optional<QColor> color(QWidget *, const QColor &) override { return {}; }
};

}  // namespace koromi::bench
