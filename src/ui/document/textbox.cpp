#include "document/textbox.h"

#include "document/editorview.h"
#include "document/textfile.h"
#include "document/widgettext.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace koromi {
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

// The cursor's selection gives way to text, as one undo step.
void replaceSelection(QTextCursor &c, const QString &text) {
  c.beginEditBlock();
  if (text.isEmpty())
    c.removeSelectedText();
  else
    c.insertText(widgettext::toWidget(text));
  c.endEditBlock();
}

}  // namespace

TextBox::TextBox(QWidget *parent) : QWidget(parent), view_(new EditorView(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
  connect(view_->document(), &QTextDocument::contentsChange, this,
          [this](int position, int removed, int added) {
            textCacheValid_ = false;
            trackAltForms(position, removed, added);
          });
  connect(view_, &QPlainTextEdit::textChanged, this, &TextBox::Change);
  connect(view_, &EditorView::rightButtonPressed, this, &TextBox::rightButtonPressed);
  connect(view_, &EditorView::contextMenuKeyPressed, this, &TextBox::contextMenuKeyPressed);
}

QString TextBox::Text() const {
  if (!textCacheValid_) {
    textCache_ = widgettext::fromWidget(view_->document()->toRawText());
    textCacheValid_ = true;
  }
  return textCache_;
}

bool TextBox::isEmpty() const { return view_->document()->characterCount() <= 1; }

void TextBox::setText(const QString &text) {
  const QString before = Text();
  const Middle m = differingMiddle(before, text);
  if (m.prefix == m.oldEnd && m.prefix == m.newEnd) return;  // nothing differs
  replaceRange(m.prefix, m.oldEnd, text.mid(m.prefix, m.newEnd - m.prefix));
}

void TextBox::replaceRange(qsizetype from, qsizetype to, const QString &text) {
  QTextCursor c(view_->document());
  c.setPosition(toWidgetPos(from));
  c.setPosition(toWidgetPos(to), QTextCursor::KeepAnchor);
  replaceSelection(c, text);
}

void TextBox::load(const DocumentText &document) {
  view_->setPlainText(widgettext::toWidget(document.text));
  textCache_ = document.text;
  textCacheValid_ = true;
  // Remembered positions move from the file's text to the view's, where each
  // CR LF before them is one paragraph break.
  altForms_.clear();
  altForms_.reserve(document.altForms.size());
  qsizetype scanned = 0, breaks = 0;
  const QStringView text(document.text);
  for (const cp932::AltForm &form : document.altForms) {
    for (; scanned < form.pos; ++scanned)
      if (text[scanned] == u'\r' && scanned + 1 < text.size() && text[scanned + 1] == u'\n') {
        ++breaks;
        ++scanned;
      }
    altForms_.push_back({form.pos - breaks, form.bytes});
  }
}

std::vector<cp932::AltForm> TextBox::altForms() const {
  std::vector<cp932::AltForm> forms;
  forms.reserve(altForms_.size());
  for (const cp932::AltForm &form : altForms_) forms.push_back({toTextPos(int(form.pos)), form.bytes});
  return forms;
}

void TextBox::trackAltForms(int position, int removed, int added) {
  if (altForms_.empty()) return;
  auto byPos = [](const cp932::AltForm &f, qsizetype p) { return f.pos < p; };
  auto first = std::lower_bound(altForms_.begin(), altForms_.end(), qsizetype(position), byPos);
  auto last = std::lower_bound(first, altForms_.end(), qsizetype(position) + removed, byPos);
  first = altForms_.erase(first, last);
  for (auto it = first; it != altForms_.end(); ++it) it->pos += added - removed;
}

qsizetype TextBox::toTextPos(int widgetPos) const {
  const QTextBlock block = view_->document()->findBlock(widgetPos);
  if (!block.isValid()) return Text().size();
  return widgetPos + block.blockNumber();
}

int TextBox::toWidgetPos(qsizetype textPos) const {
  const QTextDocument *doc = view_->document();
  // The block whose text starts at or before textPos: block k starts at
  // position() + k in the text, each earlier break being a CR LF there.
  int lo = 0, hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (doc->findBlockByNumber(mid).position() + mid <= textPos)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  const qsizetype offset = std::clamp<qsizetype>(textPos - (block.position() + lo), 0, block.length() - 1);
  return int(block.position() + offset);
}

qsizetype TextBox::SelStart() const { return toTextPos(view_->textCursor().selectionStart()); }

qsizetype TextBox::SelLength() const {
  const QTextCursor c = view_->textCursor();
  return toTextPos(c.selectionEnd()) - toTextPos(c.selectionStart());
}

void TextBox::setSelStart(qsizetype start) {
  QTextCursor c = view_->textCursor();
  c.setPosition(toWidgetPos(std::max<qsizetype>(start, 0)));
  view_->setTextCursor(c);
}

void TextBox::setSelLength(qsizetype length) {
  QTextCursor c = view_->textCursor();
  const qsizetype start = SelStart();
  c.setPosition(toWidgetPos(start));
  c.setPosition(toWidgetPos(start + std::max<qsizetype>(length, 0)), QTextCursor::KeepAnchor);
  view_->setTextCursor(c);
}

QString TextBox::SelText() const { return widgettext::fromWidget(view_->textCursor().selectedText()); }

void TextBox::setSelText(const QString &text) {
  QTextCursor c = view_->textCursor();
  replaceSelection(c, text);
  view_->setTextCursor(c);
}

bool TextBox::Locked() const { return view_->isLocked(); }
void TextBox::setLocked(bool locked) { view_->setLocked(locked); }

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

}  // namespace koromi
