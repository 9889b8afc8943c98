#include "ui/app/frmmain.h"

#include "ui/app/appconstants.h"
#include "ui/app/cascade.h"
#include "ui/app/filedrops.h"
#include "ui/app/statuspanels.h"
#include "ui/app/toolbaricons.h"
#include "ui/app/twips.h"
#include "ui/document/frmedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace koromi::app {
namespace {

// The form of a document's file after panel 1, its tooltip asked of the
// document while it is there.
void showFormOf(StatusPanels &panels, document::frmEdit *document) {
  panels.setPanel1Form(document->formName(), [document = QPointer<document::frmEdit>(document)] {
    return document ? document->formToolTip() : QString();
  });
}

}  // namespace

frmMain::frmMain(DialogService &dialogs, QWidget *parent)
    : QMainWindow(parent),
      CommonDialog1(dialogs, [this]() -> QPrinter & { return printer(); }, this),
      dialogs_(dialogs),
      edit_(*this),
      mdiArea_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("frmMain"));
  onProgramEnd = [] { QCoreApplication::exit(0); };
  // QMdiArea paints its background in the palette's dark shade, the
  // desktop's application-workspace colour.
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  setContextMenuPolicy(Qt::NoContextMenu);  // no menu that hides the toolbar behind our back
  buildMenus();
  buildToolbar();
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  statusBar()->setSizeGripEnabled(true);
  panels_ = new StatusPanels(statusBar());
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &frmMain::subWindowActivated);
  new FileDrops(this, [this](const QString &path) { edit_.OpenFile(path); });
  // Wider than designed where the status bar's panels need it.
  resize(twipsSize(4680, 3195, this).expandedTo(QSize(statusBar()->minimumWidth(), 0)) +
         QSize(0, menuBar()->sizeHint().height() + toolbar_->sizeHint().height() +
                      statusBar()->sizeHint().height()));
}

frmMain::~frmMain() {
  // The MDI area tells of activations while it dies; the frame is gone by then.
  disconnect(mdiArea_, nullptr, this, nullptr);
  // The document windows go while the documents' set they belong to is there.
  delete mdiArea_;
}

void frmMain::buildMenus() {
  mnuFile_ = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  QAction *mnuNew = mnuFile_->addAction(QStringLiteral("新規作成(&N)"));
  mnuNew->setShortcut(Qt::CTRL | Qt::Key_N);
  QAction *mnuOpen = mnuFile_->addAction(QStringLiteral("開く(&O)..."));
  mnuOpen->setShortcut(Qt::CTRL | Qt::Key_O);
  QAction *mnuFindOpen = mnuFile_->addAction(QStringLiteral("検索して開く(&F)..."));
  mnuFile_->addSeparator();
  QAction *mhuExit = mnuFile_->addAction(QStringLiteral("終了(&X)"));
  connect(mnuNew, &QAction::triggered, this, [this] { edit_.NewDocument(); });
  connect(mnuOpen, &QAction::triggered, this, [this] { edit_.OpenDocument(); });
  connect(mnuFindOpen, &QAction::triggered, this, [this] { edit_.findOpen().showFindOpen(); });
  connect(mhuExit, &QAction::triggered, this, [this] { edit_.ExitApplication(); });

  mnuView_ = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  mnuToolBar_ = mnuView_->addAction(QStringLiteral("ツールバーの表示(&T)"));
  mnuToolBar_->setCheckable(true);
  mnuToolBar_->setChecked(true);
  // The mark has already flipped when triggered fires.
  connect(mnuToolBar_, &QAction::triggered, this, [this] { toolbar_->setVisible(toolbarMark()); });
}

void frmMain::buildToolbar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  struct Button {
    const QString &key;
    const char16_t *tooltip;
    int image;
  };
  const Button layout[] = {
      {KEY_NEW, u"[ファイル］-[新規作成]", 1},   {KEY_OPEN, u"[ファイル]-[開く]", 2},
      {KEY_SAVE, u"[ファイル]-[上書き保存]", 3}, {QString(), nullptr, 0},
      {KEY_PRINT, u"[ファイル]-[印刷]", 4},      {QString(), nullptr, 0},
      {KEY_CUT, u"[編集]-[切り取り]", 5},        {KEY_COPY, u"[編集]-[コピー]", 6},
      {KEY_PASTE, u"[編集]-[貼り付け]", 7},      {QString(), nullptr, 0},
      {KEY_SEARCH, u"[編集]-[検索]", 8}};
  for (const Button &b : layout) {
    if (!b.image) {
      toolbar_->addSeparator();
      continue;
    }
    QAction *button = toolbar_->addAction(toolbarIcon(b.image), b.key);
    button->setToolTip(QString::fromUtf16(b.tooltip));
    button->setData(b.key);
    buttons_.insert(b.key, button);
    connect(button, &QAction::triggered, this, [this, key = b.key] { ButtonClick(key); });
  }
}

QPrinter &frmMain::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void frmMain::Load() {
  setWindowTitle(APP_TITLE);
  edit_.NewDocument();
}

void frmMain::ButtonClick(const QString &key) {
  if (key == KEY_NEW) {
    edit_.NewDocument();
  } else if (key == KEY_OPEN) {
    edit_.OpenDocument();
  } else if (key == KEY_SAVE) {
    if (document::frmEdit *document = activeDocument()) edit_.SaveDocument(*document);
  } else if (key == KEY_PRINT) {
    edit_.print().printNow();
  } else if (key == KEY_CUT) {
    edit_.CutText();
  } else if (key == KEY_COPY) {
    edit_.CopyText();
  } else if (key == KEY_PASTE) {
    edit_.PasteText();
  } else if (key == KEY_SEARCH) {
    edit_.search().showSearch();
  }
}

void frmMain::setButtonEnabled(const QString &key, bool enabled) {
  if (QAction *button = buttons_.value(key)) button->setEnabled(enabled);
}

bool frmMain::isButtonEnabled(const QString &key) const {
  QAction *button = buttons_.value(key);
  return button && button->isEnabled();
}

void frmMain::setPanel1(const QString &text) { panels_->setPanel1Text(text); }
QString frmMain::panel1() const { return panels_->panel1Text(); }
QString frmMain::panel1Form() const { return panels_->panel1Form(); }

void frmMain::showActiveCaption() {
  if (document::frmEdit *document = activeDocument()) setPanel1(document->Caption());
}

bool frmMain::toolbarMark() const { return mnuToolBar_->isChecked(); }

void frmMain::toggleToolbarFromDocument() {
  mnuToolBar_->setChecked(!mnuToolBar_->isChecked());
  toolbar_->setVisible(toolbarMark());
}

document::frmEdit *frmMain::activeDocument() const {
  // The current sub-window stays current while a modeless dialog or a
  // message box has the focus.
  QMdiSubWindow *window = mdiArea_->currentSubWindow();
  return window ? qobject_cast<document::frmEdit *>(window->widget()) : nullptr;
}

QList<document::frmEdit *> frmMain::documents() const {
  QList<document::frmEdit *> list;
  for (const QPointer<document::frmEdit> &document : documents_)
    if (document && !document->isClosed()) list << document.data();
  return list;
}

void frmMain::addDocument(document::frmEdit *document) {
  QRect previous;
  for (const document::frmEdit *open : documents())
    if (open->parentWidget() && open->parentWidget()->isVisible()) previous = open->parentWidget()->geometry();
  QMdiSubWindow *window = mdiArea_->addSubWindow(document);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(windowIcon());
  const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  window->setGeometry(cascadedPlace(previous, twipsSize(4680, 3195, this),
                                    mdiArea_->viewport()->size(), titleBar));
  documents_ << document;
  connect(document, &QObject::destroyed, this, &frmMain::documentGone, Qt::QueuedConnection);
  connect(document, &document::frmEdit::modifiedChanged, this, &frmMain::noteModifiedMarks);
  connect(document, &document::frmEdit::formNameChanged, this, [this, document] {
    if (document == lastActivated_) showFormOf(*panels_, document);
  });
  window->show();
  mdiArea_->setActiveSubWindow(window);
}

void frmMain::activateDocument(document::frmEdit *document) {
  if (auto *window = qobject_cast<QMdiSubWindow *>(document->parentWidget()))
    mdiArea_->setActiveSubWindow(window);
}

void frmMain::subWindowActivated(QMdiSubWindow *window) {
  document::frmEdit *document = window ? qobject_cast<document::frmEdit *>(window->widget()) : nullptr;
  if (!document) return;  // the frame lost the focus, or the last window went
  showMenusOf(document);
  // Activate: only a change of the active window writes panel 1, not the
  // frame coming back to the front after a dialog.
  if (document != lastActivated_) {
    lastActivated_ = document;
    setPanel1(document->Caption());
    showFormOf(*panels_, document);
  }
}

void frmMain::showMenusOf(document::frmEdit *document) {
  menuBar()->clear();
  if (!document) {
    menuBar()->addMenu(mnuFile_);
    menuBar()->addMenu(mnuView_);
    return;
  }
  for (QMenu *menu : document->menus()) menuBar()->addMenu(menu);
}

void frmMain::documentGone() {
  documents_.removeAll(QPointer<document::frmEdit>());
  if (documents_.isEmpty()) showMenusOf(nullptr);
  else if (!mdiArea_->currentSubWindow()) activateDocument(documents_.constLast());
  noteModifiedMarks();
}

void frmMain::noteModifiedMarks() {
  const QList<document::frmEdit *> open = documents();
  const bool any = std::any_of(open.begin(), open.end(),
                               [](const document::frmEdit *document) { return document->isModified(); });
  if (any == anyModified_) return;
  anyModified_ = any;
  emit anyDocumentModifiedChanged(any);
}

void frmMain::Arrange(int code) {
  QList<QMdiSubWindow *> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  const QRect area = mdiArea_->viewport()->rect();
  if (code == 0) {
    // Cascading in stacking order puts the front window last, furthest down
    // and right, so the title bar of every window behind it stays in sight.
    const QMdiArea::WindowOrder order = mdiArea_->activationOrder();
    mdiArea_->setActivationOrder(QMdiArea::StackingOrder);
    mdiArea_->cascadeSubWindows();
    mdiArea_->setActivationOrder(order);
  } else if (code == 1) {
    QList<QMdiSubWindow *> open;
    for (QMdiSubWindow *w : windows)
      if (w->isVisible() && !w->isMinimized()) open << w;
    if (open.isEmpty()) return;
    const int height = area.height() / int(open.size());
    for (int i = 0; i < open.size(); ++i) {
      open[i]->showNormal();
      const int bottom = i + 1 == open.size() ? area.height() : (i + 1) * height;
      open[i]->setGeometry(0, i * height, area.width(), bottom - i * height);
    }
  } else if (code == 3) {
    // Minimised windows in a row along the bottom, wrapping upwards.
    int x = 0, y = area.height();
    for (QMdiSubWindow *w : windows) {
      if (!w->isVisible() || !w->isMinimized()) continue;
      const QSize size = w->size();
      if (x > 0 && x + size.width() > area.width()) {
        x = 0;
        y -= size.height();
      }
      w->move(x, y - size.height());
      x += size.width();
    }
  }
}

void frmMain::endProgram() {
  ended_ = true;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (top != this) top->hide();
  hide();
  if (onProgramEnd) onProgramEnd();
}

void frmMain::closeEvent(QCloseEvent *event) {
  if (ended_) {
    event->accept();
    return;
  }
  // One close at a time: a request while the exit or this close asks is not
  // taken again; one that a running job holds goes on once the job allows.
  if (askingToClose_ || edit_.isExiting() || edit_.holdForJobs()) {
    event->ignore();
    return;
  }
  // Every document window is asked first; one refusal and nothing closes.
  QList<document::frmEdit *> open = documents();
  std::reverse(open.begin(), open.end());
  askingToClose_ = true;
  for (document::frmEdit *document : open)
    if (!document->askToClose()) {
      askingToClose_ = false;
      edit_.holdForJobs();  // a save the prompt started: the exit follows it
      event->ignore();
      return;
    }
  askingToClose_ = false;
  closingAll_ = true;
  for (document::frmEdit *document : open)
    if (auto *window = qobject_cast<QMdiSubWindow *>(document->parentWidget())) window->close();
  closingAll_ = false;
  edit_.ExitApplication();
  event->accept();
}

}  // namespace koromi::app
