// What the end-to-end suites share: crafted ROM images, the menu started in
// a folder inside tmux, and the layout facts every suite looks at.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.hpp"
#include "support/tmux.hpp"

namespace e2e {

using namespace testing_support;

inline constexpr std::string_view kFarewell = "HAVE A NICE GOOD. \n \nEsecution terminated. \n";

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
// of the options panel, down to the bottom-right cell (the terminal is
// painted from the top down).
inline bool menu_drawn(const TermScreen& screen) {
  return screen.text(1, 8, 14) == "Run This----->" &&
         screen.text(43, 5, 20) == "W Write list of roms" &&
         screen.text(42, 17, 30) == "l Automatic Joystick emultaion" &&
         screen.text(2, 24, 13) == "d Force NTSC " &&
         screen.at(80, 25).background() == screen.at(1, 9).background();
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

// A row of a table of cases: its name names the case and is all that a
// failure message shows of the row.
struct Named {
  const char* name;
};
inline std::ostream& operator<<(std::ostream& out, const Named& row) {
  return out << row.name;
}
// For INSTANTIATE_TEST_SUITE_P: every case named after its row.
inline constexpr auto row_name = [](const auto& info) { return std::string(info.param.name); };

// A screen position, 1-based.
struct Spot {
  int column;
  int row;
};

// Where some option values start in the options panel.
inline constexpr Spot kSoundValue{10, 10};
inline constexpr Spot kStereoValue{11, 11};
inline constexpr Spot kFrameSkipValue{15, 13};
inline constexpr Spot kHdmaValue{60, 13};

inline bool shows(const TermScreen& screen, Spot at, std::string_view text, int text_colour,
                  int background) {
  const int length = static_cast<int>(text.size());
  return screen.text(at.column, at.row, length) == text &&
         screen.coloured(at.column, at.row, length, text_colour, background);
}

// `length` cells from (column, row) have this background, whatever they hold.
inline bool backed(const TermScreen& screen, int column, int row, int length, int background) {
  for (int c = column; c < column + length; ++c)
    if (screen.at(c, row).background() != background) return false;
  return true;
}

// An on-off value: "ON" black on green followed by a black blank where the
// "F" of "OFF" was, or "OFF" black on red.
inline bool switch_shows(const TermScreen& screen, Spot at, bool on) {
  if (!on) return shows(screen, at, "OFF", kBlack, kRed);
  return shows(screen, at, "ON", kBlack, kGreen) && screen.text(at.column + 2, at.row, 1) == " " &&
         backed(screen, at.column + 2, at.row, 1, kBlack);
}

// Keys are read in order: once a `1` typed after others has turned Sound to
// `sound`, every key before it has been dealt with.
inline ::testing::AssertionResult settles(Tmux& tmux, bool sound = true) {
  tmux.keys({"1"});
  return comes(
      tmux, [sound](const TermScreen& screen) { return switch_shows(screen, kSoundValue, sound); },
      sound ? "Sound ON after the keys before it" : "Sound OFF after the keys before it");
}

// Looks the same as `other` everywhere outside columns left-right of rows
// top-bottom.
inline bool same_outside(const TermScreen& screen, const TermScreen& other, int left, int top,
                         int right, int bottom) {
  const int columns = screen.columns();
  const int rows = screen.rows();
  return screen.same_region(other, 1, 1, columns, top - 1) &&
         screen.same_region(other, 1, bottom + 1, columns, rows) &&
         screen.same_region(other, 1, top, left - 1, bottom) &&
         screen.same_region(other, right + 1, top, columns, bottom);
}

inline bool looks_like(const TermScreen& screen, const TermScreen& other) {
  return screen.columns() == other.columns() && screen.rows() == other.rows() &&
         screen.same_region(other, 1, 1, screen.columns(), screen.rows());
}

}  // namespace e2e
