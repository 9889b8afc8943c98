#pragma once
// Every modal dialog and message box of the program goes through this one
// service: the program uses real Qt dialogs, tests script the answers.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace koromi::app {

enum class MsgButtons { OK, YesNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgAnswer { OK, Yes, No, Cancel, Retry };

struct MessagePrompt {
  QString text;
  QString title;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::OK;
  MsgAnswer defaultButton = MsgAnswer::OK;
};

struct FileDialogRequest {
  QString title;
  QStringList nameFilters;    // "label (pattern pattern)" as QFileDialog takes them
  QString fileName;           // preset name or full path, may be empty
  bool showReadOnly = false;  // open: the read-only check box
  bool confirmOverwrite = false;
};

struct OpenFileAnswer {
  QString path;
  bool readOnly = false;
};

struct FontChoice {
  QString name;
  float size = 0;
  bool bold = false;
  bool italic = false;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual MsgAnswer message(QWidget *owner, const MessagePrompt &prompt) = 0;
  // Each of these returns nothing when the user cancelled.
  virtual std::optional<OpenFileAnswer> openFile(QWidget *owner, const FileDialogRequest &request) = 0;
  virtual std::optional<QString> saveFile(QWidget *owner, const FileDialogRequest &request) = 0;
  virtual bool printDialog(QWidget *owner, QPrinter &printer) = 0;
  virtual bool pageSetup(QWidget *owner, QPrinter &printer) = 0;
  virtual std::optional<FontChoice> font(QWidget *owner, const FontChoice &initial) = 0;
  virtual std::optional<QColor> color(QWidget *owner, const QColor &initial) = 0;
};

}  // namespace koromi::app
