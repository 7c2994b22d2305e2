// What happens to the menu that it did not ask for: signals from outside,
// terminals resized under it or poorer than the usual one, and an emulator
// that crashes or leaves the terminal in a mess. The terminal always ends up
// usable and the menu, while it lives, whole.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "e2e/hard_cases.hpp"
#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

// The menu in `directory` with cores off (a crash must not litter the
// folder), its status and the terminal's modes saved once it ends, and a
// line printed after it in whatever colours the terminal is left with.
TmuxOptions menu_then_terminal_check(const std::string& directory) {
  // The status is saved first because stty would replace `$?`. AFTER is printed last, so once it
  // shows, both files have been written.
  TmuxOptions options =
      menu_in(directory, "; echo $? > status.txt; stty -a > stty.txt; echo AFTER");
  // The limit goes in front because a process inherits the limits in force when it is started.
  options.command = "ulimit -c 0; " + options.command;
  return options;
}

::testing::AssertionResult terminal_restored(Tmux& tmux, const TempDir& dir) {
  if (!tmux.wait_for_exit())
    return ::testing::AssertionFailure() << "still running; " << tmux.dump();
  if (!tmux.wait_for_text("AFTER"))
    return ::testing::AssertionFailure() << "nothing shows after the menu; " << tmux.dump();
  std::istringstream words(read_file(dir / "stty.txt"));
  // Each word gets a space on both sides, so a mode is matched whole: stty prints a mode that is
  // off as `-echo`, which " echo " does not match, and neither does `echoe`.
  std::string modes = " ";
  for (std::string word; words >> word;) modes += word + " ";
  for (const char* mode : {"echo", "icanon", "isig", "icrnl", "opost"})
    if (modes.find(std::string(" ") + mode + " ") == std::string::npos)
      return ::testing::AssertionFailure() << mode << " is off afterwards:" << modes;
  const auto [row, column] = tmux.last().find("AFTER");
  // Checks the five letters of AFTER cell by cell, since a colour the menu left switched on would
  // show in the text printed next.
  for (int k = 0; k < 5; ++k) {
    const TermCell& cell = tmux.last().at(column + k, row);
    if (cell.fg != kDefaultColour || cell.bg != kDefaultColour || cell.bold || cell.reverse)
      return ::testing::AssertionFailure()
             << "the colours are not reset afterwards; " << tmux.dump();
  }
  return ::testing::AssertionSuccess();
}

// Each test gets its own folder of five roms, and the commands that follow the menu leave
// status.txt and stty.txt in that same folder.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override { write_roms(roms_, five_roms()); }
  TempDir roms_;
};

// ---- Signals from outside ----

struct Ending {
  const char* label;
  int signal;
};

class EndingSignal : public Faults, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingSignal, RestoresTheTerminalAndEndsByTheSignal) {
  Tmux tmux(menu_then_terminal_check(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  ASSERT_TRUE(tmux.signal("cartmenu", GetParam().signal)) << "no cartmenu process";
  ASSERT_TRUE(terminal_restored(tmux, roms_));
  // The shell reports a process ended by a signal as 128 plus its number, so SIGTERM (15) gives
  // 143. A menu that restored the terminal and then simply returned 1 would fail here.
  EXPECT_EQ(read_file(roms_ / "status.txt"), std::to_string(128 + GetParam().signal) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(Ending{"Term", SIGTERM}, Ending{"Hangup", SIGHUP},
                                           Ending{"Interrupt", SIGINT}, Ending{"Quit", SIGQUIT},
                                           Ending{"Segfault", SIGSEGV}, Ending{"Abort", SIGABRT},
                                           Ending{"BusError", SIGBUS}),
                         [](const auto& info) { return std::string(info.param.label); });

// Sound is on row 2 of a window that starts on row 9, hence screen row 10. The third character
// must be blank, so an F left over from OFF fails the check.
bool sound_on(const TermScreen& screen) {
  return screen.text(10, 10, 3) == "ON ";
}

TEST_F(Faults, WindowChangeSignalsNeverEndTheMenu) {
  Tmux tmux(menu_then_terminal_check(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen before = tmux.last();
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(tmux.signal("cartmenu", SIGWINCH));
  // Pressing `1` after the signals shows that the key loop still reads and acts on keys.
  tmux.keys({"1"});
  ASSERT_TRUE(comes(tmux, sound_on, "Sound ON"));
  // The key may change row 10 only, so rows 1 to 9 and 11 to 25 must match the picture taken
  // before the signals.
  EXPECT_TRUE(tmux.last().same_region(before, 1, 1, 80, 9)) << tmux.dump();
  EXPECT_TRUE(tmux.last().same_region(before, 1, 11, 80, 25)) << tmux.dump();
  EXPECT_FALSE(tmux.finished());
  tmux.keys({"q"});
  ASSERT_TRUE(terminal_restored(tmux, roms_));
  EXPECT_EQ(read_file(roms_ / "status.txt"), "0\n");
}

// Down and `1` from the start: the second entry on top and Sound ON.
::testing::AssertionResult keys_work(Tmux& tmux) {
  // The caller must be on the first entry with Sound OFF: a second call would move on to the third
  // entry and switch Sound off again.
  tmux.keys({"Down", "1"});
  return comes(
      tmux,
      [](const TermScreen& s) {
        // 34 columns hold one list row: 12 for the name, a space and 21 for the title.
        return sound_on(s) && s.text(1, 1, 34) == entry_text(five_roms()[1]);
      },
      "the second entry and Sound ON");
}

// ---- Resizes while the menu waits for a key ----

using Ready = bool (*)(const TermScreen&);

// One place where the menu stands waiting for a key. `opening_key` leads there and `waiting`
// recognises its screen; `closing_key` has to be taken by that same wait, and `closed` recognises
// the result.
struct Wait {
  const char* label;
  const char* opening_key;  // nullptr: the key loop itself
  Ready waiting;
  const char* closing_key;
  Ready closed;
};

// The closing keys are chosen to leave a clear trace: `7` replaces the default frame skip of 2,
// while `x` has no action in the key loop and so can only close the pop-up.
const Wait kWaits[] = {
    {"KeyLoop", nullptr, menu_drawn, "1", sound_on},
    {"FrameSkipPrompt", "4",
     [](const TermScreen& s) { return s.text(2, 14, 22) == "Digita un numero (0-9)"; }, "7",
     [](const TermScreen& s) {
       return s.text(2, 13, 14) == "4 Frame skip 7" && !s.contains("Digita");
     }},
    {"ReportPopUp", "w",
     [](const TermScreen& s) { return s.text(28, 11, 22) == "CREATED FILE LISTA.TXT"; }, "x",
     [](const TermScreen& s) { return menu_drawn(s) && !s.contains("LISTA"); }},
};

class ResizeWhile : public Faults, public ::testing::WithParamInterface<Wait> {};

bool notice_shown(const TermScreen& screen) {
  return screen.contains("80") && screen.contains("25");
}

TEST_P(ResizeWhile, ShowsTheNoticeWhenSmallAndTheSameScreenBackWithoutReadingAKey) {
  const Wait& wait = GetParam();
  Tmux tmux(menu_then_terminal_check(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  if (wait.opening_key != nullptr) tmux.keys({wait.opening_key});
  ASSERT_TRUE(comes(tmux, wait.waiting, "the wait"));
  // Taken before the first resize; the later screens are compared with this one.
  const TermScreen waiting = tmux.last();

  tmux.resize(60, 20);
  ASSERT_TRUE(comes(tmux, notice_shown, "the notice that names 80x25"));
  // Larger than the menu both ways, so the picture must keep its 80x25 size in the corner and
  // leave the rest blank.
  tmux.resize(100, 30);
  const auto top_left = [&](const TermScreen& s) {
    // On rows 1 to 25 the blank part is columns 81 to 100, 20 wide; rows 26 to 30 lie below the
    // menu and must be blank over all 100 columns.
    for (int row = 1; row <= 30; ++row)
      if (s.text(row <= 25 ? 81 : 1, row, 100) != spaces(row <= 25 ? 20 : 100)) return false;
    return s.same_region(waiting, 1, 1, 80, 25);
  };
  ASSERT_TRUE(comes(tmux, top_left, "the same screen in the top-left corner"));
  tmux.resize(80, 25);
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return looks_like(s, waiting); }, "the same screen"));
  EXPECT_FALSE(tmux.finished());

  // Only now is a key sent. Had a resize been read as one, the prompt or pop-up would already have
  // closed and the comparisons above would have failed.
  tmux.keys({wait.closing_key});
  ASSERT_TRUE(comes(tmux, wait.closed, "the key taken"));
  tmux.keys({"q"});
  ASSERT_TRUE(terminal_restored(tmux, roms_));
  EXPECT_EQ(read_file(roms_ / "status.txt"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(States, ResizeWhile, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Poorer terminals ----

struct Terminal {
  // It is also the suffix of the test's name, where GoogleTest does not accept a hyphen, so a type
  // like xterm-256color would need a separate label.
  const char* label;  // its TERM
  bool colours;
};

class OnTerminal : public Faults, public ::testing::WithParamInterface<Terminal> {};

TEST_P(OnTerminal, ShowsAMenuThatWorks) {
  // Standard output goes to a file while the panels must still appear, because they are drawn on
  // the controlling terminal.
  TmuxOptions options = menu_in(roms_.path(), " > out.txt");
  options.term = GetParam().label;
  Tmux tmux(options);
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen& screen = tmux.last();
  EXPECT_EQ(screen.text(1, 1, 34), entry_text(five_roms()[0])) << screen.dump();
  EXPECT_EQ(screen.text(2, 10, 11), "1 Sound OFF") << screen.dump();
  // A vt100 has no colours, so there only the text is checked. The four samples are the top list
  // row, the row under it, the first help line and the OFF of Sound, each in a different colour
  // pair.
  if (GetParam().colours) {
    EXPECT_TRUE(glyphs_coloured(screen, 1, 1, 36, kYellow, kBlue)) << screen.dump();
    EXPECT_TRUE(glyphs_coloured(screen, 1, 2, 35, kWhite, kRed)) << screen.dump();
    EXPECT_TRUE(glyphs_coloured(screen, 43, 3, 28, kWhite, kMagenta)) << screen.dump();
    EXPECT_TRUE(glyphs_coloured(screen, 10, 10, 3, kBlack, kRed)) << screen.dump();
  }
  ASSERT_TRUE(keys_work(tmux));
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
  // The file must equal the farewell exactly, so any drawing output that strayed into it fails the
  // test.
  EXPECT_EQ(read_file(roms_ / "out.txt"), kFarewell);
}

INSTANTIATE_TEST_SUITE_P(Types, OnTerminal,
                         ::testing::Values(Terminal{"vt100", false}, Terminal{"xterm", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- An emulator that misbehaves ----

struct Mishap {
  const char* label;
  const char* setting;  // for the fake emulator
};

class EmulatorThat : public Faults, public ::testing::WithParamInterface<Mishap> {};

TEST_P(EmulatorThat, LeavesTheMenuWholeOnItsReturn) {
  // Keeps the fake emulator's record out of the folder of roms.
  TempDir records;
  const std::string argv_file = records / "argv";
  TmuxOptions options = menu_then_terminal_check(roms_.path());
  options.environment = {GetParam().setting, "CARTMENU_FAKE_ARGV=" + argv_file};
  Tmux tmux(options);
  ASSERT_TRUE(menu_comes(tmux));
  ASSERT_TRUE(keys_work(tmux));
  // Taken with the second entry selected and Sound ON, which differs from the start-up state, so a
  // menu that came back reset would not match.
  const TermScreen before = tmux.last();

  tmux.keys({"r"});
  // The screen alone cannot prove a launch, as the menu looks the same before the emulator starts
  // as after it returns; the record has to be filled first.
  ASSERT_TRUE(Tmux::poll([&] { return read_file(argv_file).size() > 0; }))
      << "the emulator never ran; " << tmux.dump();
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return looks_like(s, before); }, "the menu as it was"));
  // Moving from the second entry to the third shows that keys still arrive and that the selection
  // was kept across the launch.
  tmux.keys({"Down"});
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.text(1, 1, 34) == entry_text(five_roms()[2]); },
      "the third entry"));
  tmux.keys({"q"});
  ASSERT_TRUE(terminal_restored(tmux, roms_));
  EXPECT_EQ(read_file(roms_ / "status.txt"), "0\n");
  // The farewell's first line has 18 characters, and 62 spaces complete the 80 columns, so nothing
  // of the panels may remain on that row.
  EXPECT_EQ(tmux.last().row(1), "HAVE A NICE GOOD. " + spaces(62)) << tmux.dump();
}

// SIGKILL cannot be caught, so in that case the emulator has no chance to tidy up after itself and
// the menu must cope alone.
INSTANTIATE_TEST_SUITE_P(Mishaps, EmulatorThat,
                         ::testing::Values(Mishap{"IsKilled", "CARTMENU_FAKE_SIGNAL=KILL"},
                                           Mishap{"Crashes", "CARTMENU_FAKE_SIGNAL=SEGV"},
                                           Mishap{"FailsAtOnce", "CARTMENU_FAKE_EXIT=1"},
                                           Mishap{"LeavesRawMode", "CARTMENU_FAKE_TERMINAL=raw"},
                                           Mishap{"LeavesOddColours",
                                                  "CARTMENU_FAKE_TERMINAL=colours"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace e2e
