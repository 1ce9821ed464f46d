#pragma once

#include <ostream>

#include "app/reader/command_line.h"

namespace app {

// The program with its window: the Device on the desktop's environment (the machine's clock, the Qt shell,
// the system beep, this machine's unit id, the simulated compass and RF reader), one window per data folder
// (a second start brings the first window to the front), and with --control the control socket. Returns the
// exit status; needs a display (the caller checks).
int RunWindow(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

// True when a window can be shown: an X11 or Wayland display, or a Qt platform chosen by QT_QPA_PLATFORM.
bool DisplayAvailable();

}  // namespace app
