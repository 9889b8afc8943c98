#pragma once
// The eight toolbar pictures, drawn in code: a blank sheet, an opening folder
// with an arrow, a floppy disk, a printer, scissors, two sheets, a clipboard
// with a sheet and binoculars.

#include <QIcon>
#include <QPalette>

namespace koromi::app {

// Picture n (1..8) for 16 x 16 logical pixels, crisp at device pixel ratios
// 1, 1.5, 2 and 3. QIcon::Normal holds the black, white and grey version;
// QIcon::Active the colour one that a toolbar shows under the pointer.
// Outlines are black on a light toolbar and take the window's text colour on
// a dark one (`palette`, by default the application's). Outside 1..8 the icon
// is null.
QIcon toolbarIcon(int n, const QPalette &palette = QPalette());

}  // namespace koromi::app
