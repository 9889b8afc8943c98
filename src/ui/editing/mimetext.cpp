/*
 * Packs document text for the clipboard in two forms and reads it back, trying the exact form
 * before plain text.
 */
#include "ui/editing/mimetext.h"

#include <QMimeData>

namespace koromi::editing {
namespace {

const QString EXACT_TEXT_MIME = QStringLiteral("application/x-koromi-text");

QString withCrLf(const QString &plain) {
  QString text;
  text.reserve(plain.size() + plain.count(u'\n'));
  for (qsizetype i = 0; i < plain.size(); ++i) {
    // Only an LF without a CR before it gains one, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (plain[i] == u'\n' && (i == 0 || plain[i - 1] != u'\r')) text += u'\r';
    text += plain[i];
  }
  return text;
}

QString withLf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

QMimeData *mimeForDocumentText(const QString &text) {
  auto *mime = new QMimeData;
  mime->setText(withLf(text));
  // The raw UTF-16 units, two bytes each in the machine's byte order, so NULs and lone surrogates
  // survive.
  mime->setData(EXACT_TEXT_MIME,
                QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
  return mime;
}

QString documentTextFrom(const QMimeData &mime, const QString &lineBreak) {
  const bool lf = lineBreak == u"\n";
  if (mime.hasFormat(EXACT_TEXT_MIME)) {
    const QByteArray exact = mime.data(EXACT_TEXT_MIME);
    // Halving the byte count gives the units back; an odd last byte is dropped.
    const QString text(reinterpret_cast<const QChar *>(exact.constData()), exact.size() / 2);
    return lf ? withLf(text) : text;
  }
  if (!mime.hasText()) return {};
  return lf ? withLf(mime.text()) : withCrLf(mime.text());
}

}  // namespace koromi::editing
