/*
 * Opens the terminal, attaches it to the console layer while the key loop runs, and returns 1 when
 * no terminal is usable.
 */
#include <unistd.h>

#include <cstdio>

#include "console/console.hpp"
#include "console/tty.hpp"
#include "menu.hpp"

int main() {
  const char* why = "";
  std::unique_ptr<console::Terminal> terminal = console::open_tty(why);
  if (!terminal) {
    std::fprintf(stderr, "cartmenu: %s\n", why);
    return 1;
  }
  console::attach(terminal.get());
  console::set_stdout_on_screen(isatty(STDOUT_FILENO) == 1);
  menu::run();
  console::attach(nullptr);
  return 0;
}
