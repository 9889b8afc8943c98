#pragma once
// `frmEdit`: one document window. Its caption is its file's full path (or
// "(無題)"), its text box `txtEdit` holds the text, the modified mark and the
// read-only flag; there is no document object apart from the window.

#include "core/document/textfile.h"
#include "core/editing/convert.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QColor;
class QMenu;

namespace koromi::app { class frmMain; }

namespace koromi::document {

class TextBox;
struct DocumentText;

class frmEdit : public QWidget {
  Q_OBJECT
 public:
  explicit frmEdit(app::frmMain &frame, QWidget *parent = nullptr);

  // Fills the window from a file that has been read, or leaves it untitled.
  void Load(const QString &path, const DocumentText *document);

  QString Caption() const { return windowTitle(); }
  void setCaption(const QString &caption) { setWindowTitle(caption); }
  bool isModified() const;

  TextBox *txtEdit;

  // The file's form, which Save writes again.
  FileFormat fileFormat;
  // What the file was when this window read or last wrote it.
  std::optional<FileStamp> fileStamp;
  QString stampedPath;  // the path fileStamp describes
  // A binary file's bytes, written back as they are while the text is unedited.
  QByteArray binaryBytes;
  // How panel 1 shows the form after the caption; empty when untitled.
  QString formName() const;

  // The window's menu bar, shown in the frame while it is the active one.
  QList<QMenu *> menus() const { return menuBar_; }

  QMenu *mnuFile, *mnuEdit, *mnuStrConvert, *mnuView, *mnuColor, *mnuWindow;
  QAction *mnuNew, *mnuOpen, *mnuFindOpen, *mnuClose, *mnuSave, *mnuSaveAs, *mnuPageStyle,
      *mnuPrint, *mnuExit;
  QAction *mnuCut, *mnuCopy, *mnuPaste, *mnuSearch, *mnuReplace;
  QAction *mnuLcase, *mnuUcase, *mnuHiragana, *mnuKatakana, *mnuNarrow, *mnuWide;
  QAction *mnuFont, *mnuStrColor, *mnuBackColor, *mnuToolBar;
  QAction *mnuCascade, *mnuTile, *mnuIcon;
  // The context menu `mnuEditSC`: every item runs its menu-bar twin's handler.
  QMenu *mnuEditSC, *mnuStrConvertSC;
  QAction *mnuCutSC, *mnuCopySC, *mnuPasteSC, *mnuFindOpenSC, *mnuSearchSC, *mnuReplaceSC;
  QAction *mnuLcaseSC, *mnuUcaseSC, *mnuHiraganaSC, *mnuKatakanaSC, *mnuNarrowSC, *mnuWideSC;

  // The save prompt: whether the window may close. Yes saves; the window
  // may close only when that save completed.
  bool askToClose();
  // Set once the window has agreed to close; it is gone from then on.
  bool isClosed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void buildMenus();
  void buildContextMenu();
  void listWindows();
  void Change();
  void popUpContextMenu(const QPoint &globalPos);
  // Whole-text conversion of this window's text, one undo step.
  void convertText(editing::Conversion conversion);
  // The font and colour dialogs, preset from the text box.
  void chooseFont();
  void chooseTextColor();
  void chooseBackColor();
  void chooseColor(const QColor &current, const std::function<void(const QColor &)> &apply);

  app::frmMain &frame_;
  QList<QMenu *> menuBar_;
  QAction *windowListStart_ = nullptr;
  bool closed_ = false;
};

}  // namespace koromi::document
