#pragma once
// File names are bytes on Linux; the rest of the program works with QString.
//
// Names are read as UTF-8. A byte that is not part of a valid UTF-8 sequence
// (a Shift-JIS name from an old archive, say) becomes the lone surrogate
// U+DC00 + byte, and turns back into that byte on the way out, so every name
// found on disk can be shown and opened again.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace koromi::document {

QString pathFromBytes(QByteArrayView bytes);

// Inverse of pathFromBytes. A lone surrogate outside U+DC80-U+DCFF, which no
// name on disk produces, is written as U+FFFD so that it never names a file
// by accident.
QByteArray pathToBytes(QStringView path);

}  // namespace koromi::document
