// What the end-to-end suites share: crafted ROM images, the menu started in
// a folder inside tmux, and the layout facts every suite looks at.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.hpp"
#include "support/tmux.hpp"

namespace e2e {

using namespace testing_support;

// A 32 KiB image in the plain layout: byte 3 (0xC2) picks the last row of
// the probe's table and byte 6 (0xFF) sends it to the title at 0x7FC0.
inline std::string lorom_image(std::string_view title) {
  std::string bytes(0x8000, '\0');
  const char start[] = "\x78\x18\xFB\xC2\x30\xA2\xFF";
  bytes.replace(0, 7, start, 7);
  bytes.replace(0x7FC0, title.size(), title);
  return bytes;
}

struct Rom {
  std::string name;
  std::string title;
};

// One file in each pattern's group, so their order in the list is fixed
// whatever order the directory keeps them in.
inline const std::vector<Rom>& five_roms() {
  static const std::vector<Rom> roms = {{"quest.1", "PIXEL QUEST"},
                                        {"caverns.smc", "CRYSTAL CAVERNS"},
                                        {"dragon.fig", "DRAGONET ISLE"},
                                        {"meadow.sfc", "MEADOW RUN"},
                                        {"STARSHPA", "STARSHIP ALPHA"}};
  return roms;
}

inline void write_roms(const TempDir& dir, const std::vector<Rom>& roms) {
  for (const Rom& rom : roms) write_file(dir / rom.name, lorom_image(rom.title));
}

// The menu in `directory`, with `after` appended to its shell command line.
inline TmuxOptions menu_in(const std::string& directory, std::string_view after = "") {
  TmuxOptions options;
  options.directory = directory;
  options.command = shell_quote(cartmenu_binary()) + std::string(after);
  return options;
}

// Both panels are up: the list's caption, the help box and the last rows
// of the options panel (the terminal is painted from the top down).
inline bool menu_drawn(const TermScreen& screen) {
  return screen.text(1, 8, 14) == "Run This----->" &&
         screen.text(43, 5, 20) == "W Write list of roms" &&
         screen.text(42, 17, 30) == "l Automatic Joystick emultaion" &&
         screen.text(2, 24, 13) == "d Force NTSC ";
}

// An entry as the list panel lays it out in columns 1-34.
inline std::string entry_text(const Rom& rom) {
  char line[64];
  std::snprintf(line, sizeof line, "%12s %21s", rom.name.c_str(), rom.title.c_str());
  return line;
}

inline std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// Waits for the screen to satisfy `ready`; on a time-out says what was
// awaited and shows the last screen.
template <typename Ready>
::testing::AssertionResult comes(Tmux& tmux, Ready ready, std::string_view what) {
  if (tmux.wait_until(ready)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "; " << tmux.dump();
}

inline ::testing::AssertionResult menu_comes(Tmux& tmux) {
  return comes(tmux, menu_drawn, "both panels");
}

}  // namespace e2e
