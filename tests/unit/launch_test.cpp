/*
 * Launches the emulator from prepared option and catalogue globals, then compares the argument
 * vector, working directory and signal state the child saw with what the test expects. A fake
 * emulator placed first on PATH writes each run to a log; read_runs turns that log into records,
 * and a watching terminal reads it again while the screen is handed over and taken back. Options,
 * catalogue count, selection and environment are process-wide, so the fixture sets them before
 * each test, and a test must finish its own settings before it calls the launch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "options/options.hpp"
#include "options/process.hpp"
#include "screen/panels.hpp"
#include "support/fixtures.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using testing_support::TempDir;
using Words = std::vector<std::string>;

TEST(Arguments, TakesTheWordsBetweenSpaces) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"", {}},
      {" ", {}},
      {"-r 0 ", {"-r", "0"}},
      {"-S -stereo -h 10 ", {"-S", "-stereo", "-h", "10"}},
      {"  a  b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh copy because add_words takes a writable buffer and the case's own
    // text is a literal.
    std::string text = c.text;
    process::Arguments arguments;
    arguments.add_words(text.data());
    Words words;
    for (int at = 0; at < arguments.size(); ++at) words.emplace_back(arguments[at]);
    EXPECT_EQ(words, c.words) << c.text;
    // The exec family finds the end of the vector by a null pointer, so one must follow the last
    // word even when there are no words.
    EXPECT_EQ(arguments.argv()[arguments.size()], nullptr);
  }
}

TEST(Arguments, StopsWhenFull) {
  std::string text;
  // Five words more than fit: the surplus is dropped, and the slot after the last kept word still
  // has to hold the terminating null.
  for (int word = 0; word < process::Arguments::kCapacity + 5; ++word) text += "w ";
  process::Arguments arguments;
  arguments.add_words(text.data());
  EXPECT_EQ(arguments.size(), process::Arguments::kCapacity);
  EXPECT_EQ(arguments.argv()[arguments.size()], nullptr);
}

// One run of the fake emulator, as it logged it.
struct LoggedRun {
  std::string cwd;
  unsigned long long ignored = 0;
  unsigned long long blocked = 0;
  unsigned long long parent_ignored = 0;
  Words arguments;
  bool ended = false;
};

// A cwd= line opens a new record and the lines after it fill that record, so the fake must log its
// directory first. Lines ahead of the first cwd= are skipped.
std::vector<LoggedRun> read_runs(const std::string& log) {
  std::vector<LoggedRun> runs;
  std::istringstream lines(testing_support::read_file(log));
  std::string line;
  auto value = [&line](const char* key) -> std::optional<std::string> {
    const std::size_t length = std::strlen(key);
    // The key must stand at the start of the line, so "parent_sigign=" is not taken for "sigign=".
    // A bare "arg=" yields an empty string, which still counts as an argument.
    if (line.compare(0, length, key) != 0) return std::nullopt;
    return line.substr(length);
  };
  while (std::getline(lines, line)) {
    if (auto cwd = value("cwd=")) {
      runs.push_back({});
      runs.back().cwd = *cwd;
      continue;
    }
    if (runs.empty()) continue;
    LoggedRun& run = runs.back();
    // Masks are hexadecimal without needing a prefix: "sigign=6" sets bits 1 and 2, which
    // signal_bit maps to signals 2 and 3.
    if (auto mask = value("sigign=")) run.ignored = std::stoull(*mask, nullptr, 16);
    if (auto mask = value("sigblk=")) run.blocked = std::stoull(*mask, nullptr, 16);
    if (auto mask = value("parent_sigign=")) run.parent_ignored = std::stoull(*mask, nullptr, 16);
    if (auto argument = value("arg=")) run.arguments.push_back(*argument);
    if (line == "end") run.ended = true;
  }
  return runs;
}

// Signal numbers start at 1 and bits at 0, so signal 2 gives 0x2 and signal 3 gives 0x4. Zero is
// not a valid argument, as the shift would be negative.
unsigned long long signal_bit(int signal) {
  return 1ull << (signal - 1);
}
// Signals 1 to 31; the C library may keep some real-time ones for itself.
constexpr unsigned long long kStandardSignals = (1ull << 31) - 1;

// Notes what the screen and the emulator's log held when the terminal was
// handed over and taken back.
class WatchingTerminal : public testing_support::ScriptedTerminal {
 public:
  explicit WatchingTerminal(std::string log) : ScriptedTerminal({}), log_(std::move(log)) {}
  void hand_over() override {
    ScriptedTerminal::hand_over();
    const console::Screen& screen = console::screen();
    // Two opposite corners stand for the whole 80 by 25 screen having been cleared to blue before
    // the child may draw.
    blue_at_hand_over = screen.at(1, 1).bg == 1 && screen.at(80, 25).bg == 1;
    runs_at_hand_over = read_runs(log_).size();
  }
  void take_back() override {
    ScriptedTerminal::take_back();
    const std::vector<LoggedRun> runs = read_runs(log_);
    // Only the newest run counts. Its end line must already be in the log, which shows that the
    // launch waited for the child before reclaiming the terminal.
    child_ended_at_take_back = !runs.empty() && runs.back().ended;
  }
  bool blue_at_hand_over = false;
  // A count no test expects, so a hand-over that never happened cannot pass for one that found
  // zero runs.
  std::size_t runs_at_hand_over = 99;
  bool child_ended_at_take_back = false;

 private:
  std::string log_;
};

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // A std::string cannot be built from a null pointer, so an unset PATH is saved as empty text.
    saved_path_ = path != nullptr ? path : "";
    // PATH is searched from left to right, so the fake is found ahead of an installed emulator.
    use_path(std::string(CARTMENU_FAKE_EMULATOR_DIR) + ":" + saved_path_);
    ::setenv("CARTMENU_FAKE_LOG", log_.c_str(), 1);
    here_.emplace(roms_.path());
    console::reset();
    console::attach(&terminal_);
    for (int option = 1; option < options::kOptionCount; ++option) options::opzioni[option] = 0;
    // At 4, 2 and 100 these options add no switch. Left at zero they could: option 3 at 0 produces
    // "-r 0".
    options::opzioni[3] = 4;
    options::opzioni[4] = 2;
    options::opzioni[5] = 100;
    catalogue::i = 0;
    screen::inizio = 0;
  }
  void TearDown() override {
    // The console holds a pointer to terminal_, so it is detached before the fixture destroys that
    // member.
    console::attach(nullptr);
    here_.reset();
    use_path(saved_path_);
    ::unsetenv("CARTMENU_FAKE_LOG");
    ::unsetenv("CARTMENU_FAKE_EXIT");
    ::unsetenv("CARTMENU_FAKE_SIGNAL");
  }

  static void use_path(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  static void add_entry(const std::string& name) {
    catalogue::listblk& entry = catalogue::filetrovati[catalogue::i++];
    // The count is reset between tests but the slots are not, so old contents are wiped before the
    // name goes in.
    entry = {};
    std::snprintf(entry.ff_name, sizeof entry.ff_name, "%s", name.c_str());
    std::snprintf(entry.ff_fullname, sizeof entry.ff_fullname, "%s", name.c_str());
  }

  std::vector<LoggedRun> runs() const { return read_runs(log_); }

  // The one run expected, with its working directory checked.
  Words only_run_arguments() const {
    const std::vector<LoggedRun> all = runs();
    if (all.size() != 1) {
      // ASSERT macros return without a value and cannot be used in a function that returns one,
      // hence the recorded failure and the empty result.
      ADD_FAILURE() << all.size() << " runs";
      return {};
    }
    char real[PATH_MAX];
    // The temporary path may run through a symbolic link, so it is resolved before being compared
    // with the directory the child logged.
    EXPECT_NE(::realpath(roms_.path().c_str(), real), nullptr);
    EXPECT_EQ(all[0].cwd, real);
    EXPECT_TRUE(all[0].ended);
    return all[0].arguments;
  }

  TempDir roms_;
  TempDir logs_;
  // Members are built in declaration order: logs_ must precede log_, and log_ must precede the
  // terminal that copies it.
  std::string log_ = logs_ / "log";
  WatchingTerminal terminal_{log_};

 private:
  std::string saved_path_;
  std::optional<testing_support::InDirectory> here_;
};

TEST_F(Launch, DefaultsGiveOnlyTheFileName) {
  add_entry("Game.smc");
  options::lanciaemulatore();
  EXPECT_EQ(only_run_arguments(), Words{"Game.smc"});
  EXPECT_STREQ(options::snes, "snes9x Game.smc");
}

TEST_F(Launch, EverySwitchWordIsItsOwnArgument) {
  for (const char* name : {"first.smc", "Super Mario World (U).sfc", "third.fig"}) add_entry(name);
  screen::inizio = 1;
  // Options 3, 4, 5, 7 and 15 pass their number as a separate word; the others here add a bare
  // switch. Switches come out in option order, with the file name last.
  const std::pair<int, int> settings[] = {{1, 1},  {2, 1},  {3, 0},  {4, 9},  {5, 90}, {6, 1},
                                          {7, 8},  {8, 1},  {9, 1},  {10, 1}, {12, 1}, {14, 1},
                                          {15, 3}, {16, 1}, {18, 1}, {20, 1}, {21, 1}, {22, 1}};
  for (const auto& [option, value] : settings)
    options::opzioni[option] = static_cast<std::int16_t>(value);

  options::lanciaemulatore();
  // The name contains spaces yet stays one argument, while the text in snes shows it unquoted.
  // That text is therefore for reading and cannot be split back into these words.
  EXPECT_EQ(
      only_run_arguments(),
      (Words{"-S",  "-stereo", "-r", "0",      "-f", "9",  "-h", "90",
             "-O",  "-m",      "8",  "-scale", "-i", "-F", "-o", "-n",
             "-ss", "3",       "-L", "-H",     "-6", "-s", "-j", "Super Mario World (U).sfc"}));
  EXPECT_STREQ(options::snes,
               "snes9x -S -stereo -r 0 -f 9 -h 90 -O -m 8 -scale -i -F -o -n -ss 3 -L -H -6 -s -j "
               "Super Mario World (U).sfc");
}

TEST_F(Launch, AHostileNameArrivesAsOneArgumentAndRunsNothing) {
  // Quotes, substitutions, a pipe and a wildcard would all change under a shell. Substitution
  // would also create a file x in the working directory, which is looked for below.
  const std::string name = "it's \"a\" b; $(touch x) `touch x` | & * .smc";
  add_entry(name);
  options::opzioni[1] = 1;
  options::lanciaemulatore();
  EXPECT_EQ(only_run_arguments(), (Words{"-S", name}));
  struct stat st;
  EXPECT_NE(::stat((roms_ / "x").c_str(), &st), 0) << "a shell ran the name";
}

TEST_F(Launch, AnEmptyCatalogueGivesNoFileArgument) {
  options::opzioni[1] = 1;
  options::lanciaemulatore();
  EXPECT_EQ(only_run_arguments(), Words{"-S"});
  // With no entry the trailing blank after the last switch remains in the text, but no empty
  // argument reaches the child.
  EXPECT_STREQ(options::snes, "snes9x -S ");
}

TEST_F(Launch, HandsTheTerminalOverAroundTheChild) {
  add_entry("Game.smc");
  options::lanciaemulatore();
  EXPECT_EQ(terminal_.hand_overs(), 1);
  EXPECT_EQ(terminal_.take_backs(), 1);
  EXPECT_TRUE(terminal_.blue_at_hand_over);
  EXPECT_EQ(terminal_.runs_at_hand_over, 0u);
  EXPECT_TRUE(terminal_.child_ended_at_take_back);
}

TEST_F(Launch, ChildGetsCleanSignalsWhileTheMenuIgnoresTheKeyboardOnes) {
  struct sigaction mine {};
  // A handler of its own, neither default nor ignore, shows whether the launch restores the exact
  // previous action.
  mine.sa_handler = [](int) {};
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGINT, &mine, &before), 0);
  sigset_t usr1;
  sigset_t mask_before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  // A blocked mask survives fork and exec, so the child sees SIGUSR1 unblocked only if the launch
  // clears the mask for it.
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &mask_before), 0);

  options::lanciaemulatore();

  // The resulting state is captured and the original put back before the first check, because a
  // failing ASSERT leaves the test at once.
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  sigset_t mask_after;
  ::pthread_sigmask(SIG_SETMASK, &mask_before, &mask_after);
  ::sigaction(SIGINT, &before, nullptr);

  const std::vector<LoggedRun> all = runs();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].ignored & kStandardSignals, 0u);
  EXPECT_EQ(all[0].blocked, 0u);
  const unsigned long long keyboard = signal_bit(SIGINT) | signal_bit(SIGQUIT);
  // The fake also logs its parent's ignored signals. Both keyboard bits, 0x2 and 0x4, must be set
  // there while the child runs.
  EXPECT_EQ(all[0].parent_ignored & keyboard, keyboard);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
  EXPECT_EQ(sigismember(&mask_after, SIGUSR1), 1);
  EXPECT_EQ(sigismember(&mask_after, SIGCHLD), 0);
}

TEST_F(Launch, RunsTheSameArgumentsEachTime) {
  add_entry("Game.smc");
  options::opzioni[13] = 1;
  options::lanciaemulatore();
  options::lanciaemulatore();
  const std::vector<LoggedRun> all = runs();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].arguments, (Words{"-p", "Game.smc"}));
  // Words from the first launch must not carry over into the second.
  EXPECT_EQ(all[1].arguments, all[0].arguments);
  EXPECT_EQ(terminal_.hand_overs(), 2);
}

TEST_F(Launch, TheRKeyTwiceRunsTheEmulatorTwice) {
  const testing_support::MenuRun run = testing_support::run_menu(roms_.path(), {'r', 'R', 'q'});
  const std::vector<LoggedRun> all = runs();
  ASSERT_EQ(all.size(), 2u);
  // The ROM directory is empty and the options add no switch, so neither run gets an argument.
  EXPECT_EQ(all[0].arguments, Words{});
  EXPECT_EQ(all[1].arguments, Words{});
  EXPECT_EQ(run.hand_overs, 2);
}

// Whatever goes wrong with the emulator, the menu carries on unchanged.
TEST_F(Launch, AFailingEmulatorLeavesTheStateAlone) {
  // Copied into a string, since later setenv calls may invalidate the pointer getenv returned.
  const std::string fake_first = std::getenv("PATH");
  const TempDir elsewhere;
  testing_support::write_file(elsewhere / "snes9x", "#!/bin/sh\n");
  const struct {
    const char* name;
    std::string path;
    const char* variable;
    const char* value;
  } cases[] = {
      {"missing", logs_.path(), nullptr, nullptr},
      {"not executable", elsewhere.path(), nullptr, nullptr},
      {"fails", fake_first, "CARTMENU_FAKE_EXIT", "1"},
      {"killed", fake_first, "CARTMENU_FAKE_SIGNAL", "TERM"},
  };
  add_entry("one.smc");
  add_entry("two.smc");
  screen::inizio = 1;
  options::opzioni[7] = 3;
  for (const auto& c : cases) {
    use_path(c.path);
    if (c.variable != nullptr) ::setenv(c.variable, c.value, 1);
    // Built-in arrays cannot be copied or compared by value; std::to_array gives a snapshot that
    // can.
    const auto options_before = std::to_array(options::opzioni);
    const catalogue::listblk second = catalogue::filetrovati[1];
    // The terminal counts across all four cases, so each case is measured from its own starting
    // count.
    const int hand_overs = terminal_.hand_overs();

    options::lanciaemulatore();

    EXPECT_EQ(std::to_array(options::opzioni), options_before) << c.name;
    EXPECT_EQ(catalogue::i, 2) << c.name;
    EXPECT_EQ(screen::inizio, 1) << c.name;
    EXPECT_EQ(std::memcmp(&catalogue::filetrovati[1], &second, sizeof second), 0) << c.name;
    EXPECT_EQ(terminal_.hand_overs(), hand_overs + 1) << c.name;
    EXPECT_EQ(terminal_.take_backs(), terminal_.hand_overs()) << c.name;
    // The command text is built even when the emulator cannot start: option 7 at 3 gives "-m 3"
    // and selection 1 gives the second name.
    EXPECT_STREQ(options::snes, "snes9x -m 3 two.smc") << c.name;
    // Removed before the next case, or the forced exit status would still be set when the signal
    // case runs.
    if (c.variable != nullptr) ::unsetenv(c.variable);
  }
}

TEST_F(Launch, WithoutTheEmulatorTheMenuKeepsRunning) {
  use_path(logs_.path());
  const testing_support::MenuRun run = testing_support::run_menu(roms_.path(), {'r', 'q'});
  // The second key is read only if the menu returned to its loop after the failed launch.
  EXPECT_EQ(run.keys_read, 2u);
  EXPECT_EQ(run.hand_overs, 1);
}

}  // namespace
