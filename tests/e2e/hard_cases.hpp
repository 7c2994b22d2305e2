// What the suites of hostile input and faults share: the farewell, how a
// case of their tables prints, and screens compared as a user sees them.
#pragma once

#include <ostream>
#include <string_view>

#include "support/tmux.hpp"

namespace e2e {

inline constexpr std::string_view kFarewellText = "HAVE A NICE GOOD. \n \nEsecution terminated. \n";

namespace {
// A case shows by its label in test names and failure messages; it lives
// beside the suites' own case types, in their unnamed namespace.
template <typename Case>
requires requires(const Case& each) {
  each.label;
}
void PrintTo(const Case& each, std::ostream* out) {
  *out << each.label;
}
}  // namespace

// A blank's text colour shows nowhere, and a terminal that erases in the
// background colour leaves blanks that a capture reports without any
// colour, so only glyphs carry colours below.

using testing_support::TermScreen;

// Same glyphs, same backgrounds, and the same text colour wherever a glyph
// shows, in columns left-right of rows top-bottom.
inline bool looks_same(const TermScreen& screen, const TermScreen& other, int left, int top,
                       int right, int bottom) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      const testing_support::TermCell& cell = screen.at(column, row);
      const testing_support::TermCell& that = other.at(column, row);
      if (cell.glyph != that.glyph || cell.background() != that.background()) return false;
      if (cell.glyph != " " && cell.text_colour() != that.text_colour()) return false;
    }
  return true;
}

inline bool looks_same(const TermScreen& screen, const TermScreen& other) {
  return screen.columns() == other.columns() && screen.rows() == other.rows() &&
         looks_same(screen, other, 1, 1, screen.columns(), screen.rows());
}

// Every glyph among `length` cells from (column, row) in these colours, and
// at least one glyph there.
inline bool glyphs_coloured(const TermScreen& screen, int column, int row, int length,
                            int text_colour, int background) {
  bool any = false;
  for (int c = column; c < column + length; ++c) {
    const testing_support::TermCell& cell = screen.at(c, row);
    if (cell.glyph == " ") continue;
    if (cell.text_colour() != text_colour || cell.background() != background) return false;
    any = true;
  }
  return any;
}

}  // namespace e2e
