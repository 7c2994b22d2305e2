// The menu as a user runs it: start-up in a folder, the keys that end it
// and those that do nothing, the farewell, and the terminal left usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

class Spine : public ::testing::Test {
 protected:
  void SetUp() override { write_roms(roms_, five_roms()); }
  TempDir roms_;
};

// Compares whole words, because `stty -a` prints a mode that is off with a dash in front: a plain
// search for "echo" would also find "-echo" or "echoe".
bool has_word(const std::string& text, std::string_view word) {
  std::istringstream words(text);
  std::string each;
  while (words >> each)
    if (each == word) return true;
  return false;
}

class QuitKey : public Spine, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitKey, EndsWithTheFarewellOnAClearedScreenAndTheTerminalRestored) {
  // The exit status of the menu is saved at once, since `stty` then replaces `$?` and the driver's
  // own exit status is that of the whole line. The modes are read after the menu has gone but on
  // the same terminal. Waiting for the exit of the line means both files are complete when they
  // are read.
  Tmux tmux(menu_in(roms_.path(), "; echo $? > status.txt; stty -a > stty.txt"));
  ASSERT_TRUE(menu_comes(tmux));
  EXPECT_EQ(tmux.last().text(1, 1, 12), "     quest.1");

  tmux.keys({GetParam()});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(read_file(roms_ / "status.txt"), "0\n");
  const TermScreen screen = tmux.capture();
  EXPECT_EQ(screen.row(1), "HAVE A NICE GOOD. " + spaces(62)) << screen.dump();
  EXPECT_EQ(screen.row(2), spaces(80)) << screen.dump();
  EXPECT_EQ(screen.row(3), "Esecution terminated. " + spaces(58)) << screen.dump();
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(screen.row(row), spaces(80)) << screen.dump();
  // The row comparisons see characters only, and a blank cell still painted blue would pass them,
  // so the background of all 80 x 25 cells is checked too.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_NE(screen.at(column, row).background(), kBlue) << column << "," << row;

  // Modes that a full-screen program commonly switches off to read single keys; a shell prompt is
  // hard to use if they stay off.
  const std::string modes = read_file(roms_ / "stty.txt");
  for (std::string_view mode : {"echo", "icanon", "isig", "icrnl", "opost"})
    EXPECT_TRUE(has_word(modes, mode)) << mode << " is off after exit:\n" << modes;
}

// Parameter names may hold only letters, digits and underscores, so "M-F10" becomes "M_F10". "Q"
// gets a name of its own because it would differ from "q" by case alone.
INSTANTIATE_TEST_SUITE_P(Keys, QuitKey, ::testing::Values("q", "Q", "M-F10"), [](const auto& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name == "Q" ? std::string("Shift_Q") : name;
});

// With standard output sent to a file the menu must still draw on the terminal. The farewell goes
// to the file alone, and the terminal is left blank.
TEST_F(Spine, FarewellFollowsRedirectedStandardOutput) {
  Tmux tmux(menu_in(roms_.path(), " > farewell.txt"));
  ASSERT_TRUE(menu_comes(tmux));
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(read_file(roms_ / "farewell.txt"), kFarewell);
  EXPECT_TRUE(tmux.capture().blank()) << tmux.last().dump();
}

TEST_F(Spine, KeysWithoutARowChangeNothing) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen before = tmux.last();
  tmux.keys({"g", "G", "p", "P", "F2", "C-c", "C-z", "Escape"});
  tmux.type("é");
  // Keys are read in order: once `1` shows, every key before it is done.
  tmux.keys({"1"});
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.text(10, 10, 3) == "ON "; }, "Sound ON"));
  // The three regions cover the whole screen except row 10 from column 10 on, where the Sound
  // value has just changed.
  const TermScreen after = tmux.last();
  EXPECT_TRUE(after.same_region(before, 1, 1, 80, 9)) << after.dump();
  EXPECT_TRUE(after.same_region(before, 1, 11, 80, 25)) << after.dump();
  EXPECT_TRUE(after.same_region(before, 1, 10, 9, 10)) << after.dump();
  EXPECT_FALSE(tmux.finished());
}

// The vt100 entry describes a terminal without colours, so only the text of the first row is
// compared here.
TEST_F(Spine, RunsOnTerminalsWithoutColour) {
  TmuxOptions options = menu_in(roms_.path(), " > farewell.txt");
  options.term = "vt100";
  Tmux tmux(options);
  ASSERT_TRUE(menu_comes(tmux));
  EXPECT_EQ(tmux.last().text(1, 1, 34), entry_text(five_roms()[0]));
  tmux.keys({"Q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(read_file(roms_ / "farewell.txt"), kFarewell);
}

TEST_F(Spine, SmallTerminalAsksForRoomAndResizeIsNoKey) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen full = tmux.last();
  // Smaller than the menu's 80 x 25 in both directions. The driver also parses later captures at
  // the new size, so the notice is looked for on a 60 x 20 screen.
  tmux.resize(60, 20);
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.contains("80"); },
      "a notice that names the size needed"));
  tmux.resize(80, 25);
  // Equality with the first full screen shows two things: all was drawn again, and the resize was
  // not taken for a key that changes an option.
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return s == full; }, "the same screen back"));
  EXPECT_FALSE(tmux.finished());
}

TEST(SpineWithoutTerminal, SaysSoOnOneLineAndFails) {
  TempDir dir;
  const DetachedRun run = run_without_terminal({cartmenu_binary()}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(run.err.empty());
  // One newline in all, and at the very end, means exactly one complete line.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
}

}  // namespace
}  // namespace e2e
