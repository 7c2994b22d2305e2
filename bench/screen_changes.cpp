#include "screen_changes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "console/console.hpp"
#include "menu.hpp"

namespace bench {

namespace {

using Cells = std::array<console::Cell, console::kColumns * console::kRows>;

Cells copy_of(const console::Screen& screen) {
  Cells cells;
  for (int row = 1; row <= console::kRows; ++row)
    for (int column = 1; column <= console::kColumns; ++column)
      cells[(row - 1) * console::kColumns + column - 1] = screen.at(column, row);
  return cells;
}

// A blank shows no text colour, so a change of that alone is not seen.
bool blank(std::uint8_t code) {
  return code == 0x00 || code == ' ' || code == 0xFF;
}

bool looks_different(const console::Cell& before, const console::Cell& after) {
  if (before.code != after.code || before.bg != after.bg) return true;
  return before.fg != after.fg && !blank(after.code);
}

int differing(const Cells& before, const Cells& after) {
  int count = 0;
  for (std::size_t k = 0; k < before.size(); ++k)
    count += looks_different(before[k], after[k]) ? 1 : 0;
  return count;
}

// Hands out the scripted keys and compares the screen each time the menu
// shows it: the show before key k+1 is read holds what key k drew.
class ComparingTerminal : public console::Terminal {
 public:
  explicit ComparingTerminal(const std::vector<KeyCodes>& keys) : keys_(keys) {}

  void present(console::Screen& screen, int) override {
    const Cells now = copy_of(screen);
    if (shown_ && !quitting_) changes_.push_back(differing(*shown_, now));
    shown_ = now;
  }
  int read_key(std::uint8_t (&codes)[2]) override {
    if (next_ >= keys_.size()) {
      quitting_ = true;
      codes[0] = 'q';
      return 1;
    }
    const KeyCodes& key = keys_[next_++];
    for (std::size_t k = 0; k < key.size() && k < 2; ++k) codes[k] = key[k];
    return static_cast<int>(key.size());
  }
  const std::vector<int>& changes() const { return changes_; }

 private:
  const std::vector<KeyCodes>& keys_;
  std::size_t next_ = 0;
  std::optional<Cells> shown_;
  bool quitting_ = false;
  std::vector<int> changes_;
};

// Runs `body` in `directory` with standard output thrown away (the menu
// ends by printing its farewell).
template <typename Body>
void quietly_in(const std::string& directory, Body body) {
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int saved_stdout = ::dup(STDOUT_FILENO);
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (here < 0 || saved_stdout < 0 || nothing < 0 || ::chdir(directory.c_str()) != 0)
    throw std::runtime_error("cannot enter " + directory);
  std::fflush(stdout);
  ::dup2(nothing, STDOUT_FILENO);
  body();
  std::fflush(stdout);
  ::dup2(saved_stdout, STDOUT_FILENO);
  if (::fchdir(here) != 0) throw std::runtime_error("cannot come back from " + directory);
  for (int descriptor : {here, saved_stdout, nothing}) ::close(descriptor);
}

}  // namespace

std::vector<int> changed_cells(const std::string& directory, const std::vector<KeyCodes>& keys) {
  ComparingTerminal terminal(keys);
  quietly_in(directory, [&] {
    console::reset();
    console::attach(&terminal);
    // On a terminal, standard output lands on the screen as well.
    console::set_stdout_on_screen(true);
    menu::run();
    console::attach(nullptr);
  });
  return terminal.changes();
}

}  // namespace bench
