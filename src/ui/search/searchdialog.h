#pragma once
// What the Find and Replace dialogs share: a small modeless window owned by
// the frame, laid out in twips, whose every click works on the frame's active
// document window at that moment and hands the focus back to it.

#include "core/search/compare.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace koromi::document { class frmEdit; class TextBox; }
namespace koromi::app { class frmMain; }

namespace koromi::search {


class SearchDialog : public QDialog {
  Q_OBJECT
 public:
  // Set once Cancel, Esc or the close box has closed the dialog; it is
  // deleted soon after and must not be shown again.
  bool isClosed() const { return closed_; }
  void done(int result) override;

  // The controls both dialogs have.
  QLineEdit *txtSearch = nullptr;
  QCheckBox *chkKubetu = nullptr;
  QCheckBox *chkTop = nullptr;

 protected:
  SearchDialog(app::frmMain &frame, const QString &caption, int widthTwips, int heightTwips);

  // Controls placed at left, top with width × height, all in twips.
  QLabel *addLabel(const QString &caption, int left, int top, int width, int height,
                   Qt::Alignment alignment = Qt::AlignLeft);
  QLineEdit *addTextBox(int left, int top, int width, int height);
  QCheckBox *addCheckBox(const QString &caption, int left, int top, int width, int height);
  QPushButton *addButton(const QString &caption, int left, int top, int width, int height);
  static void setTabOrder(const QList<QWidget *> &order);

  // The selected text of the active document, or nothing without one.
  QString selectedTextOfDocument() const;
  // Checked distinguishes case, width and kana: the exact comparison.
  CompareMode mode() const;
  document::frmEdit *document() const;

  // The Find button: selects the next occurrence behind the document's
  // selection (or from the top once), or tells that there is none.
  void findNext(document::frmEdit &document, const QString &endMessage);
  static void selectMatch(document::TextBox &box, const Match &match);
  void tellEnd(const QString &message);
  // Back to the document's text box, so typing goes on where the match is.
  void focusDocument();

  app::frmMain &frame_;

 private:
  bool closed_ = false;
};

// The dialog of type T that is open, or nullptr.
template <typename T>
T *openDialog(QObject &owner) {
  for (T *dialog : owner.findChildren<T *>(QString(), Qt::FindDirectChildrenOnly))
    if (!dialog->isClosed()) return dialog;
  return nullptr;
}

}  // namespace koromi::search
