#pragma once
// The whole program: start-up, the event loop and the end. Takes no
// command-line arguments and reads no settings.

#include <functional>

namespace koromi::app {

class frmMain;

// `beforeShow` sees the frame made and not yet shown: a benchmark sizes and
// watches it there; the program passes none.
int runProgram(int argc, char **argv, const std::function<void(frmMain &)> &beforeShow = {});

}  // namespace koromi::app
