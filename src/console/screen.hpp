// The 80x25 PC text screen as plain data: cells of CP437 codes with colours,
// an active window, a cursor and the current colours. Nothing here touches a
// terminal; a backend shows the model and the tests read it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t fg = 7;  // text colour 0-15
  std::uint8_t bg = 0;  // background 0-7
  bool operator==(const Cell&) const = default;
};

// Screen rectangle, 1-based and inclusive.
struct Rect {
  int left = 1;
  int top = 1;
  int right = kColumns;
  int bottom = kRows;
  bool operator==(const Rect&) const = default;
};

class Screen {
 public:
  // The seven operations' effects on the model (getch lives with the keyboard).
  void window(int left, int top, int right, int bottom);
  void clrscr();
  void gotoxy(int column, int row);
  void textcolor(int colour);
  void textbackground(int colour);
  // One code by the output rules: 13, 10, 8 and 7 are controls, anything
  // else is drawn as its glyph, then the cursor wraps and the window scrolls.
  void put(std::uint8_t code);
  void write(std::string_view codes);
  // Text sent to standard output: written at the cursor over the whole
  // screen, whatever the active window, with a line feed ending the line.
  void write_outside_window(std::string_view codes);

  // Reading the model. Columns and rows are 1-based screen positions.
  const Cell& at(int column, int row) const { return cells_[row - 1][column - 1]; }
  Rect active_window() const { return window_; }
  int cursor_column() const { return cursor_column_; }  // screen column
  int cursor_row() const { return cursor_row_; }        // screen row
  int text_colour() const { return fg_; }
  int background() const { return bg_; }

  // Change tracking for a backend: one bit per row changed since the last take.
  std::uint32_t take_changed_rows();
  // Bell codes written since the last take.
  int take_bells();

 private:
  void put_in(const Rect& area, std::uint8_t code);
  void scroll_up(const Rect& area);
  void fill(const Rect& area);
  void mark_rows(int top, int bottom);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  Rect window_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  std::uint32_t changed_rows_ = (1u << kRows) - 1;
  int bells_ = 0;
};

}  // namespace console
