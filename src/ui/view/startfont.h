#pragma once
#include <QFont>

#include <thread>

namespace koromi::view {

// A new text box's font: "ＭＳ ゴシック" 11.25 pt where it is installed,
// otherwise the closest installed Japanese monospace face (IPAGothic has the
// same metrics).
QFont startFont();

// Reads the system's font configuration on a worker, before the
// application exists: connecting to the display takes longer, and the
// first text measured afterwards finds the configuration read. The thread
// touches nothing of Qt.
std::jthread readFontConfigurationAhead();

}  // namespace koromi::view
