#pragma once
#include <QFont>

namespace koromi::view {

// A new text box's font: "ＭＳ ゴシック" 11.25 pt where it is installed,
// otherwise the closest installed Japanese monospace face (IPAGothic has the
// same metrics).
QFont startFont();

}  // namespace koromi::view
