#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace koromi::test {

// Output of a poppler tool (pdftotext, pdfinfo, ...) on a PDF: nothing when
// the tool is not installed, an empty text when it failed.
std::optional<QString> poppler(const QString &tool, const QStringList &arguments);

}  // namespace koromi::test
