// Cut, Copy and Paste between the active document and the system clipboard,
// in the text forms of editing/mimetext.h.
#include "ui/app/frmmain.h"
#include "ui/app/mdledit.h"
#include "ui/document/frmedit.h"
#include "ui/document/textbox.h"
#include "ui/editing/mimetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace koromi::app {
namespace {

// Without clipboard data the result is empty, which PasteText takes as nothing to paste.
QString clipboardText(const QString &lineBreak) {
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  return mime ? editing::documentTextFrom(*mime, lineBreak) : QString();
}

}  // namespace

void mdlEdit::CutText() {
  document::frmEdit *document = frame_.activeDocument();
  // With nothing selected the clipboard keeps what it held.
  if (!document || document->txtEdit->SelLength() <= 0) return;
  // The copy comes first, as SelText reads the selection that the next line deletes. The clipboard
  // takes ownership of the new QMimeData.
  QGuiApplication::clipboard()->setMimeData(editing::mimeForDocumentText(document->txtEdit->SelText()));
  document->txtEdit->setSelText(QString());
}

void mdlEdit::CopyText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || document->txtEdit->SelLength() <= 0) return;
  QGuiApplication::clipboard()->setMimeData(editing::mimeForDocumentText(document->txtEdit->SelText()));
}

void mdlEdit::PasteText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document) return;
  const QString text = clipboardText(document->txtEdit->lineBreak());
  // An empty result must not reach setSelText, which would delete the selection; a clipboard
  // holding only an image gives one.
  if (!text.isEmpty()) document->txtEdit->setSelText(text);
}

}  // namespace koromi::app
