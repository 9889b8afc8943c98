/*
 * Runs one document window: it joins a text box to a document of the shared set, builds the
 * window's own menus and decides what happens when the window is closed. File text reaches the
 * view through the callback given to the document set, and each edit comes back as a Change or
 * contentsChanged signal that renews the menu states, the caption, the modified mark and the first
 * invalid byte. Menu commands are handed on to the frame and its edit object. A close goes through
 * closeEvent, which waits for a running save, asks about unsaved text, or agrees at once while the
 * frame closes everything.
 */
#include "ui/document/frmedit.h"

#include "ui/app/appconstants.h"
#include "ui/app/dialogservice.h"
#include "ui/app/filedrops.h"
#include "ui/app/frmmain.h"
#include "ui/document/documentview.h"
#include "ui/document/textbox.h"
#include "ui/editing/conversioncommands.h"
#include "ui/findopen/displayname.h"
#include "ui/printing/printcommands.h"
#include "ui/view/startfont.h"
#include "ui/view/viewcommands.h"
#include "core/document/documentset.h"
#include "core/document/textfile.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>


namespace koromi::document {
namespace {

QAction *item(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {}) {
  QAction *action = menu->addAction(caption);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// Window-menu entries show captions literally: "&" in a path is no access key.
QString literalCaption(QString caption) { return caption.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A caption shows literally: "[*]" in a path is no modified-mark place.
QString literalTitle(QString caption) { return caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

const QString CHANGE_REFUSED = QStringLiteral(
    "このファイルはテキストファイルではないため、読み取り専用で開いています。変更できません。");

// Text dragged in, as against files, which are opened rather than inserted.
bool isTextDrop(const QMimeData *mime) {
  // Files in a drag often carry their paths as text too, so hasText() alone would take a dropped
  // file for text.
  return mime && mime->hasText() && app::droppedFiles(mime).isEmpty();
}

// These three event types are QDropEvent or derive from it, which the cast in eventFilter relies
// on; another type added here would break it.
bool isDragEvent(const QEvent *event) {
  return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop;
}

}  // namespace

// The callback uses txtEdit, which is still null while the initialiser list runs, so it can only
// run once the body below has made the text box. The text box in turn needs document_ for its
// buffer, which fixes the order of the two.
frmEdit::frmEdit(app::frmMain &frame, DocumentSet &documents, QWidget *parent)
    : QWidget(parent),
      frame_(frame),
      documents_(documents),
      // The text comes in through the view, which follows it.
      document_(documents.open([this](DocumentText &text) {
        // The position has to be set before load, because the load's own contentsChanged leads to
        // invalid_.edited, which is where it is taken up.
        invalid_.expectLoad(text.firstInvalid);
        txtEdit->load(text);
        txtEdit->setLineBreak(lineBreakText(text.format.lineBreak).toString());
      })) {
  txtEdit = new TextBox(document_.buffer(), this);
  setObjectName(QStringLiteral("frmEdit"));
  txtEdit->setObjectName(QStringLiteral("txtEdit"));
  txtEdit->setFont(view::startFont());
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(txtEdit);  // the text box always fills the client area
  setFocusProxy(txtEdit);
  // The context menu copies its texts from the menu bar's actions, so the menu bar comes first.
  // Both must exist before Change is connected, since Change goes through the actions of both.
  buildMenus();
  buildContextMenu();
  connect(txtEdit, &TextBox::Change, this, &frmEdit::Change);
  connect(txtEdit, &TextBox::rightButtonPressed, this, &frmEdit::popUpContextMenu);
  connect(txtEdit, &TextBox::contextMenuKeyPressed, this, &frmEdit::popUpContextMenu);
  // The viewport, not the view around it, receives the drag and drop events, so the filter has to
  // sit there.
  txtEdit->view()->viewport()->installEventFilter(this);
  // The file's text comes in as one edit too.
  connect(txtEdit->view(), &DocumentView::contentsChanged, this,
          [this](qsizetype pos, qsizetype removed, qsizetype added) {
            if (invalid_.edited(document_.buffer(), pos, removed, added)) emit formNameChanged();
          });
  showDocumentState();
}

frmEdit::~frmEdit() {
  // The view shows the document's buffer: it goes first, heard by nothing
  // of this window on its way.
  disconnect(txtEdit, nullptr, this, nullptr);
  // The view sends its own signals, so cutting the connections of txtEdit does not cover
  // contentsChanged.
  disconnect(txtEdit->view(), nullptr, this, nullptr);
  txtEdit->view()->viewport()->removeEventFilter(this);
  // Left to QWidget, the child would be deleted only after this body, when close has already let
  // the document and its buffer go.
  delete txtEdit;
  documents_.close(document_);
}

// The handlers hold the frame's edit object by reference, so it has to outlive the actions made
// here. Each action has this window as context object, which ends its connections with the window.
void frmEdit::buildMenus() {
  app::mdlEdit &edit = frame_.edit();

  mnuFile = new QMenu(QStringLiteral("ファイル(&F)"), this);
  mnuNew = item(mnuFile, QStringLiteral("新規作成(&N)"), Qt::CTRL | Qt::Key_N);
  mnuOpen = item(mnuFile, QStringLiteral("開く(&O)..."), Qt::CTRL | Qt::Key_O);
  mnuFindOpen = item(mnuFile, QStringLiteral("検索して開く(&F)..."));
  mnuClose = item(mnuFile, QStringLiteral("閉じる(&C)"));
  mnuFile->addSeparator();
  mnuSave = item(mnuFile, QStringLiteral("上書き保存(&S)"), Qt::CTRL | Qt::Key_S);
  mnuSaveAs = item(mnuFile, QStringLiteral("名前を付けて保存(&A)..."));
  mnuFile->addSeparator();
  mnuPageStyle = item(mnuFile, QStringLiteral("ページ設定(&T)..."));
  mnuPrint = item(mnuFile, QStringLiteral("印刷(&P)..."), Qt::CTRL | Qt::Key_P);
  mnuFile->addSeparator();
  mnuExit = item(mnuFile, QStringLiteral("終了(&X)"));
  connect(mnuNew, &QAction::triggered, this, [&edit] { edit.NewDocument(); });
  connect(mnuOpen, &QAction::triggered, this, [&edit] { edit.OpenDocument(); });
  connect(mnuFindOpen, &QAction::triggered, this, [this] { frame_.showFindOpen(); });
  connect(mnuClose, &QAction::triggered, this, [this] {
    // Closing the subwindow rather than this widget takes the frame around it along; the subwindow
    // asks its inner widget first, so closeEvent still decides. Outside an MDI area the cast gives
    // null and nothing happens.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close();
  });
  connect(mnuSave, &QAction::triggered, this, [this, &edit] { edit.SaveDocument(*this); });
  connect(mnuSaveAs, &QAction::triggered, this, [this, &edit] { edit.SaveDocumentAs(*this); });
  connect(mnuPageStyle, &QAction::triggered, this, [&edit] { edit.print().showPageSetup(); });
  connect(mnuPrint, &QAction::triggered, this, [&edit] { edit.print().printWithDialog(); });
  connect(mnuExit, &QAction::triggered, this, [&edit] { edit.ExitApplication(); });

  mnuEdit = new QMenu(QStringLiteral("編集(&E)"), this);
  mnuCut = item(mnuEdit, QStringLiteral("切り取り(&T)"));
  // A standard key stands for every binding of the platform, such as Shift+Delete beside Ctrl+X on
  // Windows, where item() could set only one.
  mnuCut->setShortcuts(QKeySequence::Cut);
  mnuCopy = item(mnuEdit, QStringLiteral("コピー(&C)"));
  mnuCopy->setShortcuts(QKeySequence::Copy);
  mnuPaste = item(mnuEdit, QStringLiteral("貼り付け(&P)"));
  mnuPaste->setShortcuts(QKeySequence::Paste);
  mnuEdit->addSeparator();
  mnuSearch = item(mnuEdit, QStringLiteral("検索(&F)..."), Qt::CTRL | Qt::Key_F);
  mnuReplace = item(mnuEdit, QStringLiteral("置換(&R)..."));
  mnuStrConvert = mnuEdit->addMenu(QStringLiteral("文字列一括変換(&S)"));
  mnuLcase = item(mnuStrConvert, QStringLiteral("小文字変換(&L)"));
  mnuUcase = item(mnuStrConvert, QStringLiteral("大文字変換(&U)"));
  mnuHiragana = item(mnuStrConvert, QStringLiteral("ひらがな変換(&H)"));
  mnuKatakana = item(mnuStrConvert, QStringLiteral("カタカナ変換(&K)"));
  mnuNarrow = item(mnuStrConvert, QStringLiteral("半角変換(&N)"));
  mnuWide = item(mnuStrConvert, QStringLiteral("全角変換(&W)"));
  connect(mnuCut, &QAction::triggered, this, [&edit] { edit.CutText(); });
  connect(mnuCopy, &QAction::triggered, this, [&edit] { edit.CopyText(); });
  connect(mnuPaste, &QAction::triggered, this, [&edit] { edit.PasteText(); });
  connect(mnuSearch, &QAction::triggered, this, [this] { frame_.showSearch(); });
  connect(mnuReplace, &QAction::triggered, this, [this] { frame_.showReplace(); });
  const std::pair<QAction *, editing::Conversion> conversions[] = {
      {mnuLcase, editing::Conversion::Lower},       {mnuUcase, editing::Conversion::Upper},
      {mnuHiragana, editing::Conversion::Hiragana}, {mnuKatakana, editing::Conversion::Katakana},
      {mnuNarrow, editing::Conversion::Narrow},     {mnuWide, editing::Conversion::Wide}};
  // The conversion is copied into each handler, because the array is gone by the time an action
  // fires.
  for (const auto &[action, conversion] : conversions)
    connect(action, &QAction::triggered, this,
            [this, &edit, c = conversion] { edit.conversions().convertText(*this, c); });

  mnuView = new QMenu(QStringLiteral("表示(&V)"), this);
  mnuFont = item(mnuView, QStringLiteral("フォントの設定(&F)..."));
  mnuColor = mnuView->addMenu(QStringLiteral("色の設定(&C)"));
  mnuStrColor = item(mnuColor, QStringLiteral("文字列(&S)..."));
  mnuBackColor = item(mnuColor, QStringLiteral("背景(&B)..."));
  mnuView->addSeparator();
  mnuToolBar = item(mnuView, QStringLiteral("ツールバーの表示(&T)"));
  mnuToolBar->setCheckable(true);
  mnuToolBar->setChecked(true);
  connect(mnuFont, &QAction::triggered, this, [this, &edit] { edit.view().chooseFont(*this); });
  connect(mnuStrColor, &QAction::triggered, this, [this, &edit] { edit.view().chooseTextColor(*this); });
  connect(mnuBackColor, &QAction::triggered, this, [this, &edit] { edit.view().chooseBackColor(*this); });
  // The window's own mark has already flipped when triggered fires.
  connect(mnuToolBar, &QAction::triggered, this, [this] { frame_.toggleToolbarFromDocument(); });

  mnuWindow = new QMenu(QStringLiteral("ウィンドウ(&W)"), this);
  mnuCascade = item(mnuWindow, QStringLiteral("重ねて表示(&C)"));
  mnuTile = item(mnuWindow, QStringLiteral("並べて表示(&H)"));
  mnuIcon = item(mnuWindow, QStringLiteral("アイコンの整列(&A)"));
  // listWindows deletes whatever follows this separator each time the menu opens, so a fixed item
  // has to be added above it.
  windowListStart_ = mnuWindow->addSeparator();
  connect(mnuCascade, &QAction::triggered, this, [this] { frame_.Arrange(0); });
  connect(mnuTile, &QAction::triggered, this, [this] { frame_.Arrange(1); });
  connect(mnuIcon, &QAction::triggered, this, [this] { frame_.Arrange(3); });
  connect(mnuWindow, &QMenu::aboutToShow, this, &frmEdit::listWindows);

  menuBar_ = {mnuFile, mnuEdit, mnuView, mnuWindow};
}

// Each twin passes its own triggered signal on as that of the menu-bar action, so one handler
// serves both. The signal is passed on even when the menu-bar action is disabled, which is why
// Change has to set both. A twin takes no shortcut, since the same key on two actions would be
// ambiguous, and its text is copied once, so a later change of the original does not reach it.
void frmEdit::buildContextMenu() {
  mnuEditSC = new QMenu(QStringLiteral("編集"), this);
  auto twin = [this](QMenu *menu, QAction *of) {
    QAction *action = menu->addAction(of->text());
    connect(action, &QAction::triggered, of, &QAction::triggered);
    return action;
  };
  mnuCutSC = twin(mnuEditSC, mnuCut);
  mnuCopySC = twin(mnuEditSC, mnuCopy);
  mnuPasteSC = twin(mnuEditSC, mnuPaste);
  mnuEditSC->addSeparator();
  mnuFindOpenSC = twin(mnuEditSC, mnuFindOpen);
  mnuEditSC->addSeparator();
  mnuSearchSC = twin(mnuEditSC, mnuSearch);
  mnuReplaceSC = twin(mnuEditSC, mnuReplace);
  mnuStrConvertSC = mnuEditSC->addMenu(mnuStrConvert->title());
  mnuLcaseSC = twin(mnuStrConvertSC, mnuLcase);
  mnuUcaseSC = twin(mnuStrConvertSC, mnuUcase);
  mnuHiraganaSC = twin(mnuStrConvertSC, mnuHiragana);
  mnuKatakanaSC = twin(mnuStrConvertSC, mnuKatakana);
  mnuNarrowSC = twin(mnuStrConvertSC, mnuNarrow);
  mnuWideSC = twin(mnuStrConvertSC, mnuWide);
}

// An empty path skips adopt and counts as success, leaving the window untitled. A failed adopt
// returns before the buttons, the saved mark and the caption are touched, so the caller gets the
// result with none of those steps done.
Document::LoadResult frmEdit::Load(const QString &path, ReadResult read, DocumentQuestions &questions) {
  Document::LoadResult loaded;
  loaded.ok = true;
  if (!path.isEmpty()) {
    loaded = document_.adopt(path, std::move(read), questions);
    if (!loaded.ok) return loaded;
  }
  Change();
  for (const QString &key : app::DOCUMENT_BUTTON_KEYS) frame_.setButtonEnabled(key, true);
  // The text that has just come in is the saved state. The mark is set before the state is shown,
  // so that filling the window does not leave it looking modified.
  document_.markSaved();
  showDocumentState();
  if (!path.isEmpty() && document_.isBinary()) {
    // The lock goes on before the message, so it already holds while the message is up.
    // lockForSave later remembers it and puts it back after a save.
    txtEdit->setLocked(true);
    app::MessagePrompt prompt;
    prompt.text = findopen::displayPath(path) + QStringLiteral("\n\nこのファイルはテキストファイルではないようです。"
                                        "読み取り専用で開きます。");
    prompt.title = app::APP_TITLE;
    prompt.icon = app::MsgIcon::Information;
    frame_.dialogs().message(&frame_, prompt);
  }
  return loaded;
}

QString frmEdit::Caption() const {
  return document_.path().isEmpty() ? app::UNTITLED_CAPTION : document_.path();
}

// The reverse of Caption(): the untitled caption becomes an empty path, so that passing Caption()
// back in leaves an untitled document untitled.
void frmEdit::setCaption(const QString &caption) {
  document_.setPath(caption == app::UNTITLED_CAPTION ? QString() : caption);
  showDocumentState();
}

void frmEdit::showDocumentState() {
  const bool modified = document_.isModified();
  // The comparison has to be made before setWindowModified below, which overwrites the old mark it
  // is compared with.
  const bool changed = modified != isWindowModified();
  txtEdit->Tag = modified ? app::MODIFIED_TAG : QString();
  // Each edit comes here: the caption is drawn again only when it changed,
  // so that a screen reader is not told of a new name at every key.
  if (Caption() != shownCaption_) {
    // The raw caption is kept for the comparison, not the display form, which is worked out only
    // when the caption differs.
    shownCaption_ = Caption();
    const QString shown = findopen::displayPath(shownCaption_);
    // The last "[*]" is the one place where Qt draws the modified mark. For a file named a[*].txt
    // the title becomes a[*][*].txt[*]: the doubled one shows as a plain "[*]", the single one as
    // the mark.
    setWindowTitle(literalTitle(shown) + QStringLiteral("[*]"));
    txtEdit->view()->setAccessibleName(shown);  // what a screen reader calls the document
  }
  // Told again, the window frame would draw its title bar again at every key.
  if (changed) {
    setWindowModified(modified);
    emit modifiedChanged(modified);
  }
}

void frmEdit::discardChanges() {
  document_.markSaved();
  showDocumentState();
}

bool frmEdit::mayChange() {
  // The document is asked, not the lock of the text box, so a text that is locked only for a save
  // passes here without a message.
  if (!document_.isBinary()) return true;
  tellChangeRefused();
  return false;
}

void frmEdit::tellChangeRefused() {
  app::MessagePrompt prompt;
  prompt.text = CHANGE_REFUSED;
  prompt.title = app::APP_TITLE;
  prompt.icon = app::MsgIcon::Information;
  frame_.dialogs().message(&frame_, prompt);
}

// The view of a binary file refuses dropped text as it refuses typing; the
// drop is taken here instead, so that the user learns why. Queued: the
// message must not hold the drop, and its source, open.
bool frmEdit::eventFilter(QObject *watched, QEvent *event) {
  if (watched != txtEdit->view()->viewport() || !isDragEvent(event) || !document_.isBinary())
    return false;
  auto *drop = static_cast<QDropEvent *>(event);
  if (!isTextDrop(drop->mimeData())) return false;
  // A copy is reported even when the source offered a move; otherwise the source could delete its
  // text although nothing was inserted here.
  drop->setDropAction(Qt::CopyAction);
  // Enter and move events have to be accepted as well, or the drop itself would never be
  // delivered.
  drop->accept();
  if (event->type() == QEvent::Drop)
    QMetaObject::invokeMethod(this, &frmEdit::tellChangeRefused, Qt::QueuedConnection);
  // True keeps the event from the view. Dropped files and documents that are not binary have
  // returned false above and take the view's usual path.
  return true;
}

QString frmEdit::formName() const {
  if (document_.path().isEmpty()) return QString();
  const QString name = document::formatName(document_.format());
  return holdsInvalidBytes() ? name + QStringLiteral("・不正なバイトあり") : name;
}

QString frmEdit::formToolTip() const {
  if (document_.path().isEmpty() || !holdsInvalidBytes()) return QString();
  // place() may only be asked while a position is known, which the holdsInvalidBytes() test above
  // makes sure of.
  const FirstInvalidByte::Place where = invalid_.place(document_.buffer());
  return QStringLiteral("最初の不正なバイト：%1 行目、%2 文字目").arg(where.line).arg(where.column);
}

// A binary file's text stands for bytes that are not text at all.
bool frmEdit::holdsInvalidBytes() const { return !document_.isBinary() && invalid_.found(); }

// Paste is left out of the list, as it makes sense in an empty text too. The conversion submenus
// are switched through their menuAction, which greys the whole entry in the parent menu.
void frmEdit::Change() {
  const bool hasText = !txtEdit->isEmpty();
  for (QAction *action : {mnuCut, mnuCopy, mnuSearch, mnuReplace, mnuStrConvert->menuAction(),
                          mnuCutSC, mnuCopySC, mnuSearchSC, mnuReplaceSC,
                          mnuStrConvertSC->menuAction()})
    action->setEnabled(hasText);
  showDocumentState();
}

void frmEdit::popUpContextMenu(const QPoint &globalPos) { mnuEditSC->popup(globalPos); }

void frmEdit::listWindows() {
  // The list is a copy, so deleting actions does not shift the indexes of the loop; a deleted
  // action leaves the menu by itself.
  const QList<QAction *> actions = mnuWindow->actions();
  for (qsizetype i = actions.indexOf(windowListStart_) + 1; i < actions.size(); ++i)
    delete actions[i];
  frmEdit *active = frame_.activeDocument();
  for (frmEdit *document : frame_.documents()) {
    QAction *entry = mnuWindow->addAction(literalCaption(document->Caption()));
    // Only the active entry carries a mark; the others show no empty box.
    entry->setCheckable(document == active);
    entry->setChecked(document == active);
    connect(entry, &QAction::triggered, this,
            [this, target = QPointer<frmEdit>(document)] {
              if (target) frame_.activateDocument(target);
            });
  }
}

void frmEdit::lockForSave(bool locked) {
  // A second lock in a row must not get past here: it would record the save's own lock as the
  // earlier state, and the text would stay locked for good.
  if (locked == lockedForSave_) return;
  lockedForSave_ = locked;
  if (locked) lockedBeforeSaving_ = txtEdit->Locked();
  // Unlocking goes back to the earlier state. A binary file was locked before, so false || true
  // keeps it locked; a plain text gets false || false and can be edited again.
  txtEdit->setLocked(locked || lockedBeforeSaving_);
}

bool frmEdit::isSaving() const { return documents_.runs(DocumentSet::JobKind::Save, &document_); }

bool frmEdit::askToClose() {
  if (isSaving()) return false;  // the save in progress ends first
  if (!isModified()) return true;
  app::MessagePrompt prompt;
  prompt.text = findopen::displayPath(Caption()) + QStringLiteral(" を保存しますか？");
  prompt.title = app::APP_TITLE;
  prompt.icon = app::MsgIcon::Question;
  prompt.buttons = app::MsgButtons::YesNoCancel;
  prompt.defaultButton = app::MsgAnswer::Yes;
  switch (frame_.dialogs().message(&frame_, prompt)) {
    // A save that does not report success keeps the window open, so the text is not lost with it.
    case app::MsgAnswer::Yes: return frame_.edit().SaveDocument(*this);
    case app::MsgAnswer::No: return true;
    default: return false;
  }
}

void frmEdit::closeEvent(QCloseEvent *event) {
  // This comes before askToClose, which also refuses during a save but would leave the close
  // forgotten instead of waiting.
  if (!frame_.isClosingAll() && isSaving()) {
    closeAfterSave();
    event->ignore();
    return;
  }
  if (frame_.isClosingAll() || askToClose()) {
    // The count is taken while this window should still be in the frame's list, so 1 means that it
    // is the last and no document is left for the buttons.
    if (frame_.documents().size() == 1)
      for (const QString &key : app::DOCUMENT_BUTTON_KEYS) frame_.setButtonEnabled(key, false);
    closed_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}

// No half-written file and no silence: the close is said to wait, and runs
// again once the save has ended (asking, should the text still differ).
void frmEdit::closeAfterSave() {
  frame_.setPanel1(QStringLiteral("保存が終わるのを待っています。終わるとこのウィンドウを閉じます。"));
  // Further close attempts during the same save show the message again but register no second
  // callback, so the close runs once.
  if (closeAfterSave_) return;
  closeAfterSave_ = true;
  documents_.whenEnded(DocumentSet::JobKind::Save, &document_, [window = QPointer<frmEdit>(this)] {
    if (!window) return;
    // Queued, so that the window closes from the event loop and not inside the callback that
    // reports the end of the save. With the window as context the call is dropped if the window
    // goes first, so the inner part needs no test of its own.
    QMetaObject::invokeMethod(window, [window] {
      // Cleared before the close, so that a close meeting yet another save can wait again.
      window->closeAfterSave_ = false;
      window->frame_.showActiveCaption();
      if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) sub->close();
    }, Qt::QueuedConnection);
  });
}

}  // namespace koromi::document
