// What the suites of hostile input and faults share: how a case of their
// tables prints, and glyphs checked for their colours.
#pragma once

#include <ostream>
#include <string_view>

#include "e2e/menu_session.hpp"

namespace e2e {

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

using testing_support::TermScreen;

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
