#include "ui/editing/clipboardcommands.h"

#include "ui/app/frmmain.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "ui/editing/mimetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace koromi::editing {
namespace {

QString clipboardText(const QString &lineBreak) {
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  return mime ? documentTextFrom(*mime, lineBreak) : QString();
}

}  // namespace

// Cut changes the text, so a document that takes no change refuses it as a
// whole: the clipboard keeps what it held. Copy stays open to it.
void ClipboardCommands::CutText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || !document->mayChange() || document->txtEdit->SelLength() <= 0) return;
  QGuiApplication::clipboard()->setMimeData(mimeForDocumentText(document->txtEdit->SelText()));
  document->txtEdit->setSelText(QString());
}

void ClipboardCommands::CopyText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || document->txtEdit->SelLength() <= 0) return;
  QGuiApplication::clipboard()->setMimeData(mimeForDocumentText(document->txtEdit->SelText()));
}

void ClipboardCommands::PasteText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || !document->mayChange()) return;
  const QString text = clipboardText(document->txtEdit->lineBreak());
  if (!text.isEmpty()) document->txtEdit->setSelText(text);
}

}  // namespace koromi::editing
