#include "ui/app/qtdialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeView>

#include "ui/app/appconstants.h"
#include "ui/app/fontdialog.h"
#include "ui/app/messagetext.h"
#include "ui/app/printdialogs.h"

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

// The size, type and date columns in Japanese whatever the locale: sizes in
// "バイト" and "KB", plain texts as "テキスト文書", a type the desktop names
// only in English by its extension ("PNG ファイル"), dates as 2026/12/20.
class JapaneseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex &index, int role) const override {
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
      case 1:
        if (info.isFile()) return sizeText(info.size());
        break;
      case 2:
        if (info.isFile()) return typeText(info, *files, mapToSource(index));
        break;
      case 3: return japanese().toString(info.lastModified(), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static QLocale japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }
  static QString sizeText(qint64 bytes) {
    return japanese().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  }
  static QString typeText(const QFileInfo &info, const QFileSystemModel &files,
                          const QModelIndex &index) {
    if (QMimeDatabase().mimeTypeForFile(info).inherits(QStringLiteral("text/plain")))
      return QStringLiteral("テキスト文書");
    const QString desktopName = files.type(index);
    const bool english = std::all_of(desktopName.cbegin(), desktopName.cend(),
                                     [](QChar c) { return c.unicode() < 0x80; });
    if (!english) return desktopName;
    if (info.suffix().isEmpty()) return QStringLiteral("ファイル");
    return info.suffix().toUpper() + QStringLiteral(" ファイル");
  }
};

// Qt's dialog enables "開く" only for a name it finds in its folder model,
// which leaves out hidden entries: a typed path through ~/.config stays
// greyed though Enter would open it. Any typed path to an existing file
// enables it.
void enableOpenForTypedFiles(QFileDialog &dialog) {
  auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
  auto *files = dialog.findChild<QFileSystemModel *>();
  QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (!name || !open || !files) return;
  const auto enableForFile = [&dialog, name, open] {
    QString path = name->text().trimmed();
    if (path.startsWith(QLatin1Char('~'))) path.replace(0, 1, QDir::homePath());
    if (!path.isEmpty() && QFileInfo(dialog.directory().absoluteFilePath(path)).isFile())
      open->setEnabled(true);
  };
  // After Qt's own checks, which run on the same signals.
  QObject::connect(name, &QLineEdit::textChanged, open, enableForFile);
  QObject::connect(files, &QFileSystemModel::directoryLoaded, open, enableForFile);
}

// Qt's own file dialog (not the desktop's), so that Open can carry its
// read-only check box and every route looks the same.
void prepare(QFileDialog &dialog, const FileDialogRequest &request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setProxyModel(new JapaneseFileColumns(&dialog));
  fitDetailColumns(dialog);
  dialog.setWindowTitle(request.title);
  dialog.setNameFilters(request.nameFilters);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

QLayout *layoutHolding(QLayout *layout, QWidget *widget) {
  if (!layout) return nullptr;
  if (layout->indexOf(widget) >= 0) return layout;
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout *inner = layoutHolding(layout->itemAt(i)->layout(), widget)) return inner;
  return nullptr;
}

// The colour dialogs leave out Qt's custom-colour part: its well of custom
// colours, the label over it and the button that adds to it (the wells are
// the basic one first, then the custom one).
void withoutCustomColours(QColorDialog &dialog) {
  QList<QWidget *> wells;
  for (QWidget *child : dialog.findChildren<QWidget *>())
    if (QByteArrayView(child->metaObject()->className()).contains("WellArray")) wells.append(child);
  if (wells.size() != 2) return;
  QWidget *custom = wells.last();
  QLayout *column = layoutHolding(dialog.layout(), custom);
  if (!column) return;
  for (int i = 0; i < column->count(); ++i) {
    QWidget *item = column->itemAt(i)->widget();
    auto *label = qobject_cast<QLabel *>(item);
    auto *button = qobject_cast<QPushButton *>(item);
    if (item == custom || (label && label->buddy() == custom) || (button && i > column->indexOf(custom)))
      item->hide();
  }
}

}  // namespace

MsgAnswer QtDialogs::message(QWidget *owner, const MessagePrompt &prompt) {
  QMessageBox box(iconOf(prompt.icon), prompt.title, messageBoxText(prompt.text), buttonsOf(prompt.buttons),
                  owner);
  box.setTextFormat(Qt::PlainText);  // a path may hold "<"
  box.setDefaultButton(toStandard(prompt.defaultButton));
  return answerOf(box.exec());
}

std::optional<OpenFileAnswer> QtDialogs::openFile(QWidget *owner, const FileDialogRequest &request) {
  QFileDialog dialog(owner);
  prepare(dialog, request);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  enableOpenForTypedFiles(dialog);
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
  PagesPrintDialog dialog(printer, owner, [this](QWidget *over) {
    message(over, MessagePrompt{QStringLiteral("印刷する頁の指定が正しくありません。\n"
                                               "頁の番号はコンマで区切り、範囲はハイフンでつないでください"
                                               "（例：「1,3」「2-5」「1-2,7」）。"),
                                APP_TITLE, MsgIcon::Warning, MsgButtons::OK, MsgAnswer::OK});
  });
  return dialog.exec() == QDialog::Accepted;
}

// Page setup chooses the printer too, as the print dialog does.
bool QtDialogs::pageSetup(QWidget *owner, QPrinter &printer) {
  QPageSetupDialog dialog(&printer, owner);
  addPrinterChoice(dialog, printer);
  return dialog.exec() == QDialog::Accepted;
}

std::optional<FontChoice> QtDialogs::font(QWidget *owner, const FontChoice &initial) {
  QFontDialog dialog(owner);
  const FontDialogPreset preset(dialog, initial);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return preset.chosen();
}

std::optional<QColor> QtDialogs::color(QWidget *owner, const QColor &initial) {
  QColorDialog dialog(initial, owner);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  withoutCustomColours(dialog);
  if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) return std::nullopt;
  return dialog.selectedColor();
}

}  // namespace koromi::app
