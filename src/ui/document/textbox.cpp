/*
 * Passes text, selection, undo, font and colour calls on to the DocumentView it creates, and
 * relays that view's signals as its own. It keeps no text or selection itself, so positions are
 * read back from the view on each call. SelStart and SelLength are worked out from the view's two
 * selection ends, and setting a selection through them takes two calls, start before length.
 */
#include "ui/document/textbox.h"

#include "ui/document/documentview.h"
#include "core/document/textfile.h"

#include <QFontInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace koromi::document {
TextBox::TextBox(TextBuffer &buffer, QWidget *parent)
    : QWidget(parent), view_(new DocumentView(buffer, this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Focus given to the box goes to the view, where typing has to arrive.
  setFocusProxy(view_);
  connect(view_, &DocumentView::contentsChanged, this, &TextBox::Change);
  connect(view_, &DocumentView::rightButtonPressed, this, &TextBox::rightButtonPressed);
  connect(view_, &DocumentView::contextMenuKeyPressed, this, &TextBox::contextMenuKeyPressed);
}

QString TextBox::Text() const { return view_->text(); }

bool TextBox::isEmpty() const { return view_->textLength() == 0; }

QStringView TextBox::textView() const { return view_->text(); }

void TextBox::setText(const QString &text) { view_->setText(text); }

void TextBox::replaceRange(qsizetype from, qsizetype to, const QString &text) {
  view_->replaceRange(from, to, text);
}

void TextBox::replaceRuns(std::vector<TextRun> runs, QString inserted) {
  view_->replaceRuns(std::move(runs), std::move(inserted));
}

void TextBox::transformText(const std::function<QString(QStringView)> &map) {
  view_->transformText(map);
}

void TextBox::load(DocumentText &document) {
  // The exchange leaves `document.paragraphs` empty; a plain move would leave the optional
  // engaged, with a moved-from index in it.
  view_->load(document.text, document.altForms, std::exchange(document.paragraphs, std::nullopt));
}

const std::vector<cp932::AltForm> &TextBox::altForms() const { return view_->buffer().altForms(); }

qsizetype TextBox::SelStart() const { return view_->selectionStart(); }
qsizetype TextBox::SelLength() const { return view_->selectionEnd() - view_->selectionStart(); }

void TextBox::setSelStart(qsizetype start) { view_->select(start, start); }

// The start must be set first, since setSelStart drops any length: setSelStart(5) and then
// setSelLength(3) selects units 5 to 8, end exclusive. A negative length counts as 0.
void TextBox::setSelLength(qsizetype length) {
  const qsizetype start = SelStart();
  view_->select(start, start + std::max<qsizetype>(length, 0));
}

// textRange takes a start and a length, unlike replaceRange and select, which take two ends.
QString TextBox::SelText() const { return view_->textRange(SelStart(), SelLength()); }

void TextBox::setSelText(const QString &text) {
  // Read before the edit, because the caret is placed from the old start: replacing 3 units at 4
  // by a text of 2 puts it at 6.
  const qsizetype start = SelStart();
  view_->replaceRange(start, start + SelLength(), text);
  view_->select(start + text.size(), start + text.size());
}

void TextBox::Undo() { view_->undo(); }
void TextBox::Redo() { view_->redo(); }
bool TextBox::isUndoAvailable() const { return view_->isUndoAvailable(); }
void TextBox::clearUndo() { view_->clearUndo(); }
QString TextBox::preeditText() const { return view_->preeditText(); }

bool TextBox::Locked() const { return view_->isLocked(); }
void TextBox::setLocked(bool locked) { view_->setLocked(locked); }

QString TextBox::lineBreak() const { return view_->lineBreak(); }
void TextBox::setLineBreak(const QString &lineBreak) { view_->setLineBreak(lineBreak); }

QFont TextBox::Font() const {
  QFont font = view_->font();
  // The requested family may not be installed; QFontInfo names the one Qt found for it.
  font.setFamily(QFontInfo(font).family());
  return font;
}

void TextBox::setFont(const QFont &font) { view_->setFont(font); }

QColor TextBox::ForeColor() const { return view_->palette().color(QPalette::Active, QPalette::Text); }
void TextBox::setForeColor(const QColor &color) { setViewColor(QPalette::Text, color); }
QColor TextBox::BackColor() const { return view_->palette().color(QPalette::Active, QPalette::Base); }
void TextBox::setBackColor(const QColor &color) { setViewColor(QPalette::Base, color); }

// The same colour whether or not the window is the active one.
void TextBox::setViewColor(QPalette::ColorRole role, const QColor &color) {
  QPalette p = view_->palette();
  p.setColor(QPalette::Active, role, color);
  p.setColor(QPalette::Inactive, role, color);
  view_->setPalette(p);
}

void TextBox::SetFocus() { view_->setFocus(Qt::OtherFocusReason); }

}  // namespace koromi::document
