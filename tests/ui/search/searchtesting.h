#pragma once
// Driving the Find and Replace dialogs of a started frame.

#include "framefixture.h"

#include "ui/app/appconstants.h"
#include "ui/document/documentview.h"
#include "ui/search/frmreplace.h"
#include "ui/search/frmsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace koromi::test {

// The document's selection as start and length.
using Sel = std::pair<qsizetype, qsizetype>;

inline Sel selectionOf(const document::frmEdit *doc) {
  return {doc->txtEdit->SelStart(), doc->txtEdit->SelLength()};
}

// The next control that the Tab key reaches.
inline QWidget *nextTabStop(QWidget *widget) {
  do widget = widget->nextInFocusChain();
  while (!(widget->focusPolicy() & Qt::TabFocus));
  return widget;
}

inline void select(document::frmEdit *doc, qsizetype start, qsizetype length) {
  doc->txtEdit->setSelStart(start);
  doc->txtEdit->setSelLength(length);
}

class SearchTest : public FrameTest {
 protected:
  // The active document holding text, selection (start, length).
  document::frmEdit *document(const QString &text, qsizetype start = 0, qsizetype length = 0) {
    document::frmEdit *doc = active();
    doc->txtEdit->setText(text);
    select(doc, start, length);
    return doc;
  }
  search::frmSearch *showSearch() {
    frame->showSearch();
    settle();
    return search::openDialog<search::frmSearch>(*frame);
  }
  search::frmReplace *showReplace() {
    frame->showReplace();
    settle();
    return search::openDialog<search::frmReplace>(*frame);
  }
  // Clicks a button that is expected to tell the end of the occurrences.
  void clickToEnd(QPushButton *button) {
    dialogs.message(app::MsgAnswer::OK);
    button->click();
  }
  int endMessages(const QString &text) const {
    int count = 0;
    for (const app::MessagePrompt &m : dialogs.messages()) {
      EXPECT_EQ(m.title, app::APP_TITLE);
      EXPECT_EQ(m.icon, app::MsgIcon::Information);
      EXPECT_EQ(m.buttons, app::MsgButtons::OK);
      count += m.text == text;
    }
    return count;
  }
  // The keyboard focus reaches the document's text box once the frame has
  // been activated.
  static bool hasFocus(const document::frmEdit *doc) {
    return QTest::qWaitFor([doc] { return QApplication::focusWidget() == doc->txtEdit->view(); },
                           2000);
  }
};

inline const QString FIND_END = QStringLiteral("文書の検索が終わりました。");
inline const QString REPLACE_END = QStringLiteral("文書の検索と置換が終わりました。");

}  // namespace koromi::test
