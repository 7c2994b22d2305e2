// The PC console rules on the screen model alone.
#include <gtest/gtest.h>

#include "console/screen.hpp"
#include "support/fixtures.hpp"

namespace {

using console::Cell;
using console::Rect;
using console::Screen;
using testing_support::row_text;

// Coordinates count from 1, column first. A Rect is left, top, right, bottom, and a Cell is
// character, text colour, background.
TEST(ScreenModel, StartsBlankLightGreyOnBlackWithTheWholeScreenAsWindow) {
  Screen screen;
  EXPECT_EQ(screen.active_window(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(screen.at(1, 1), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.at(80, 25), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.text_colour(), 7);
  EXPECT_EQ(screen.background(), 0);
}

TEST(ScreenModel, WindowIgnoresRectanglesOffTheScreenOrInverted) {
  // Each one breaks a single rule: left or top below 1, right above 80, bottom above 25, left past
  // right, top past bottom.
  const Rect bad[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10},
                      {1, 1, 10, 26}, {10, 1, 9, 10}, {1, 10, 10, 9}};
  for (const Rect& r : bad) {
    Screen screen;
    screen.window(5, 5, 20, 20);
    screen.gotoxy(3, 3);
    screen.window(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(screen.active_window(), (Rect{5, 5, 20, 20})) << r.left << "," << r.top;
    // Column 3 of a window that starts at 5 is 5 + 3 - 1 = 7. An accepted window() homes the
    // cursor, so an ignored one must leave it here.
    EXPECT_EQ(screen.cursor_column(), 7);
    EXPECT_EQ(screen.cursor_row(), 7);
  }
  Screen screen;
  screen.window(80, 25, 80, 25);  // one cell is a valid window
  EXPECT_EQ(screen.active_window(), (Rect{80, 25, 80, 25}));
}

TEST(ScreenModel, ClrscrFillsOnlyTheWindowInTheCurrentColoursAndHomesTheCursor) {
  Screen screen;
  screen.window(3, 2, 5, 4);
  screen.textcolor(14);
  screen.textbackground(1);
  screen.gotoxy(2, 2);
  screen.clrscr();
  EXPECT_EQ(screen.at(3, 2), (Cell{' ', 14, 1}));
  EXPECT_EQ(screen.at(5, 4), (Cell{' ', 14, 1}));
  // The neighbours just left, right and below the window keep their start-up colours.
  EXPECT_EQ(screen.at(2, 2), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.at(6, 4), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.at(3, 5), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.cursor_column(), 3);
  EXPECT_EQ(screen.cursor_row(), 2);
}

TEST(ScreenModel, GotoxyIsWindowRelativeAndIgnoresPositionsOutside) {
  Screen screen;
  screen.window(10, 5, 19, 9);
  // The window's last cell: 10 + 10 - 1 = 19 and 5 + 5 - 1 = 9.
  screen.gotoxy(10, 5);
  EXPECT_EQ(screen.cursor_column(), 19);
  EXPECT_EQ(screen.cursor_row(), 9);
  for (auto [column, row] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-3, 2}}) {
    screen.gotoxy(column, row);
    EXPECT_EQ(screen.cursor_column(), 19);
    EXPECT_EQ(screen.cursor_row(), 9);
  }
}

TEST(ScreenModel, ColoursKeepTheirRangesAndEachOtherWhenOneIsSet) {
  Screen screen;
  screen.textcolor(15);
  screen.textbackground(5);
  // 12 is 8 + 4, and without the 8 it leaves 4.
  screen.textbackground(12);  // the background has no bright half
  EXPECT_EQ(screen.text_colour(), 15);
  EXPECT_EQ(screen.background(), 4);
}

TEST(ScreenModel, ControlCodesMoveTheCursorAndEverythingElseIsAGlyph) {
  Screen screen;
  screen.window(11, 3, 30, 10);
  screen.textcolor(2);
  // "ab" fills columns 11 and 12, so the c lands in column 13 of row 4.
  screen.write("ab\nc");  // line feed: down one row, same column
  EXPECT_EQ(row_text(screen, 3, 11, 13), "ab ");
  EXPECT_EQ(row_text(screen, 4, 11, 14), "  c ");
  screen.write("\rd");  // carriage return: back to the window's left column
  EXPECT_EQ(row_text(screen, 4, 11, 14), "d c ");
  screen.write("\b\bx");  // backspace stops at the left column and erases nothing
  EXPECT_EQ(row_text(screen, 4, 11, 14), "x c ");
  screen.write("\a");  // the bell sounds; the cursor stays
  EXPECT_EQ(screen.take_bells(), 1);
  EXPECT_EQ(screen.take_bells(), 0);
  EXPECT_EQ(screen.cursor_column(), 12);
  // The length is given because a string_view made from the bare literal would end at the zero
  // byte. The nine codes take one cell each, columns 12 to 20.
  screen.write(std::string_view("\t\v\f\x12\x1b\x7f\x80\xff\0", 9));
  EXPECT_EQ(row_text(screen, 4, 12, 20), std::string_view("\t\v\f\x12\x1b\x7f\x80\xff\0", 9));
  EXPECT_EQ(screen.at(20, 4), (Cell{0, 2, 0}));
}

TEST(ScreenModel, OutputWrapsAtTheWindowsRightEdge) {
  Screen screen;
  screen.window(1, 1, 4, 3);
  screen.write("abcdef");
  EXPECT_EQ(row_text(screen, 1, 1, 5), "abcd ");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "ef   ");
  EXPECT_EQ(screen.cursor_column(), 3);
  EXPECT_EQ(screen.cursor_row(), 2);
}

TEST(ScreenModel, ScrollingMovesOnlyTheWindowAndBlanksItsBottomRowInTheCurrentColours) {
  Screen screen;
  screen.write("outside");  // row 1, left of and above the window
  screen.window(3, 2, 6, 3);
  screen.textbackground(4);
  screen.clrscr();
  // Fills seven of the window's eight cells. The eighth character takes the last one and scrolls
  // at once, so "1111" is lost and "2222" moves up to row 2.
  screen.write("1111222");
  screen.textbackground(1);
  screen.write("2");  // the cursor passes the window's last cell: its rows move up
  EXPECT_EQ(row_text(screen, 1), "outside" + std::string(73, ' '));
  EXPECT_EQ(row_text(screen, 2, 1, 7), "  2222 ");
  EXPECT_EQ(row_text(screen, 3, 1, 7), "       ");
  // The new blank row takes background 1, set just before the scroll, not the 4 that clrscr()
  // used. The cell left of the window is untouched.
  EXPECT_EQ(screen.at(3, 3), (Cell{' ', 7, 1}));
  EXPECT_EQ(screen.at(2, 3), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.cursor_column(), 3);
  EXPECT_EQ(screen.cursor_row(), 3);
}

TEST(ScreenModel, WritingTheBottomRightCellOfTheScreenScrollsTheWholeScreen) {
  Screen screen;
  screen.write("top");
  screen.gotoxy(80, 25);
  // The scroll comes with this character, not with the next one, so the z is already on row 24 and
  // the old row 1 is gone.
  screen.write("z");
  EXPECT_EQ(row_text(screen, 24, 80, 80), "z");
  EXPECT_EQ(row_text(screen, 25), std::string(80, ' '));
  EXPECT_EQ(row_text(screen, 1, 1, 3), "   ");
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(ScreenModel, StandardOutputTextIgnoresTheWindowAndEndsLinesAtTheLeftEdge) {
  Screen screen;
  screen.window(40, 10, 50, 12);
  screen.gotoxy(5, 2);  // screen column 44, row 11
  // Sixteen characters from column 44 reach column 59, past the window's edge at 50. The line feed
  // here also returns to screen column 1, unlike the one in write().
  screen.write_outside_window("errore 123456789\nx");
  EXPECT_EQ(row_text(screen, 11, 44, 60), "errore 123456789 ");
  EXPECT_EQ(row_text(screen, 12, 1, 2), "x ");
  EXPECT_EQ(screen.active_window(), (console::Rect{40, 10, 50, 12}));
}

TEST(ScreenModel, ReportsWhichRowsChanged) {
  Screen screen;
  // Reading clears the record, so this first call drops whatever a new screen reports.
  screen.take_changed_rows();
  EXPECT_EQ(screen.take_changed_rows(), 0u);
  screen.gotoxy(1, 3);
  screen.write("a");
  screen.window(1, 20, 80, 21);
  screen.clrscr();
  // Bit n - 1 stands for row n: rows 3, 20 and 21. The cleared rows count although their cells
  // were already blank in the same colours.
  EXPECT_EQ(screen.take_changed_rows(), (1u << 2) | (1u << 19) | (1u << 20));
  screen.write("\r\n\a\b");  // moving the cursor changes no cell
  EXPECT_EQ(screen.take_changed_rows(), 0u);
}

}  // namespace
