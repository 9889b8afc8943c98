#pragma once
// How a file or folder name is shown to the user: in the find-and-open
// lists, in prompts and messages, wherever a path appears.

#include <QString>

namespace koromi::findopen {

// A name that is not UTF-8 is shown as Shift-JIS when it reads as such (an
// old archive's names); a byte that fits neither shows as U+FFFD. Control
// characters (a newline, a tab, ESC) show as their visible symbols of the
// Control Pictures block, so that a name stays on one line.
QString displayName(const QString &name);

// displayName applied to each component of a full path.
QString displayPath(const QString &path);

}  // namespace koromi::findopen
