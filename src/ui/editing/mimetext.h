#pragma once
// A document's text as it travels through the clipboard and drag and drop.
//
// Other programs on this desktop expect LF line ends in plain text, so the
// text they get has each CR LF as LF; the exact text, lone CRs and LFs
// included, travels beside it in a format of our own, which is preferred
// when it comes back. Plain text from elsewhere gets CR LF for each LF, as
// the document's lines are separated by CR LF.

#include <QString>

class QMimeData;

namespace koromi::editing {

QMimeData *mimeForDocumentText(const QString &text);
QString documentTextFrom(const QMimeData &mime);

}  // namespace koromi::editing
