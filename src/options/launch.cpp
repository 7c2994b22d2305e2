#include <algorithm>
#include <cstdio>
#include <cstring>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "options/options.hpp"
#include "options/process.hpp"
#include "screen/panels.hpp"

namespace options {

char opstring[kOpstringSize];
char snes[kSnesSize];

namespace {

// One emulator switch: the values from `lowest` to `highest` in steps of
// `step`, other than the option's start-up default, each give the switch;
// a numeric switch carries the value after its letters.
struct Switch {
  int option;
  const char* letters;
  bool numeric;
  int lowest;
  int highest;
  int step;
  int start_up;
};

constexpr Switch flag(int option, const char* letters) {
  return {option, letters, false, 1, 1, 1, 0};
}

constexpr Switch kSwitches[] = {
    flag(1, "-S"),
    flag(2, "-stereo"),
    {3, "-r", true, 0, 7, 1, 4},
    {4, "-f", true, 0, 9, 1, 2},
    {5, "-h", true, 0, 90, 10, 100},
    flag(6, "-O"),
    {7, "-m", true, 1, 8, 1, 0},
    flag(8, "-scale"),
    flag(9, "-i"),
    flag(10, "-F"),
    flag(11, "-FL"),
    flag(12, "-o"),
    flag(13, "-p"),
    flag(14, "-n"),
    {15, "-ss", true, 1, 3, 1, 0},
    flag(16, "-L"),
    flag(18, "-H"),
    flag(19, "-4"),
    flag(20, "-6"),
    flag(21, "-s"),
    flag(22, "-j"),
};

bool appends(const Switch& row, int value) {
  return value != row.start_up && value >= row.lowest && value <= row.highest &&
         (value - row.lowest) % row.step == 0;
}

// Appends the switch for `value`, if it gives one, at `end` of `text`.
template <std::size_t Size>
void append_switch(char (&text)[Size], std::size_t& end, const Switch& row, int value) {
  if (!appends(row, value) || end >= Size) return;
  const int written = row.numeric
                          ? std::snprintf(text + end, Size - end, "%s %d ", row.letters, value)
                          : std::snprintf(text + end, Size - end, "%s ", row.letters);
  if (written > 0) end = std::min(Size - 1, end + static_cast<std::size_t>(written));
}

// The selected entry's name exactly as on disk; none with an empty catalogue.
const char* selected_name() {
  if (screen::inizio < 0 || screen::inizio >= catalogue::i) return nullptr;
  return catalogue::filetrovati[screen::inizio].ff_fullname;
}

// Words of the switch string, split apart for the argument vector; opstring
// itself stays as it was built.
char switch_words[kOpstringSize];

char emulator[] = "snes9x";

// What the emulator is given: its name, each switch word, then the file.
process::Arguments emulator_arguments(const char* name) {
  process::Arguments arguments;
  arguments.add(emulator);
  std::memcpy(switch_words, opstring, sizeof switch_words);
  arguments.add_words(switch_words);
  if (name != nullptr) arguments.add(const_cast<char*>(name));
  return arguments;
}

}  // namespace

void attivaopzioni() {
  std::size_t end = 0;
  opstring[0] = '\0';
  for (const Switch& row : kSwitches) append_switch(opstring, end, row, opzioni[row.option]);
}

void lanciaemulatore() {
  console::window(1, 1, 80, 25);
  console::textbackground(1);
  console::textcolor(0);
  console::clrscr();

  attivaopzioni();
  const char* name = selected_name();
  std::snprintf(snes, sizeof snes, "%s %s%s", emulator, opstring, name != nullptr ? name : "");

  // The line above is for people to read; the emulator gets its words as
  // separate arguments, so no character of a file name is ever interpreted.
  const process::Arguments arguments = emulator_arguments(name);
  std::fflush(stdout);
  console::hand_over();
  process::run_and_wait(arguments);
  console::take_back();

  screen::stampa7file(screen::inizio);
  screen::stampaopzioni();
}

}  // namespace options
