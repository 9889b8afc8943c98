#pragma once
// What a user sees of a dialog's layout, whatever its exact numbers: every
// control inside the dialog and clear of the others, no caption or text cut
// off, the focus moving through the controls in the given order, the dialog
// at a fixed size and inside the screen.

#include <QList>

class QWidget;

namespace koromi::test {

// `tabOrder`: the controls that take the focus, in the order Tab reaches them.
void expectLaidOutForTheUser(const QWidget &dialog, const QList<QWidget *> &controls,
                             const QList<QWidget *> &tabOrder);

}  // namespace koromi::test
