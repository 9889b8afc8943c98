#pragma once
// A document's text as it travels through the clipboard and drag and drop.
//
// Other programs on this desktop expect LF line ends in plain text, so the
// text they get has each CR LF as LF; the exact text, lone CRs and LFs
// included, travels beside it in a format of our own, which is preferred
// when it comes back. Plain text from elsewhere gets the document's line
// break for each LF: CR LF, or LF in a document whose lines end in LF. Such
// a document gets LF for each CR LF of our own text too, so that it keeps
// one kind of line end.

#include <QString>

class QMimeData;

namespace koromi::editing {

QMimeData *mimeForDocumentText(const QString &text);
// `lineBreak` is the document's: "\r\n" or "\n".
QString documentTextFrom(const QMimeData &mime, const QString &lineBreak);

}  // namespace koromi::editing
