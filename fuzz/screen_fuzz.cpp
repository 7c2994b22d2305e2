// The screen model driven by a little program: each step is one console
// operation with arguments from the input, and after each the model must
// still be a sound 80x25 screen.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.hpp"
#include "console/screen.hpp"

namespace {

using console::kColumns;
using console::kRows;
using console::Rect;
using console::Screen;

enum Operation : int {
  kWindow,
  kClrscr,
  kGotoxy,
  kTextcolor,
  kTextbackground,
  kPut,
  kWrite,
  kStdout,
  kTakeChanges,
  kLastOperation = kTakeChanges,
};

bool inside(const Rect& area, int column, int row) {
  return column >= area.left && column <= area.right && row >= area.top && row <= area.bottom;
}

// Coordinates a little past the screen on both sides, so invalid ones occur.
int coordinate(FuzzedDataProvider& input) {
  return input.ConsumeIntegralInRange(-2, 83);
}

int count_bells(std::string_view codes) {
  int bells = 0;
  for (char code : codes) bells += code == '\a';
  return bells;
}

// What the model tells about itself, and what a backend relies on.
class Checker {
 public:
  explicit Checker(Screen& screen) : screen_(screen), shown_(screen) {
    screen_.take_changed_rows();
  }

  void check_state() const {
    const Rect window = screen_.active_window();
    FUZZ_REQUIRE(window.left >= 1 && window.right <= kColumns && window.left <= window.right);
    FUZZ_REQUIRE(window.top >= 1 && window.bottom <= kRows && window.top <= window.bottom);
    FUZZ_REQUIRE(inside(Rect{}, screen_.cursor_column(), screen_.cursor_row()));
    if (cursor_bound_) FUZZ_REQUIRE(inside(window, screen_.cursor_column(), screen_.cursor_row()));
    FUZZ_REQUIRE(screen_.text_colour() >= 0 && screen_.text_colour() <= 15);
    FUZZ_REQUIRE(screen_.background() >= 0 && screen_.background() <= 7);
  }

  // Output inside the window leaves every cell outside it alone, as long
  // as the cursor has not been left outside by text sent to standard output.
  void check_only_window_changed(const Screen& before) const {
    if (!cursor_bound_) return;
    const Rect window = screen_.active_window();
    for (int row = 1; row <= kRows; ++row) {
      if (row < window.top || row > window.bottom) {
        FUZZ_REQUIRE(same_cells(before, row, 1, kColumns));
      } else {
        FUZZ_REQUIRE(same_cells(before, row, 1, window.left - 1));
        FUZZ_REQUIRE(same_cells(before, row, window.right + 1, kColumns));
      }
    }
  }

  // Every row that differs from what was last shown must be marked, or the
  // terminal would keep stale cells.
  void check_changes() {
    const std::uint32_t changed = screen_.take_changed_rows();
    FUZZ_REQUIRE((changed >> kRows) == 0);
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const console::Cell& cell = screen_.at(column, row);
        FUZZ_REQUIRE(cell.fg <= 15 && cell.bg <= 7);
        if (!(cell == shown_.at(column, row))) FUZZ_REQUIRE((changed >> (row - 1)) & 1u);
      }
    }
    FUZZ_REQUIRE(screen_.take_bells() == bells_);
    bells_ = 0;
    shown_ = screen_;
  }

  void bind_cursor(bool bound) { cursor_bound_ = bound; }

  // Output through the window: its bells are counted, and nothing outside
  // the window changes.
  void check_window_output(std::string_view codes, const Screen& before) {
    bells_ += count_bells(codes);
    check_only_window_changed(before);
  }

  // Standard output may leave the cursor anywhere on the screen.
  void note_stdout(std::string_view codes) {
    bells_ += count_bells(codes);
    if (!codes.empty()) cursor_bound_ = false;
  }

 private:
  // Columns `from` to `to` of a row are as they were (none when from > to).
  bool same_cells(const Screen& before, int row, int from, int to) const {
    if (from > to) return true;
    const auto bytes = static_cast<std::size_t>(to - from + 1) * sizeof(console::Cell);
    return std::memcmp(&screen_.at(from, row), &before.at(from, row), bytes) == 0;
  }

  Screen& screen_;
  Screen shown_;
  bool cursor_bound_ = true;
  int bells_ = 0;
};

void run_step(FuzzedDataProvider& input, Screen& screen, Checker& checker) {
  const Screen before = screen;
  switch (input.ConsumeIntegralInRange<int>(0, kLastOperation)) {
    case kWindow: {
      const int left = coordinate(input), top = coordinate(input);
      const int right = coordinate(input), bottom = coordinate(input);
      screen.window(left, top, right, bottom);
      if (screen.active_window() == (Rect{left, top, right, bottom})) {
        FUZZ_REQUIRE(screen.cursor_column() == left && screen.cursor_row() == top);
        checker.bind_cursor(true);
      } else {
        FUZZ_REQUIRE(screen.active_window() == before.active_window());
      }
      break;
    }
    case kClrscr: {
      screen.clrscr();
      const Rect window = screen.active_window();
      FUZZ_REQUIRE(screen.cursor_column() == window.left && screen.cursor_row() == window.top);
      FUZZ_REQUIRE(screen.at(window.right, window.bottom) ==
                   (console::Cell{' ', static_cast<std::uint8_t>(screen.text_colour()),
                                  static_cast<std::uint8_t>(screen.background())}));
      checker.bind_cursor(true);
      checker.check_only_window_changed(before);
      break;
    }
    case kGotoxy: {
      const int column = coordinate(input), row = coordinate(input);
      screen.gotoxy(column, row);
      const Rect window = screen.active_window();
      const int x = window.left + column - 1, y = window.top + row - 1;
      if (column >= 1 && row >= 1 && inside(window, x, y)) {
        FUZZ_REQUIRE(screen.cursor_column() == x && screen.cursor_row() == y);
        checker.bind_cursor(true);
      } else {
        FUZZ_REQUIRE(screen.cursor_column() == before.cursor_column() &&
                     screen.cursor_row() == before.cursor_row());
      }
      break;
    }
    case kTextcolor:
      screen.textcolor(input.ConsumeIntegral<int>());
      FUZZ_REQUIRE(screen.background() == before.background());
      break;
    case kTextbackground:
      screen.textbackground(input.ConsumeIntegral<int>());
      FUZZ_REQUIRE(screen.text_colour() == before.text_colour());
      break;
    case kPut: {
      const char code = input.ConsumeIntegral<char>();
      screen.put(static_cast<std::uint8_t>(code));
      checker.check_window_output(std::string_view(&code, 1), before);
      break;
    }
    case kWrite: {
      const std::string codes = input.ConsumeRandomLengthString(200);
      screen.write(codes);
      checker.check_window_output(codes, before);
      break;
    }
    case kStdout: {
      const std::string codes = input.ConsumeRandomLengthString(200);
      screen.write_outside_window(codes);
      checker.note_stdout(codes);
      break;
    }
    case kTakeChanges:
      checker.check_changes();
      break;
  }
  checker.check_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Screen screen;
  Checker checker(screen);
  while (input.remaining_bytes() > 0) run_step(input, screen, checker);
  checker.check_changes();
  return 0;
}
