#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

std::string switch_text(const Switch& row, int value) {
  if (!appends(row, value)) return {};
  std::string text = row.letters;
  if (row.numeric) text += ' ' + std::to_string(value);
  return text + ' ';
}

// Copy into a NUL-terminated buffer, never past its end.
template <std::size_t Size>
void store(char (&buffer)[Size], const std::string& text) {
  std::snprintf(buffer, Size, "%s", text.c_str());
}

// The selected entry's name exactly as on disk; none with an empty catalogue.
const char* selected_name() {
  if (screen::inizio < 0 || screen::inizio >= catalogue::i) return nullptr;
  return catalogue::filetrovati[screen::inizio].ff_fullname;
}

// What the emulator is given: its name, each switch word, then the file.
std::vector<std::string> emulator_arguments() {
  std::vector<std::string> arguments{"snes9x"};
  for (std::string& word : process::split_at_spaces(opstring)) arguments.push_back(std::move(word));
  if (const char* name = selected_name()) arguments.emplace_back(name);
  return arguments;
}

}  // namespace

void attivaopzioni() {
  std::string switches;
  for (const Switch& row : kSwitches) switches += switch_text(row, opzioni[row.option]);
  store(opstring, switches);
}

void lanciaemulatore() {
  console::window(1, 1, 80, 25);
  console::textbackground(1);
  console::textcolor(0);
  console::clrscr();

  attivaopzioni();
  const char* name = selected_name();
  store(snes, std::string("snes9x ") + opstring + (name != nullptr ? name : ""));

  // The line above is for people to read; the emulator gets its words as
  // separate arguments, so no character of a file name is ever interpreted.
  const std::vector<std::string> arguments = emulator_arguments();
  std::fflush(stdout);
  console::hand_over();
  process::run_and_wait(arguments);
  console::take_back();

  screen::stampa7file(screen::inizio);
  screen::stampaopzioni();
}

}  // namespace options
