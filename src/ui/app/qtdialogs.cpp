#include "app/qtdialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeView>

namespace koromi::app {
namespace {

QMessageBox::StandardButton toStandard(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::OK: return QMessageBox::Ok;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Retry: return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OK: return QMessageBox::Ok;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

MsgAnswer answerOf(int button) {
  switch (button) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    default: return MsgAnswer::OK;
  }
}

// Qt's dialog sizes its size, type and date columns for short English texts,
// which cuts Japanese ones ("平文テキストドキュメント") down to a character or
// two: each folder that has been read fits them to their texts, and the user
// can still drag them.
void fitDetailColumns(QFileDialog &dialog) {
  auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  auto *files = dialog.findChild<QFileSystemModel *>();
  if (!details || !files) return;
  QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details, files] {
    for (int column = 1; column < files->columnCount(); ++column)
      details->resizeColumnToContents(column);
  });
}

// Qt's own file dialog (not the desktop's), so that Open can carry its
// read-only check box and every route looks the same.
void prepare(QFileDialog &dialog, const FileDialogRequest &request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  fitDetailColumns(dialog);
  dialog.setWindowTitle(request.title);
  dialog.setNameFilters(request.nameFilters);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

}  // namespace

MsgAnswer QtDialogs::message(QWidget *owner, const MessagePrompt &prompt) {
  QMessageBox box(iconOf(prompt.icon), prompt.title, prompt.text, buttonsOf(prompt.buttons), owner);
  box.setDefaultButton(toStandard(prompt.defaultButton));
  return answerOf(box.exec());
}

std::optional<OpenFileAnswer> QtDialogs::openFile(QWidget *owner, const FileDialogRequest &request) {
  QFileDialog dialog(owner);
  prepare(dialog, request);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QCheckBox *readOnly = nullptr;
  if (request.showReadOnly) {
    readOnly = new QCheckBox(QStringLiteral("読み取り専用で開く(&R)"), &dialog);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
      grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return OpenFileAnswer{dialog.selectedFiles().constFirst(), readOnly && readOnly->isChecked()};
}

std::optional<QString> QtDialogs::saveFile(QWidget *owner, const FileDialogRequest &request) {
  QFileDialog dialog(owner);
  prepare(dialog, request);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

bool QtDialogs::printDialog(QWidget *owner, QPrinter &printer) {
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::pageSetup(QWidget *owner, QPrinter &printer) {
  QPageSetupDialog dialog(&printer, owner);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<FontChoice> QtDialogs::font(QWidget *owner, const FontChoice &initial) {
  QFont start(initial.name);
  if (initial.size > 0) start.setPointSizeF(initial.size);
  start.setBold(initial.bold);
  start.setItalic(initial.italic);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, owner);
  if (!ok) return std::nullopt;
  return FontChoice{chosen.family(), float(chosen.pointSizeF()), chosen.bold(), chosen.italic()};
}

std::optional<QColor> QtDialogs::color(QWidget *owner, const QColor &initial) {
  const QColor chosen = QColorDialog::getColor(initial, owner);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

}  // namespace koromi::app
