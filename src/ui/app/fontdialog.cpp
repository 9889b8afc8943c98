/*
 * Adapts Qt's own font dialog to a document's font by reaching into its widgets by grid position.
 * The constructor presets the family, face, size, sample and Japanese style labels, and chosen()
 * later reads the widgets back. The face found selected after presetting is remembered, so that
 * chosen() can tell a user's change from Qt's substitution. Style names are translated for display
 * alone: the list's model keeps Qt's names, which the comparisons use. The dialog is held by
 * reference and must outlive the preset.
 */
#include "ui/app/fontdialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>

#include <climits>
#include <cmath>

namespace koromi::app {
namespace {

// Qt's dialog lays out its name, style and size boxes in a grid: the edits in
// row 1, the lists in row 2, in columns 0, 2 and 4.
enum Column { FamilyColumn = 0, StyleColumn = 2, SizeColumn = 4 };

// Yields null when the layout is no grid, the cell is empty or its widget is of another type, so a
// caller must check before use.
template <class Widget>
Widget *gridWidget(const QFontDialog &dialog, int row, Column column) {
  auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
  QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
  return item ? qobject_cast<Widget *>(item->widget()) : nullptr;
}

QLineEdit *editOf(const QFontDialog &dialog, Column column) {
  return gridWidget<QLineEdit>(dialog, 1, column);
}
QListView *listOf(const QFontDialog &dialog, Column column) {
  return gridWidget<QListView>(dialog, 2, column);
}

class JapaneseStyleNames : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant &value, const QLocale &) const override {
    return japaneseStyleName(value.toString());
  }
};

// The face of the family nearest in weight, of the same slant where the
// family has one (Qt's own guess may land on Bold for a regular font).
QString matchingStyle(const FontChoice &font) {
  // With Qt's weights of 400 for Normal and 700 for Bold, the slant penalty of 9000 outweighs the
  // weight difference. For a regular italic font, Regular scores 9000, Italic 0 and Bold Italic
  // 300, so Italic wins; in a family without italics Regular (9000) still beats Bold (9300).
  const int wanted = font.bold ? QFont::Bold : QFont::Normal;
  const int otherSlant = 10 * QFont::Black;
  QString best;
  int bestDistance = INT_MAX;
  for (const QString &style : QFontDatabase::styles(font.name)) {
    const int distance = std::abs(QFontDatabase::weight(font.name, style) - wanted) +
                         (QFontDatabase::italic(font.name, style) != font.italic ? otherSlant : 0);
    // Strictly less, so the first of equally near faces wins; a family with no styles leaves the
    // result empty.
    if (distance < bestDistance) best = style, bestDistance = distance;
  }
  return best;
}

void selectStyle(QListView &styles, const QString &style) {
  const QAbstractItemModel *names = styles.model();
  for (int row = 0; names && row < names->rowCount(); ++row)
    if (names->index(row, 0).data().toString() == style) styles.setCurrentIndex(names->index(row, 0));
}

// Shows a style name in Japanese each time Qt writes the English one.
void translateStyleBox(QLineEdit &box) {
  // setText() fires textChanged again, but the translated words are not keys of the table, so the
  // second pass finds nothing to change and the recursion ends.
  QObject::connect(&box, &QLineEdit::textChanged, &box, [&box](const QString &text) {
    const QString japanese = japaneseStyleName(text);
    if (japanese != text) box.setText(japanese);
  });
  box.setText(japaneseStyleName(box.text()));
}

void showJapaneseSample(QFontDialog &dialog) {
  for (auto *sampleBox : dialog.findChildren<QGroupBox *>())
    if (auto *sample = sampleBox->findChild<QLineEdit *>())
      sample->setText(QStringLiteral("Aa あぁアァ亜宇"));
}

// Six significant digits without trailing zeros: 11.25 gives "11.25", 11 gives "11".
QString sizeText(float size) { return QString::number(double(size), 'g', 6); }

}  // namespace

QString japaneseStyleName(const QString &style) {
  static const QHash<QString, QString> words{
      {QStringLiteral("Regular"), QStringLiteral("標準")},
      {QStringLiteral("Normal"), QStringLiteral("標準")},
      {QStringLiteral("Roman"), QStringLiteral("標準")},
      {QStringLiteral("Book"), QStringLiteral("標準")},
      {QStringLiteral("Bold"), QStringLiteral("太字")},
      {QStringLiteral("Italic"), QStringLiteral("斜体")},
      {QStringLiteral("Oblique"), QStringLiteral("斜体")},
      {QStringLiteral("Thin"), QStringLiteral("極細")},
      {QStringLiteral("ExtraLight"), QStringLiteral("極細")},
      {QStringLiteral("Light"), QStringLiteral("細字")},
      {QStringLiteral("DemiLight"), QStringLiteral("やや細字")},
      {QStringLiteral("Medium"), QStringLiteral("中太")},
      {QStringLiteral("DemiBold"), QStringLiteral("やや太字")},
      {QStringLiteral("SemiBold"), QStringLiteral("やや太字")},
      {QStringLiteral("ExtraBold"), QStringLiteral("極太")},
      {QStringLiteral("Black"), QStringLiteral("極太")},
      {QStringLiteral("Heavy"), QStringLiteral("極太")}};
  // Translates word by word, so "Bold Italic" becomes "太字 斜体"; an unknown word stays as it is, as
  // in "Condensed 太字".
  QStringList parts = style.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (QString &part : parts) part = words.value(part, part);
  return parts.join(QLatin1Char(' '));
}

FontDialogPreset::FontDialogPreset(QFontDialog &dialog, const FontChoice &initial)
    : dialog_(dialog), initial_(initial) {
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  QFont start(initial.name);
  if (initial.size > 0) start.setPointSizeF(initial.size);
  start.setBold(initial.bold);
  start.setItalic(initial.italic);
  dialog.setCurrentFont(start);

  QListView *styles = listOf(dialog, StyleColumn);
  presetStyle_ = matchingStyle(initial);
  if (styles && !presetStyle_.isEmpty()) selectStyle(*styles, presetStyle_);
  // Reads back what is really selected: the wanted face may have no row in the list, and keeping
  // its name would make chosen() see a change nobody made.
  presetStyle_ = currentStyle();
  if (styles) styles->setItemDelegate(new JapaneseStyleNames(styles));
  if (QLineEdit *styleBox = editOf(dialog, StyleColumn)) translateStyleBox(*styleBox);
  if (QLineEdit *sizeBox = editOf(dialog, SizeColumn); sizeBox && initial.size > 0)
    sizeBox->setText(sizeText(initial.size));
  showJapaneseSample(dialog);
}

QString FontDialogPreset::currentStyle() const {
  QListView *styles = listOf(dialog_, StyleColumn);
  return styles ? styles->currentIndex().data().toString() : QString();
}

FontChoice FontDialogPreset::chosen() const {
  const QFont font = dialog_.currentFont();
  FontChoice choice = initial_;
  const QLineEdit *familyBox = editOf(dialog_, FamilyColumn);
  const QString family = familyBox ? familyBox->text() : font.family();
  // fontconfig may show the family by its Japanese name ("IPAゴシック").
  const bool sameFamily = family.compare(initial_.name, Qt::CaseInsensitive) == 0 ||
                          QFontInfo(QFont(family)).family() == QFontInfo(QFont(initial_.name)).family();
  if (!sameFamily) choice.name = font.family();
  // A document may ask for regular in a family that has only a Bold face; unless the family or
  // face changed, its own flags stay instead of that face's.
  if (choice.name != initial_.name || currentStyle() != presetStyle_) {
    choice.bold = font.bold();
    choice.italic = font.italic();
  }
  // The box's text keeps fractions such as 11.25. Empty text, a non-number, zero or a negative
  // falls back to the size of the dialog's font.
  bool isNumber = false;
  const QLineEdit *sizeBox = editOf(dialog_, SizeColumn);
  const float size = sizeBox ? sizeBox->text().toFloat(&isNumber) : 0;
  choice.size = isNumber && size > 0 ? size : float(font.pointSizeF());
  return choice;
}

}  // namespace koromi::app
