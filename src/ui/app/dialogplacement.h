#pragma once
// Find, Replace and find-and-open open over the frame's workspace and stand
// beside what the user is looking at, never on it: not over the caret's
// line of the active document, not over the frame's menu bar or toolbar.

#include <QRect>

class QWidget;

namespace koromi::app {

class frmMain;

// Where a dialog whose frame is `dialog` should stand so as not to cover
// `avoid`, inside `screen`: where it is if that is clear, else below, above,
// to the right or to the left of `avoid`; if nothing is clear, where it
// covers least.
QPoint clearOf(const QRect &dialog, const QRect &avoid, const QRect &screen);

// The caret's line across the text of the active document, on the screen;
// empty when no document is open.
QRect activeTextLine(const frmMain &frame);

// Moves the dialog off the active document's caret line, over the frame's
// workspace where it fits there, else below the frame's toolbar.
void moveClearOfText(QWidget &dialog, const frmMain &frame);

// The first time the dialog is shown it stands in the middle of the
// workspace; each time, it first moves off the caret line.
void placeClearOfTextWhenShown(QWidget &dialog, const frmMain &frame);

}  // namespace koromi::app
