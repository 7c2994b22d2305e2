#include "console/tty.hpp"

namespace console {

std::unique_ptr<Terminal> open_tty(const char*& why) {
  why = "no terminal backend yet";
  return nullptr;
}

}  // namespace console
