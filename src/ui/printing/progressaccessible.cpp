/*
 * Presents a line edit to assistive technology as a progress bar. showAsProgressBar() stores the
 * maximum as a property on the box, which is also how progressFactory() recognises it;
 * ProgressAccessible reads value and maximum from the box at each query, so no second copy can go
 * stale. A change of the text is announced as a change of value.
 */
#include "ui/printing/progressaccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace koromi::printing {
namespace {

constexpr const char *MaximumProperty = "koromiProgressMaximum";

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::ProgressBar) {}

  QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
  QString text(QAccessible::Text t) const override {
    // Five blocks are read as 5 instead of as five block characters.
    if (t == QAccessible::Value) return QString::number(box()->text().size());
    return QAccessibleWidget::text(t);
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    // With two base classes the cast moves the pointer to the value interface; a plain this would
    // lose that offset in the void pointer.
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QVariant currentValue() const override { return int(box()->text().size()); }
  void setCurrentValue(const QVariant &) override {}  // the job alone moves it
  QVariant maximumValue() const override { return box()->property(MaximumProperty); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *progressFactory(const QString &, QObject *object) {
  auto *box = qobject_cast<QLineEdit *>(object);
  if (box && box->property(MaximumProperty).isValid()) return new ProgressAccessible(box);
  // Null lets Qt go on to its other factories for this object.
  return nullptr;
}

}  // namespace

void showAsProgressBar(QLineEdit *box, int maximum) {
  static const bool installed = [] {
    QAccessible::installFactory(progressFactory);
    return true;
  }();
  (void)installed;
  box->setProperty(MaximumProperty, maximum);
  QObject::connect(box, &QLineEdit::textChanged, box, [box] {
    QAccessibleValueChangeEvent changed(box, int(box->text().size()));
    QAccessible::updateAccessibility(&changed);
  });
}

}  // namespace koromi::printing
