// The emulator run from a real terminal, with the fake emulator first on
// PATH: the blue screen while it runs, the keyboard's signals reaching it
// alone, and the menu back as it was when it ends or cannot start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

class Launch : public ::testing::Test {
 protected:
  void SetUp() override { write_roms(roms_, five_roms()); }

  // The menu with the fake emulator, which waits until `go_` exists.
  TmuxOptions with_fake() const {
    TmuxOptions options = menu_in(roms_.path());
    options.environment = {"CARTMENU_FAKE_LOG=" + log_, "CARTMENU_FAKE_WAIT_FOR=" + go_,
                           "CARTMENU_FAKE_WAIT_LIMIT=30"};
    return options;
  }

  std::vector<std::string> logged() const {
    std::vector<std::string> lines;
    std::istringstream text(read_file(log_));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  ::testing::AssertionResult fake_logs(std::string_view line) const {
    const auto has_line = [&] {
      for (const std::string& each : logged())
        if (each == line) return true;
      return false;
    };
    if (Tmux::poll(has_line)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the fake emulator never logged " << line << ":\n"
                                         << read_file(log_);
  }

  std::vector<std::string> arguments() const {
    std::vector<std::string> found;
    for (const std::string& line : logged())
      if (line.starts_with("arg=")) found.push_back(line.substr(4));
    return found;
  }

  TempDir roms_;
  TempDir logs_;
  std::string log_ = logs_ / "log";
  std::string go_ = logs_ / "go";
};

bool all_blue(const TermScreen& screen) {
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.row(row) != spaces(screen.columns()) ||
        !backed(screen, 1, row, screen.columns(), kBlue))
      return false;
  return true;
}

constexpr std::string_view kScribble = "@@ SCRIBBLE @@";

// Writes straight to the menu's terminal, behind the menu's back.
bool scribble(Tmux& tmux, std::string_view text) {
  const pid_t menu = tmux.find_process("cartmenu");
  if (menu == 0) return false;
  const std::string terminal = "/proc/" + std::to_string(menu) + "/fd/0";
  const int fd = ::open(terminal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return whole;
}

// Sound switched on and the second entry selected.
::testing::AssertionResult set_up_the_run(Tmux& tmux) {
  tmux.keys({"1", "Down"});
  return comes(
      tmux,
      [](const TermScreen& s) {
        return switch_shows(s, kSoundValue, true) && s.text(1, 1, 34) == entry_text(five_roms()[1]);
      },
      "Sound ON with the second entry on top");
}

TEST_F(Launch, BlueWhileItRunsThenTheSameMenuBack) {
  Tmux tmux(with_fake());
  ASSERT_TRUE(menu_comes(tmux));
  ASSERT_TRUE(set_up_the_run(tmux));
  const TermScreen before = tmux.last();

  tmux.keys({"r"});
  ASSERT_TRUE(fake_logs("waiting"));
  ASSERT_TRUE(comes(tmux, all_blue, "an empty blue screen"));
  EXPECT_EQ(arguments(), (std::vector<std::string>{"-S", five_roms()[1].name}));

  // Typed while the emulator runs and never read by it: once its echo shows,
  // the terminal holds it, and the menu must not take it for a key.
  tmux.keys({"2"});
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.contains("2"); }, "the echo of 2"));
  write_file(go_, "");
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return looks_like(s, before); },
      "the menu as it was before the run"));
  ASSERT_TRUE(settles(tmux, false));
  EXPECT_TRUE(switch_shows(tmux.last(), kStereoValue, false)) << tmux.dump();
}

struct Interrupt : Named {
  std::string_view key;
  std::string_view logged;
};

class KeyboardSignal : public Launch, public ::testing::WithParamInterface<Interrupt> {};

TEST_P(KeyboardSignal, ReachesTheEmulatorAndNotTheMenu) {
  Tmux tmux(with_fake());
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen before = tmux.last();
  tmux.keys({"r"});
  ASSERT_TRUE(fake_logs("waiting"));
  ASSERT_TRUE(comes(tmux, all_blue, "an empty blue screen"));
  tmux.keys({GetParam().key});
  ASSERT_TRUE(fake_logs(GetParam().logged));
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return looks_like(s, before); },
      "the menu back after the emulator ended"));
  ASSERT_TRUE(settles(tmux));
  EXPECT_FALSE(tmux.finished());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardSignal,
                         ::testing::Values(Interrupt{{"CtrlC"}, "C-c", "signal=INT"},
                                           Interrupt{{"CtrlBackslash"}, "C-\\", "signal=QUIT"}),
                         row_name);

TEST_F(Launch, WithoutTheEmulatorTheMenuCarriesOn) {
  constexpr const char* kPath = "/usr/bin:/bin";
  for (const char* dir : {"/usr/bin", "/bin"})
    ASSERT_NE(::access((std::string(dir) + "/snes9x").c_str(), F_OK), 0)
        << "an emulator is installed in " << dir;
  TmuxOptions options = with_fake();
  options.replace_path = true;
  options.path = kPath;
  Tmux tmux(options);
  ASSERT_TRUE(menu_comes(tmux));
  ASSERT_TRUE(set_up_the_run(tmux));
  const TermScreen before = tmux.last();

  // Keys typed before the menu has the terminal back are dropped, so the
  // next key waits for the menu's screen after the run; the scribble tells
  // that screen from the one before it.
  ASSERT_TRUE(scribble(tmux, kScribble));
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.contains(kScribble); }, kScribble));
  tmux.keys({"r"});
  ASSERT_TRUE(comes(
      tmux, [&](const TermScreen& s) { return looks_like(s, before); },
      "the menu repainted as it was"));
  ASSERT_TRUE(settles(tmux, false));
  EXPECT_FALSE(tmux.finished());
  EXPECT_EQ(read_file(log_), "");
}

}  // namespace
}  // namespace e2e
