#pragma once
// The questions of reading and writing a document, asked through the
// dialog service as message boxes owned by the frame.

#include "core/document/documentquestions.h"

class QWidget;

namespace koromi::app { class DialogService; }

namespace koromi::document {

class SavePrompts : public DocumentQuestions {
 public:
  SavePrompts(app::DialogService &dialogs, QWidget *owner) : dialogs_(dialogs), owner_(owner) {}

  bool overwriteChangedFile(const QString &path) override;
  bool writeDespiteEncoding(QStringView text, const cp932::EncodeResult &encoded, TextForm form) override;
  CopyChoice askAboutInterruptedSave(const QString &path, const InterruptedSave &copy) override;

 private:
  app::DialogService &dialogs_;
  QWidget *owner_;
};

}  // namespace koromi::document
