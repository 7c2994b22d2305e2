// Expected screen pictures for the panel suites: each row as its text and,
// under it, one ink letter a cell naming the colours that cell must have.
#pragma once

#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace picture {

// What an ink letter stands for. A cleared blank takes the text colour
// left over from earlier drawing, which nobody sees: kAnyText skips it.
inline constexpr int kAnyText = -1;
struct Ink {
  char letter;
  int fg;
  int bg;
};

// Screen row `row`; past the end of `text` and `inks`, cells are ' ' and ink ' '.
struct Row {
  int row;
  std::string_view text;
  std::string_view inks;
};

inline char at(std::string_view text, int index) {
  return index < static_cast<int>(text.size()) ? text[index] : ' ';
}

// Every cell of columns `from` to `to` of the given rows that differs from
// the picture, one line each; empty when the screen matches.
inline std::string differences(const console::Screen& screen, std::span<const Ink> legend,
                               std::span<const Row> rows, int from, int to) {
  std::ostringstream out;
  for (const Row& row : rows) {
    for (int column = from; column <= to; ++column) {
      const char code = at(row.text, column - from);
      const char letter = at(row.inks, column - from);
      const Ink* ink = nullptr;
      for (const Ink& candidate : legend)
        if (candidate.letter == letter) ink = &candidate;
      const console::Cell& cell = screen.at(column, row.row);
      const bool same = ink != nullptr && cell.code == static_cast<std::uint8_t>(code) &&
                        cell.bg == ink->bg && (ink->fg == kAnyText || cell.fg == ink->fg);
      if (!same)
        out << "column " << column << " row " << row.row << ": want '" << code << "' ink '"
            << letter << "', got code " << int{cell.code} << " fg " << int{cell.fg} << " bg "
            << int{cell.bg} << "\n";
    }
  }
  return out.str();
}

// The cells that differ between two screens, inside `area` or outside it,
// one line each.
enum class Where { inside, outside };
inline std::string changes(const console::Screen& before, const console::Screen& after,
                           const console::Rect& area, Where where) {
  std::ostringstream out;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const bool inside =
          column >= area.left && column <= area.right && row >= area.top && row <= area.bottom;
      if (inside == (where == Where::inside) && !(before.at(column, row) == after.at(column, row)))
        out << "column " << column << " row " << row << " changed\n";
    }
  }
  return out.str();
}

// Fills the whole screen with codes and colours that no panel draws, so a
// cell a panel should clear or leave alone shows which it did.
inline void scribble(console::Screen& screen) {
  screen.window(1, 1, console::kColumns, console::kRows);
  for (int row = 1; row <= console::kRows; ++row) {
    // The last cell is left out: writing it would scroll the screen.
    const int last = row == console::kRows ? console::kColumns - 1 : console::kColumns;
    screen.gotoxy(1, row);
    for (int column = 1; column <= last; ++column) {
      screen.textcolor(column % 16);
      screen.textbackground(row % 8);
      screen.put(static_cast<std::uint8_t>('!' + (row * 7 + column) % 90));
    }
  }
}

}  // namespace picture
