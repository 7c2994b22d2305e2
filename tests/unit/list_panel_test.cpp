// The list panel and the Up and Down moves of the selection, cell by cell.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "picture.hpp"
#include "screen/panels.hpp"
#include "support/fixtures.hpp"

namespace {

using picture::Row;
using testing_support::row_text;

// y selected entry, w following entry, c caption; B and R blanks cleared
// blue and red.
constexpr std::array<picture::Ink, 5> kLegend{{
    {'y', 14, 1},
    {'w', 15, 4},
    {'c', 2, 1},
    {'B', picture::kAnyText, 1},
    {'R', picture::kAnyText, 4},
}};

// One letter for each of 36 columns. The top row prints 35 characters: the name in 12, a blank,
// the title in 21 and a closing blank. Column 36 keeps the blue background.
constexpr std::string_view kTopInks = "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyB";
// Following rows print 34 characters, without the closing blank, so column 35 shows the cleared
// red and column 36 blue.
constexpr std::string_view kEntryInks = "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwRB";
constexpr std::string_view kEmptyInks = "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRB";
constexpr std::string_view kCaption = "Run This----->";
constexpr std::string_view kCaptionInks = "ccccccccccccccBBBBBBBBBBBBBBBBBBBBBB";

using Entries = std::initializer_list<std::pair<const char*, const char*>>;

class ListPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    console::reset();
    // fill sets only the name and title, so the remaining fields and unused slots rely on this
    // zeroing.
    std::memset(catalogue::filetrovati, 0, sizeof catalogue::filetrovati);
    catalogue::i = 0;
    screen::inizio = 0;
  }
  // Leaves the globals empty for whatever test runs next in the process.
  void TearDown() override { SetUp(); }

  // Appends at the current count, so repeated calls extend the list. The texts are copied without
  // a length check and must fit their fields.
  static void fill(Entries entries) {
    for (const auto& [name, title] : entries) {
      catalogue::listblk& entry = catalogue::filetrovati[catalogue::i++];
      std::strcpy(entry.ff_name, name);
      std::strcpy(entry.ff_romname, title);
    }
  }

  // Columns 1-36 of rows 1-8 against the picture.
  static std::string differences(const std::array<Row, 8>& rows) {
    // An empty result means every compared cell matched in text and colours.
    return picture::differences(console::screen(), kLegend, rows, 1, 36);
  }
};

// The panel with `top` on its top row and `following` on the rows below.
std::array<Row, 8> panel(std::string_view top,
                         std::initializer_list<std::string_view> following = {}) {
  // Screen rows count from 1 and array slots from 0, so row r sits in slot r - 1. At most six
  // following texts fit, in rows 2 to 7, as row 8 belongs to the caption.
  std::array<Row, 8> rows{{{1, top, kTopInks}}};
  int row = 2;
  for (std::string_view text : following) {
    rows[row - 1] = {row, text, kEntryInks};
    ++row;
  }
  for (; row <= 7; ++row) rows[row - 1] = {row, "", kEmptyInks};
  rows[7] = {8, kCaption, kCaptionInks};
  return rows;
}

TEST_F(ListPanel, EmptyCatalogueShowsABlankTopRowSixBlankRedRowsAndTheCaption) {
  // A leftover in the first slot is not an entry while the count is 0.
  std::strcpy(catalogue::filetrovati[0].ff_name, "STALE.SMC");
  // Fills the screen with junk first, so a cell the panel forgets to draw shows up as a
  // difference.
  picture::scribble(console::screen());
  screen::stampa7file(0);
  EXPECT_EQ(differences(panel("")), "");
}

TEST_F(ListPanel, PadsShortNamesAndTitlesOnTheLeft) {
  // "A.SMC" gets seven blanks to reach 12 columns, while "MARIOKART.SM" and the 21-letter title
  // fill their fields exactly. An empty title becomes 21 blanks.
  fill({{"A.SMC", "T"}, {"MARIOKART.SM", ""}, {"X", "STREET FIGHTER II TUR"}});
  screen::stampa7file(0);
  EXPECT_EQ(differences(panel(
                "       A.SMC                     T ",
                {"MARIOKART.SM                      ", "           X STREET FIGHTER II TUR"})),
            "");
}

TEST_F(ListPanel, ShowsTheSixEntriesAfterTheSelectionAndNoMore) {
  fill({{"ZERO.SMC", "ZERO"},
        {"ONE.SMC", "ONE"},
        {"TWO.SMC", "TWO"},
        {"THREE.SMC", "THREE"},
        {"FOUR.SMC", "FOUR"},
        {"FIVE.SMC", "FIVE"},
        {"SIX.SMC", "SIX"},
        {"SEVEN.SMC", "SEVEN"},
        {"EIGHT.SMC", "EIGHT"},
        {"NINE.SMC", "NINE"}});
  // Selecting index 1 puts ONE on top and indexes 2 to 7 below; ZERO, EIGHT and NINE must not
  // appear.
  screen::stampa7file(1);
  EXPECT_EQ(differences(panel(
                "     ONE.SMC                   ONE ",
                {"     TWO.SMC                   TWO", "   THREE.SMC                 THREE",
                 "    FOUR.SMC                  FOUR", "    FIVE.SMC                  FIVE",
                 "     SIX.SMC                   SIX", "   SEVEN.SMC                 SEVEN"})),
            "");
  EXPECT_EQ(screen::linea, 8);
  // Afterwards the panel's window and caption colours stay, the cursor after it.
  const console::Screen& shown = console::screen();
  EXPECT_EQ(shown.active_window(), (console::Rect{1, 1, 36, 8}));
  // The caption is 14 characters long, so the cursor rests in column 15.
  EXPECT_EQ(shown.cursor_column(), 15);
  EXPECT_EQ(shown.cursor_row(), 8);
}

TEST_F(ListPanel, LastEntrySelectedAloneOnTheTopRow) {
  fill({{"FIRST.SMC", "FIRST"}, {"LAST.SMC", "LAST"}});
  screen::stampa7file(1);
  EXPECT_EQ(differences(panel("    LAST.SMC                  LAST ")), "");
  // Drawn over the previous panel without a reset, so row 2 must change from blank to an entry.
  screen::stampa7file(0);
  EXPECT_EQ(differences(panel("   FIRST.SMC                 FIRST ",
                              {"    LAST.SMC                  LAST"})),
            "");
}

// One key press: the number of entries, the selection before it, the direction, and the selection
// expected after it.
struct Move {
  std::int16_t entries;
  std::int16_t from;
  bool down;
  std::int16_t to;
};

TEST_F(ListPanel, UpAndDownClampAtBothEndsAndRedrawOnlyTheListPanel) {
  // With three entries, Down goes 0, 1, 2 and stays at 2, and Up goes back to 0 and stays there.
  // With none or one, the selection remains 0.
  const Move moves[] = {
      {0, 0, true, 0}, {0, 0, false, 0}, {1, 0, true, 0},  {1, 0, false, 0}, {3, 0, true, 1},
      {3, 1, true, 2}, {3, 2, true, 2},  {3, 2, false, 1}, {3, 1, false, 0}, {3, 0, false, 0},
  };
  const char* names[] = {"A.SMC", "B.SMC", "C.SMC"};
  for (const Move& move : moves) {
    // Resets the count as well, otherwise fill would append to the entries of the previous move.
    SetUp();
    for (int n = 0; n < move.entries; ++n) fill({{names[n], "TITLE"}});
    screen::inizio = move.from;
    picture::scribble(console::screen());
    // A full copy taken after the scribble, so any cell altered outside the panel's rectangle can
    // be found.
    const console::Screen before = console::screen();
    move.down ? screen::scorrigiu() : screen::scorrisu();
    const std::string where = std::to_string(move.entries) + " entries, from " +
                              std::to_string(move.from) + (move.down ? " down" : " up");
    EXPECT_EQ(screen::inizio, move.to) << where;
    EXPECT_EQ(picture::changes(before, console::screen(), {1, 1, 36, 8}, picture::Where::outside),
              "")
        << where;
    // Redrawn even when the selection stays: the scribble is gone.
    const std::string top =
        move.entries == 0 ? "            " : std::string("       ") + names[move.to];
    // Only the 12-column name field is compared: seven blanks and a five-letter name, or all
    // blanks for an empty catalogue.
    EXPECT_EQ(row_text(console::screen(), 1, 1, 12), top) << where;
    EXPECT_EQ(row_text(console::screen(), 8, 1, 14), kCaption) << where;
  }
}

}  // namespace
