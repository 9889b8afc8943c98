// Cut, Copy and Paste between the active document and the system clipboard.
//
// Other programs on this desktop expect LF line ends in plain text, so the
// text they get has each CR LF as LF; the exact text, lone CRs and LFs
// included, travels beside it in a format of our own, which Paste prefers.
// Plain text from elsewhere gets the document's line break for each LF: CR LF,
// or LF in a document whose lines end in LF. Such a document gets LF for
// each CR LF of our own text too, so that it keeps one kind of line end.
#include "app/frmmain.h"
#include "app/mdledit.h"
#include "document/frmedit.h"
#include "document/textbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace koromi::app {
namespace {

const QString EXACT_TEXT_MIME = QStringLiteral("application/x-koromi-text");

QMimeData *mimeFor(const QString &text) {
  auto *mime = new QMimeData;
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mime->setText(plain);
  mime->setData(EXACT_TEXT_MIME,
                QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
  return mime;
}

QString withCrLf(const QString &plain) {
  QString text;
  text.reserve(plain.size() + plain.count(u'\n'));
  for (qsizetype i = 0; i < plain.size(); ++i) {
    if (plain[i] == u'\n' && (i == 0 || plain[i - 1] != u'\r')) text += u'\r';
    text += plain[i];
  }
  return text;
}

QString withLf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

QString clipboardText(const QString &lineBreak) {
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return {};
  const bool lf = lineBreak == u"\n";
  if (mime->hasFormat(EXACT_TEXT_MIME)) {
    const QByteArray exact = mime->data(EXACT_TEXT_MIME);
    const QString text(reinterpret_cast<const QChar *>(exact.constData()), exact.size() / 2);
    return lf ? withLf(text) : text;
  }
  if (!mime->hasText()) return {};
  return lf ? withLf(mime->text()) : withCrLf(mime->text());
}

}  // namespace

void mdlEdit::CutText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || document->txtEdit->SelLength() <= 0) return;
  QGuiApplication::clipboard()->setMimeData(mimeFor(document->txtEdit->SelText()));
  document->txtEdit->setSelText(QString());
}

void mdlEdit::CopyText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document || document->txtEdit->SelLength() <= 0) return;
  QGuiApplication::clipboard()->setMimeData(mimeFor(document->txtEdit->SelText()));
}

void mdlEdit::PasteText() {
  document::frmEdit *document = frame_.activeDocument();
  if (!document) return;
  const QString text = clipboardText(document->txtEdit->lineBreak());
  if (!text.isEmpty()) document->txtEdit->setSelText(text);
}

}  // namespace koromi::app
