// The options panel and its help box, cell by cell.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "options/options.hpp"
#include "picture.hpp"
#include "screen/panels.hpp"

namespace {

using picture::Row;

// ' ' cleared black, k key, l label or remark, d greyed label, g value on
// green, r "OFF" on red, h help box.
constexpr std::array<picture::Ink, 7> kLegend{{
    {' ', picture::kAnyText, 0},
    {'k', 1, 0},
    {'l', 7, 0},
    {'d', 8, 0},
    {'g', 0, 2},
    {'r', 0, 4},
    {'h', 15, 5},
}};

// Columns 37-80 of rows 1-8.
constexpr std::array<Row, 8> kHelpCorner{{
    {1, "", ""},
    {2, "", ""},
    {3, "      Q quit", "      hhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    {4, "      R Run Emulator", "      hhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    {5, "      W Write list of roms", "      hhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    {6, "      \x12 Scroll list UP & DOWN", "      hhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    {7, "", ""},
    {8, "", ""},
}};

// Rows 9-25 with the start-up values.
constexpr std::array<Row, 17> kDefaults{{
    {9, "", ""},
    {10, " 1 Sound OFF                             e SPC-700 Skip wait method 0",
     " kkllllllrrr                             kklllllllllllllllllllllllllg"},
    {11, " 2 Stereo OFF                            f Swap Background layer priotities OFF",
     " kklllllllrrr                            kklllllllllllllllllllllllllllllllllrrr"},
    {12, " 3 Sound Quality 22050 KHz               g Load snapshot file USE F2 IN GAME",
     " kkllllllllllllllggggggggg               dddddddddddddddddddddllllllllllllll"},
    {13, " 4 Frame skip 2                          h H-DMA Emulation ON",
     " kklllllllllllg                          kkllllllllllllllllgg"},
    {14, "                                         i 4 Buttons Joystick OFF",
     "                                         kklllllllllllllllllllrrr"},
    {15, " 5 % CPU cycles X scan line 100          j 6 Buttons Joystick OFF",
     " kklllllllllllllllllllllllllggg          kklllllllllllllllllllrrr"},
    {16, " 6 Old redraw metod OFF                  k Swap Joy-pad 1 & 2 OFF",
     " kklllllllllllllllllrrr                  kklllllllllllllllllllrrr"},
    {17, " 7 Screen resolution 320X240 MODEX       l Automatic Joystick emultaion ON",
     " kkllllllllllllllllllggggggggggggg       kklllllllllllllllllllllllllllllgg"},
    {18, " 8 Fit to Screen Resolution OFF", " kklllllllllllllllllllllllllrrr"},
    {19, " 9 Interleaved format OFF", " kklllllllllllllllllllrrr"},
    {20, " 0 Force HIROM OFF", " kkllllllllllllrrr"},
    {21, " a Force LOROM OFF", " kkllllllllllllrrr"},
    {22, " b Old style Joy-Pad Emulation OFF", " kkllllllllllllllllllllllllllllrrr"},
    {23, " c Force PAL OFF", " kkllllllllllrrr"},
    {24, " d Force NTSC OFF", " kklllllllllllrrr"},
    {25, "", ""},
}};

using Settings = std::vector<std::pair<int, std::int16_t>>;

// Puts the defaults back before applying the overrides, so settings from an earlier call do not
// add up. A pair {7, 2} means opzioni[7] = 2; the index is not checked, so it must lie inside the
// array.
void set_options(const Settings& settings) {
  options::impostaopzioni();
  for (const auto& [option, value] : settings) options::opzioni[option] = value;
}

// The default picture with some rows replaced.
std::vector<Row> rows_with(const std::vector<Row>& changed) {
  std::vector<Row> rows(kDefaults.begin(), kDefaults.end());
  // kDefaults starts at screen row 9, so a row numbered 13 replaces element 4. A number below 9
  // would turn into a huge index in the cast, and one above 25 would also fall outside the vector.
  for (const Row& row : changed) rows[static_cast<std::size_t>(row.row - 9)] = row;
  return rows;
}

// Joins two comparisons, so the result is empty only when both areas match. Rows 1-8 are compared
// from column 37 on and `rows` across the full width; columns 1-36 of rows 1-8 are not looked at,
// so a test that cares about them has to check them itself.
std::string panel_differences(const std::vector<Row>& rows) {
  const console::Screen& screen = console::screen();
  return picture::differences(screen, kLegend, kHelpCorner, 37, 80) +
         picture::differences(screen, kLegend, rows, 1, 80);
}

class OptionsPanel : public ::testing::Test {
 protected:
  void SetUp() override { console::reset(); }
  // The options are global, so the defaults go back for whichever test runs next in the process.
  void TearDown() override { options::impostaopzioni(); }
};

TEST_F(OptionsPanel, ClearsItsWholeAreaAndLeavesTheListCornerAlone) {
  // Noise on the screen makes a cell that the panel forgets to clear show up as a difference; on a
  // freshly reset console it could pass unnoticed.
  picture::scribble(console::screen());
  // A copy, not a reference: the drawing below changes the global screen, and `before` has to keep
  // the noise.
  const console::Screen before = console::screen();
  options::impostaopzioni();
  screen::stampaopzioni();
  EXPECT_EQ(panel_differences(rows_with({})), "");
  // The rectangle reads left, top, right, bottom: the corner that panel_differences skips. Here
  // the noise must still be present, cell for cell.
  EXPECT_EQ(picture::changes(before, console::screen(), {1, 1, 36, 8}, picture::Where::inside), "");
  EXPECT_EQ(console::screen().active_window(), (console::Rect{1, 9, 80, 25}));
}

struct State {
  // Becomes the last part of the test's name, where googletest accepts only letters, digits and
  // underscores; it also has to differ from the names of the other states.
  const char* name;
  Settings settings;
  std::vector<Row> changed_rows;
};

// Googletest finds this overload by argument-dependent lookup and prints the state's name in its
// messages instead of a dump of its bytes.
void PrintTo(const State& state, std::ostream* out) {
  *out << state.name;
}

class OptionsPanelStates : public OptionsPanel, public ::testing::WithParamInterface<State> {};

// Each state is drawn over the longest texts every item can show, so any
// leftover of them would stand out.
TEST_P(OptionsPanelStates, ShowsEveryItemAtItsPlaceWithNothingLeftOver) {
  // Value 2 of option 7 is "256X256 NON STANDARD", 20 characters that fill columns 22-41 right up
  // to the `l` key in column 42. Options 18 and 22 are inverted: 1 shows OFF, one character longer
  // than ON.
  set_options({{3, 2}, {4, 9}, {7, 2}, {18, 1}, {22, 1}});
  screen::stampaopzioni();
  set_options(GetParam().settings);
  // The console is not reset between the two draws, so a short value must wipe what a longer one
  // left: where "100" stood, a 0 for option 5 has to blank two more cells.
  screen::stampaopzioni();
  EXPECT_EQ(panel_differences(rows_with(GetParam().changed_rows)), "");
}

// In the last state, 8 and -1 select no name, so the value cells must come out blank on black,
// while setting option 17 must leave the row of key `g` as it is by default.
INSTANTIATE_TEST_SUITE_P(
    Values, OptionsPanelStates,
    ::testing::Values(
        State{"defaults", {}, {}},
        State{"widest_left_and_inverted_off",
              {{7, 2}, {18, 1}, {22, 1}},
              {{13, " 4 Frame skip 2                          h H-DMA Emulation OFF",
                " kklllllllllllg                          kkllllllllllllllllrrr"},
               {17, " 7 Screen resolution 256X256 NON STANDARDl Automatic Joystick emultaion OFF",
                " kkllllllllllllllllllggggggggggggggggggggkklllllllllllllllllllllllllllllrrr"}}},
        State{"vesa2_linear",
              {{7, 6}},
              {{17, " 7 Screen resolution 640X480 VESA2 Linearl Automatic Joystick emultaion ON",
                " kkllllllllllllllllllggggggggggggggggggggkklllllllllllllllllllllllllllllgg"}}},
        State{
            "shorter_values",
            {{1, 1}, {3, 0}, {5, 0}, {7, 1}, {16, 1}, {19, 1}},
            {{10, " 1 Sound ON                              e SPC-700 Skip wait method 0",
              " kkllllllgg                              kklllllllllllllllllllllllllg"},
             {11, " 2 Stereo OFF                            f Swap Background layer priotities ON",
              " kklllllllrrr                            kklllllllllllllllllllllllllllllllllgg"},
             {12, " 3 Sound Quality DISABLED                g Load snapshot file USE F2 IN GAME",
              " kkllllllllllllllgggggggg                dddddddddddddddddddddllllllllllllll"},
             {14, "                                         i 4 Buttons Joystick ON",
              "                                         kklllllllllllllllllllgg"},
             {15, " 5 % CPU cycles X scan line 0            j 6 Buttons Joystick OFF",
              " kklllllllllllllllllllllllllg            kklllllllllllllllllllrrr"},
             {17, " 7 Screen resolution 320X200 VGA         l Automatic Joystick emultaion ON",
              " kkllllllllllllllllllggggggggggg         kklllllllllllllllllllllllllllllgg"}}},
        // The snapshot item has no value: its element never shows.
        State{"names_outside_their_tables",
              {{3, 8}, {7, -1}, {17, 1}},
              {{12, " 3 Sound Quality                         g Load snapshot file USE F2 IN GAME",
                " kkllllllllllllll                        dddddddddddddddddddddllllllllllllll"},
               {17, " 7 Screen resolution                     l Automatic Joystick emultaion ON",
                " kkllllllllllllllllll                    kklllllllllllllllllllllllllllllgg"}}}),
    [](const ::testing::TestParamInfo<State>& info) { return std::string(info.param.name); });

}  // namespace
