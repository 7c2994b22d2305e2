// Option keys typed on a real terminal, the options panel read back with
// its colours, and the frame-skip prompt that takes nothing but a digit.
#include <gtest/gtest.h>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

class Options : public ::testing::Test {
 protected:
  void SetUp() override { write_roms(roms_, five_roms()); }
  TempDir roms_;
};

struct OptionKeys : Named {
  std::vector<std::string_view> keys;
  Spot at;
  std::string_view value;
  int background;
  int width;  // cells that the earlier value may have used
};

class OptionKey : public Options, public ::testing::WithParamInterface<OptionKeys> {};

// Each key goes out in a send of its own. The predicate asks for the new value at its spot and for
// blanks on black in what is left of `width`, so a shorter value may leave nothing of the one
// before it. With "ON" and width 3, that remainder is one cell.
TEST_P(OptionKey, ChangesOnlyItsOwnValue) {
  const OptionKeys& c = GetParam();
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen before = tmux.last();
  for (std::string_view key : c.keys) tmux.keys({key});
  const int length = static_cast<int>(c.value.size());
  const auto changed = [&](const TermScreen& s) {
    return shows(s, c.at, c.value, kBlack, c.background) &&
           s.text(c.at.column + length, c.at.row, c.width - length) == spaces(c.width - length) &&
           backed(s, c.at.column + length, c.at.row, c.width - length, kBlack);
  };
  ASSERT_TRUE(comes(tmux, changed, c.value));
  // The rectangle left out is one row high and `width` cells wide, whatever the length of the new
  // value. For the widest case it runs from column 22 to 22 + 20 - 1 = 41.
  EXPECT_TRUE(
      same_outside(tmux.last(), before, c.at.column, c.at.row, c.at.column + c.width - 1, c.at.row))
      << tmux.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OptionKey,
    ::testing::Values(OptionKeys{{"ShiftHFoldsToH"}, {"H"}, kHdmaValue, "OFF", kRed, 3},
                      OptionKeys{{"AltNActsAsOne"}, {"M-n"}, kSoundValue, "ON", kGreen, 3},
                      OptionKeys{{"SoundQualityStepsOn"}, {"3"}, {18, 12}, "29300 KHz", kGreen, 9},
                      OptionKeys{{"WidestResolutionEndsInColumn41"},
                                 {"7", "7"},
                                 {22, 17},
                                 "256X256 NON STANDARD",
                                 kGreen,
                                 20},
                      OptionKeys{{"CpuCyclesWrapTo0"}, {"5"}, {29, 15}, "0", kGreen, 3}),
    row_name);

// Twenty-two characters long, so from column 2 it fills columns 2 to 23, the rectangle that the
// test below leaves out of its comparison.
constexpr std::string_view kPrompt = "Digita un numero (0-9)";

TEST_F(Options, FrameSkipPromptTakesOnlyADigit) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen before = tmux.last();
  ASSERT_TRUE(shows(before, kFrameSkipValue, "2", kBlack, kGreen)) << tmux.dump();

  tmux.keys({"4"});
  ASSERT_TRUE(comes(
      tmux,
      [](const TermScreen& s) {
        return shows(s, {2, 14}, kPrompt, kLightGrey, kBlack);
      },
      "the prompt on row 14"));
  EXPECT_TRUE(same_outside(tmux.last(), before, 2, 14, 23, 14)) << tmux.dump();

  // Neither is a digit: both are dropped, and `q` ends nothing.
  tmux.keys({"x", "q"});
  // Keys are read in order, so once the 7 shows, `x` and `q` have already been taken.
  tmux.keys({"7"});
  // Row 14 was blank before the prompt and is again.
  const Spot at = kFrameSkipValue;
  // Only the single cell of the digit is left out, so this also proves that row 14 went back to
  // what it was.
  ASSERT_TRUE(comes(
      tmux,
      [&](const TermScreen& s) {
        return shows(s, at, "7", kBlack, kGreen) &&
               same_outside(s, before, at.column, at.row, at.column, at.row);
      },
      "frame skip 7 and the prompt gone"));
  // The screen is given time to come to rest first, so that a late reaction to `q` would be
  // noticed by the check below.
  ASSERT_TRUE(settles(tmux));
  EXPECT_FALSE(tmux.finished());
}

}  // namespace
}  // namespace e2e
