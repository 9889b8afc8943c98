#include "document/textbox.h"

#include "document/documentview.h"
#include "document/textfile.h"

#include <QFontInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace koromi::document {
namespace {

bool splitsCrLf(QStringView s, qsizetype at) {
  return at > 0 && at < s.size() && s[at - 1] == u'\r' && s[at] == u'\n';
}

// The smallest differing middle of two texts, never cutting a CR LF in two.
struct Middle {
  qsizetype prefix, oldEnd, newEnd;
};

Middle differingMiddle(QStringView before, QStringView after) {
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first -
                     before.begin();
  while (splitsCrLf(before, prefix) || splitsCrLf(after, prefix)) --prefix;
  const qsizetype room = shorter - prefix;
  qsizetype suffix = std::mismatch(before.rbegin(), before.rbegin() + room, after.rbegin()).first -
                     before.rbegin();
  while (suffix > 0 && (splitsCrLf(before, before.size() - suffix) ||
                        splitsCrLf(after, after.size() - suffix)))
    --suffix;
  return {prefix, before.size() - suffix, after.size() - suffix};
}

}  // namespace

TextBox::TextBox(QWidget *parent) : QWidget(parent), view_(new DocumentView(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
  connect(view_, &DocumentView::contentsChanged, this,
          [this](qsizetype position, qsizetype removed, qsizetype added) {
            trackAltForms(position, removed, added);
            emit Change();
          });
  connect(view_, &DocumentView::rightButtonPressed, this, &TextBox::rightButtonPressed);
  connect(view_, &DocumentView::contextMenuKeyPressed, this, &TextBox::contextMenuKeyPressed);
}

QString TextBox::Text() const { return view_->text(); }

bool TextBox::isEmpty() const { return view_->textLength() == 0; }

void TextBox::setText(const QString &text) {
  const Middle m = differingMiddle(view_->text(), text);
  if (m.prefix == m.oldEnd && m.prefix == m.newEnd) return;  // nothing differs
  replaceRange(m.prefix, m.oldEnd, text.mid(m.prefix, m.newEnd - m.prefix));
}

void TextBox::replaceRange(qsizetype from, qsizetype to, const QString &text) {
  view_->replaceRange(from, to, text);
}

void TextBox::load(const DocumentText &document) {
  altForms_.clear();  // none of the old text's forms survive
  view_->load(document.text);
  altForms_ = document.altForms;
}

std::vector<cp932::AltForm> TextBox::altForms() const { return altForms_; }

void TextBox::trackAltForms(qsizetype position, qsizetype removed, qsizetype added) {
  if (altForms_.empty()) return;
  auto byPos = [](const cp932::AltForm &f, qsizetype p) { return f.pos < p; };
  auto first = std::lower_bound(altForms_.begin(), altForms_.end(), position, byPos);
  auto last = std::lower_bound(first, altForms_.end(), position + removed, byPos);
  first = altForms_.erase(first, last);
  for (auto it = first; it != altForms_.end(); ++it) it->pos += added - removed;
}

qsizetype TextBox::SelStart() const { return view_->selectionStart(); }
qsizetype TextBox::SelLength() const { return view_->selectionEnd() - view_->selectionStart(); }

void TextBox::setSelStart(qsizetype start) { view_->select(start, start); }

void TextBox::setSelLength(qsizetype length) {
  const qsizetype start = SelStart();
  view_->select(start, start + std::max<qsizetype>(length, 0));
}

QString TextBox::SelText() const { return view_->textRange(SelStart(), SelLength()); }

void TextBox::setSelText(const QString &text) {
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
