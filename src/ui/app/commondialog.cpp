/*
 * Carries each dialog's settings from the public properties to the DialogService and back. A Show
 * method builds its input from the properties, calls the service with the owner window, and on an
 * answer stores the result in the same properties, where the caller reads it and the next use
 * starts from it. Without an answer it stores nothing and lets cancelled() decide the return
 * value.
 */
#include "ui/app/commondialog.h"

#include <utility>

namespace koromi::app {
namespace {

// "*.txt" -> "*.[tT][xX][tT]": file names on this system are case-sensitive,
// but a pattern typed for the file types means any case.
QString caseInsensitivePattern(const QString &pattern) {
  // As a glob, "*.*" would need a dot in the name and so miss a file such as "Makefile".
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter() && c.unicode() < 0x80)
      out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    else
      out += c;
  }
  return out;
}

}  // namespace

CommonDialog::CommonDialog(DialogService &service, std::function<QPrinter &()> printer, QWidget *owner)
    : service_(service), printer_(std::move(printer)), owner_(owner) {}

QStringList CommonDialog::nameFilters(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs, so a last label without a pattern is dropped and an empty Filter
  // gives no filters. "Text|*.txt;*.c" becomes "Text (*.[tT][xX][tT] *.[cC])".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << caseInsensitivePattern(p.trimmed());
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

// With CancelError unset, a true result from a Show method does not prove that the user chose
// anything.
bool CommonDialog::cancelled() { return !CancelError; }

FileDialogRequest CommonDialog::fileRequest() const {
  FileDialogRequest request;
  request.title = DialogTitle;
  request.nameFilters = nameFilters(Filter);
  request.fileName = FileName;
  return request;
}

bool CommonDialog::ShowOpen() {
  FileDialogRequest request = fileRequest();
  request.showReadOnly = !(Flags & cdl::HideReadOnly);
  const auto answer = service_.openFile(owner_, request);
  if (!answer) return cancelled();
  FileName = answer->path;
  // The bit is cleared as well as set, since Flags would otherwise keep the previous answer.
  Flags = answer->readOnly ? (Flags | cdl::ReadOnly) : (Flags & ~cdl::ReadOnly);
  return true;
}

bool CommonDialog::ShowSave() {
  FileDialogRequest request = fileRequest();
  request.confirmOverwrite = Flags & cdl::OverwritePrompt;
  const auto answer = service_.saveFile(owner_, request);
  if (!answer) return cancelled();
  FileName = *answer;
  return true;
}

bool CommonDialog::ShowPrinter() {
  // printer_ is called only here, on each use, and no property is written back.
  const bool ok = (Flags & cdl::PrintSetup) ? service_.pageSetup(owner_, printer_())
                                            : service_.printDialog(owner_, printer_());
  return ok || cancelled();
}

bool CommonDialog::ShowFont() {
  const auto answer = service_.font(owner_, FontChoice{FontName, FontSize, FontBold, FontItalic});
  if (!answer) return cancelled();
  FontName = answer->name;
  FontSize = answer->size;
  FontBold = answer->bold;
  FontItalic = answer->italic;
  return true;
}

bool CommonDialog::ShowColor() {
  const auto answer = service_.color(owner_, Color);
  if (!answer) return cancelled();
  Color = *answer;
  return true;
}

}  // namespace koromi::app
