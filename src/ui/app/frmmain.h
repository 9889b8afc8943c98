#pragma once
// `frmMain`: the program's one top-level window, an MDI frame holding the
// document windows, with its toolbar, status bar and common dialog.

#include "ui/app/commondialog.h"
#include "ui/app/mdledit.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QPrinter>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace koromi::document { class frmEdit; }

namespace koromi::app {

class DialogService;
class StatusPanels;

class frmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmMain(DialogService &dialogs, QWidget *parent = nullptr);
  ~frmMain() override;

  // Start-up: the title, the caption and the first, untitled document.
  void Load();

  mdlEdit &edit() { return edit_; }
  DialogService &dialogs() { return dialogs_; }
  CommonDialog CommonDialog1;
  // Made on first use: making a printer asks the print system for its queues.
  QPrinter &printer();

  // The active document window, or none.
  document::frmEdit *activeDocument() const;
  // The open document windows in the order of their creation.
  QList<document::frmEdit *> documents() const;
  void addDocument(document::frmEdit *document);
  void activateDocument(document::frmEdit *document);

  // Toolbar `Toolbar1`: dispatch by exact key; buttons switched by key.
  void ButtonClick(const QString &key);
  void setButtonEnabled(const QString &key, bool enabled);
  bool isButtonEnabled(const QString &key) const;
  QAction *toolbarButton(const QString &key) const { return buttons_.value(key); }
  QToolBar *toolbar() const { return toolbar_; }

  // Status bar `StatusBar1`.
  void setPanel1(const QString &text);
  QString panel1() const;
  // Panel 1 shows the active document's caption again after a passing word.
  void showActiveCaption();
  QString panel1Form() const;  // the active document's file form, after panel 1
  StatusPanels *statusPanels() const { return panels_; }

  // The toolbar follows the frame's own `mnuToolBar` mark alone.
  bool toolbarMark() const;
  void toggleToolbarFromDocument();

  // Arrangement codes: 0 cascade, 1 tile horizontally, 3 arrange icons.
  void Arrange(int code);

  QMdiArea *mdiArea() const { return mdiArea_; }
  QMenu *frameFileMenu() const { return mnuFile_; }
  QAction *frameToolbarItem() const { return mnuToolBar_; }

  // The modeless dialogs, one instance each, owned by the frame.
  void showSearch() { edit_.search().showSearch(); }
  void showReplace() { edit_.search().showReplace(); }
  void showFindOpen() { edit_.findOpen().showFindOpen(); }

  // While the frame itself closes, the windows have already agreed.
  bool isClosingAll() const { return closingAll_; }
  // While the frame asks its documents whether it may close.
  bool isAskingToClose() const { return askingToClose_; }

  // Ends the program at once: every window goes without further questions.
  void endProgram();
  // What ending the program does; the program quits its event loop, tests
  // record it.
  std::function<void()> onProgramEnd;
  bool programEnded() const { return ended_; }

 signals:
  // Told when the first document becomes modified or the last one no longer is.
  void anyDocumentModifiedChanged(bool anyModified);

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void buildMenus();
  void buildToolbar();
  void showMenusOf(document::frmEdit *document);
  void subWindowActivated(QMdiSubWindow *window);
  void documentGone();
  void noteModifiedMarks();

  DialogService &dialogs_;
  std::unique_ptr<QPrinter> printer_;
  mdlEdit edit_;
  QMdiArea *mdiArea_;
  QToolBar *toolbar_ = nullptr;
  QHash<QString, QAction *> buttons_;
  StatusPanels *panels_ = nullptr;
  QMenu *mnuFile_ = nullptr;
  QMenu *mnuView_ = nullptr;
  QAction *mnuToolBar_ = nullptr;
  QPointer<document::frmEdit> lastActivated_;
  QList<QPointer<document::frmEdit>> documents_;
  bool ended_ = false;
  bool closingAll_ = false;
  bool askingToClose_ = false;
  bool anyModified_ = false;
};

}  // namespace koromi::app
