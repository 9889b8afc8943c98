#pragma once
// How the find-and-open lists show a file or folder name.

#include <QString>

namespace koromi::findopen {

// A name that is not UTF-8 is shown as Shift-JIS when it reads as such (an
// old archive's names); a byte that fits neither shows as U+FFFD.
QString displayName(const QString &name);

// displayName applied to each component of a full path.
QString displayPath(const QString &path);

}  // namespace koromi::findopen
