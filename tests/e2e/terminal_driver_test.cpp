// The tmux driver itself: what every other end-to-end suite relies on to
// read colours and to type keys.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

// Each pair of letters reaches its colours by another route. "YB" uses 93, ANSI colour 11, which
// is PC colour 14; "yb" gets the same from 33 plus bold, 6 + 8. "RV" only adds reverse video to
// the colours of "GC", so green on cyan reads back as cyan on green.
TEST(TerminalDriver, ReadsAnsiColoursBackAsPcColours) {
  TmuxOptions options;
  // Sixteen-colour, bold-for-bright, 256-colour and reverse-video forms.
  options.command =
      "printf '\\033[93;44mYB\\033[0m\\033[1;33;44myb\\033[0m\\033[97;41mWR"
      "\\033[38;5;2;48;5;6mGC\\033[7mRV\\033[0m\\033[31mr\\033[0mz\\n'; (exit 3)";
  Tmux tmux(options);
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  // The command exits in a subshell: a bare `exit 3` would end the wrapper's shell before it could
  // record the status.
  EXPECT_EQ(tmux.exit_status(), 3);
  const TermScreen screen = tmux.capture();
  EXPECT_EQ(screen.text(1, 1, 12), "YBybWRGCRVrz") << screen.dump();
  EXPECT_TRUE(screen.coloured(1, 1, 4, kYellow, kBlue));
  EXPECT_TRUE(screen.coloured(5, 1, 2, kWhite, kRed));
  EXPECT_TRUE(screen.coloured(7, 1, 2, kGreen, kCyan));
  EXPECT_TRUE(screen.coloured(9, 1, 2, kCyan, kGreen));
  EXPECT_EQ(screen.at(11, 1).text_colour(), kRed);
  EXPECT_EQ(screen.at(12, 1).text_colour(), kDefaultColour);
  EXPECT_EQ(screen.at(12, 1).background(), kDefaultColour);
}

TEST(TerminalDriver, RunsInTheRequestedTerminalAndFolder) {
  TempDir dir;
  TmuxOptions options;
  options.directory = dir.path();
  options.term = "xterm";
  // `read` holds the line until the test has resized the window and typed, so the second `stty
  // size` reports the new size.
  options.command = "stty size; echo \"$TERM $LANG\"; pwd -P; read line; stty size; echo \"$line\"";
  Tmux tmux(options);
  ASSERT_TRUE(tmux.wait_for_text("xterm C.UTF-8")) << tmux.dump();
  char real[PATH_MAX];
  // `pwd -P` prints the folder with symbolic links resolved, so the expected path is resolved too.
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(tmux.last().row(1), "25 80" + spaces(75));
  EXPECT_TRUE(tmux.last().row(3).starts_with(std::string(real) + " "));

  tmux.resize(100, 30);
  tmux.type("a 'b' $c");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  const TermScreen screen = tmux.capture();
  EXPECT_EQ(screen.columns(), 100);
  // Row 4 holds the echo of the typed line, which puts the new size on row 5 and the line as read
  // on row 6.
  EXPECT_TRUE(screen.row(5).starts_with("30 100 ")) << screen.dump();
  EXPECT_TRUE(screen.row(6).starts_with("a 'b' $c ")) << screen.dump();
}

}  // namespace
}  // namespace e2e
