// The real terminal: ncursesw on the controlling terminal (/dev/tty).
#pragma once

#include <memory>

#include "console/console.hpp"

namespace console {

// Open the controlling terminal in the menu's mode and install the signal
// handlers that restore it on every way out. Returns nullptr, with a reason
// in `why`, when there is no usable terminal.
std::unique_ptr<Terminal> open_tty(const char*& why);

}  // namespace console
