/*
 * Applies console output to an in-memory grid of cells. Both ways of writing end in put_in and
 * differ in the rectangle it wraps and scrolls within: the active window or the whole screen. They
 * share one cursor, held in screen coordinates, and the current colours, which affect only cells
 * drawn or blanked afterwards. Changed rows and bells add up until a backend takes them.
 */
#include "console/screen.hpp"

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kBell = 7;

constexpr Rect kWholeScreen{};

bool inside(const Rect& area, int column, int row) {
  return column >= area.left && column <= area.right && row >= area.top && row <= area.bottom;
}

}  // namespace

// A rectangle that is off the screen or inverted is ignored whole, leaving window and cursor as
// they were.
void Screen::window(int left, int top, int right, int bottom) {
  const bool on_screen = left >= 1 && top >= 1 && right <= kColumns && bottom <= kRows;
  if (!on_screen || left > right || top > bottom) return;
  window_ = Rect{left, top, right, bottom};
  cursor_column_ = left;
  cursor_row_ = top;
}

void Screen::clrscr() {
  fill(window_);
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
}

void Screen::gotoxy(int column, int row) {
  // Window-relative to screen position: with the window's left at 10, column 1 gives 10.
  const int x = window_.left + column - 1;
  const int y = window_.top + row - 1;
  if (column < 1 || row < 1 || !inside(window_, x, y)) return;
  cursor_column_ = x;
  cursor_row_ = y;
}

void Screen::textcolor(int colour) {
  fg_ = static_cast<std::uint8_t>(colour & 0x0F);
}

void Screen::textbackground(int colour) {
  bg_ = static_cast<std::uint8_t>(colour & 0x07);
}

void Screen::put(std::uint8_t code) {
  put_in(window_, code);
}

void Screen::write(std::string_view codes) {
  for (char c : codes) put(static_cast<std::uint8_t>(c));
}

void Screen::write_outside_window(std::string_view codes) {
  for (char c : codes) {
    // A line feed alone only moves down a row, so the return to column 1 comes first.
    if (c == '\n') put_in(kWholeScreen, kCarriageReturn);
    put_in(kWholeScreen, static_cast<std::uint8_t>(c));
  }
}

std::uint32_t Screen::take_changed_rows() {
  const std::uint32_t rows = changed_rows_;
  changed_rows_ = 0;
  return rows;
}

int Screen::take_bells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

void Screen::put_in(const Rect& area, std::uint8_t code) {
  switch (code) {
    case kCarriageReturn:
      cursor_column_ = area.left;
      break;
    case kLineFeed:
      ++cursor_row_;
      break;
    case kBackspace:
      if (cursor_column_ > area.left) --cursor_column_;
      break;
    case kBell:
      ++bells_;
      break;
    default:
      cells_[cursor_row_ - 1][cursor_column_ - 1] = Cell{code, fg_, bg_};
      mark_rows(cursor_row_, cursor_row_);
      ++cursor_column_;
      break;
  }
  // The wrap precedes the scroll test because it can itself pass the bottom: a glyph at column 80,
  // row 25 of the whole screen moves the cursor to column 1, row 26, then back to 25 with a
  // scroll.
  if (cursor_column_ > area.right) {
    cursor_column_ = area.left;
    ++cursor_row_;
  }
  if (cursor_row_ > area.bottom) {
    cursor_row_ = area.bottom;
    scroll_up(area);
  }
}

void Screen::scroll_up(const Rect& area) {
  // Runs top-down so each row is copied up before it is overwritten; index `row` is the row below,
  // as cells_ counts from 0.
  for (int row = area.top; row < area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column)
      cells_[row - 1][column - 1] = cells_[row][column - 1];
  }
  fill(Rect{area.left, area.bottom, area.right, area.bottom});
  mark_rows(area.top, area.bottom);
}

void Screen::fill(const Rect& area) {
  const Cell blank{' ', fg_, bg_};
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column)
      cells_[row - 1][column - 1] = blank;
  }
  mark_rows(area.top, area.bottom);
}

void Screen::mark_rows(int top, int bottom) {
  // Row 1 is bit 0 and row 25 is bit 24.
  for (int row = top; row <= bottom; ++row) changed_rows_ |= 1u << (row - 1);
}

}  // namespace console
