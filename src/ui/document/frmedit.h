#pragma once
// `frmEdit`: one document window, a view over one document. Its caption is
// the document's full path (or "(無題)") and follows its modified mark; its
// text box `txtEdit` shows and edits the document's text.

#include "ui/document/firstinvalidbyte.h"
#include "core/document/document.h"

#include <QList>
#include <QWidget>


class QAction;
class QMenu;

namespace koromi::app { class frmMain; }

namespace koromi::document {

class DocumentSet;
class TextBox;

class frmEdit : public QWidget {
  Q_OBJECT
 public:
  // The window's document joins `documents` and leaves it with the window.
  frmEdit(app::frmMain &frame, DocumentSet &documents, QWidget *parent = nullptr);
  ~frmEdit() override;

  // Puts what was read from the file at path (ReadDocumentFile) into the
  // window, or leaves it untitled when path is empty. On a failure the
  // window shows nothing of the file.
  Document::LoadResult Load(const QString &path, ReadResult read, DocumentQuestions &questions);

  QString Caption() const;
  // Names the document without writing it ("(無題)": untitled again).
  void setCaption(const QString &caption);
  bool isModified() const { return document_.isModified(); }
  Document &document() { return document_; }
  const Document &document() const { return document_; }
  // Shows the document's caption and modified mark as they are now, after
  // a save or a load, and tells of a mark that changed.
  void showDocumentState();
  // Lets the text as it stands go: the user chose not to keep it, so the
  // window no longer counts as modified.
  void discardChanges();

  TextBox *txtEdit = nullptr;

  // Whether a command may change the text. A binary file's text only
  // stands for its bytes, so it takes no change from any route; the user is
  // then told why, once for each attempt.
  bool mayChange();

  // How panel 1 shows the form after the caption; empty when untitled. It
  // ends in "不正なバイトあり" while the text holds a byte that the form
  // could not read, and its tooltip then says where the first one stands.
  QString formName() const;
  QString formToolTip() const;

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

  // While a job writes the text, the text is locked; a close waits for the
  // job to end.
  void lockForSave(bool locked);
  bool isSaving() const;

  // The save prompt: whether the window may close. Yes saves; the window
  // may close only when that save completed. False while a save runs.
  bool askToClose();
  // Set once the window has agreed to close; it is gone from then on.
  bool isClosed() const { return closed_; }

 signals:
  void modifiedChanged(bool modified);
  // formName() changed by an edit.
  void formNameChanged();

 protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildMenus();
  void buildContextMenu();
  void listWindows();
  void Change();
  void popUpContextMenu(const QPoint &globalPos);
  void tellChangeRefused();
  bool holdsInvalidBytes() const;
  void closeAfterSave();

  app::frmMain &frame_;
  DocumentSet &documents_;
  Document &document_;
  QList<QMenu *> menuBar_;
  QAction *windowListStart_ = nullptr;
  bool closed_ = false;
  QString shownCaption_;  // the caption the title bar shows, as drawn last
  FirstInvalidByte invalid_;
  bool lockedForSave_ = false;
  bool lockedBeforeSaving_ = false;
  bool closeAfterSave_ = false;  // a close waits for the save to end
};

}  // namespace koromi::document
