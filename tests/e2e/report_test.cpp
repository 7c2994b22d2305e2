// The `w` command on a real terminal: lista.txt written, the pop-up with its
// texts and colours over the options panel, and the key that closes it.
#include <gtest/gtest.h>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

// The pop-up's rectangle.
constexpr int kLeft = 28;
constexpr int kTop = 11;
constexpr int kRight = 51;
constexpr int kBottom = 13;
constexpr int kWidth = kRight - kLeft + 1;

class Report : public ::testing::Test {
 protected:
  void SetUp() override { write_roms(roms_, five_roms()); }

  // Writes `w` and waits for the pop-up over the start-up screen.
  ::testing::AssertionResult pop_up(Tmux& tmux) {
    if (auto drawn = menu_comes(tmux); !drawn) return drawn;
    before_ = tmux.last();
    tmux.keys({"w"});
    return comes(
        tmux,
        [this](const TermScreen& s) {
          return s.text(kLeft, kTop, kWidth) == "CREATED FILE LISTA.TXT" + spaces(2) &&
                 s.coloured(kLeft, kTop, 22, kWhite, kRed) &&
                 s.text(kLeft, kTop + 1, kWidth) == spaces(kWidth) &&
                 s.text(kLeft, kBottom, kWidth) == "PRESS A KEY TO CONTINUE" + spaces(1) &&
                 s.coloured(kLeft, kBottom, 23, kBlack, kRed) &&
                 backed(s, kLeft, kTop, kWidth, kRed) && backed(s, kLeft, kTop + 1, kWidth, kRed) &&
                 backed(s, kLeft, kBottom, kWidth, kRed) &&
                 same_outside(s, before_, kLeft, kTop, kRight, kBottom);
        },
        "the pop-up over columns 28-51 of rows 11-13");
  }

  TempDir roms_;
  TermScreen before_{80, 25};
};

std::string expected_report(const std::vector<Rom>& roms, long size) {
  std::string text;
  char line[128];
  for (const Rom& rom : roms) {
    std::snprintf(line, sizeof line, "%12s %22s %li \r\n", rom.name.c_str(), rom.title.c_str(),
                  size);
    text += line;
  }
  std::snprintf(line, sizeof line, "\r\n Number of ROMS found %4zu \r\n", roms.size());
  return text + line + "List written by cartmenu\r\n";
}

TEST_F(Report, WritesTheListAndWaitsForAKeyThatOnlyClosesIt) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(pop_up(tmux));
  EXPECT_EQ(read_file(roms_ / "lista.txt"), expected_report(five_roms(), 0x8000));

  tmux.keys({"q"});
  ASSERT_TRUE(comes(
      tmux, [this](const TermScreen& s) { return looks_like(s, before_); },
      "both panels back as they were"));
  ASSERT_TRUE(settles(tmux));
  EXPECT_FALSE(tmux.finished());
}

TEST_F(Report, AnArrowAtThePopUpActsOnceItCloses) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(pop_up(tmux));
  // The wait takes the arrow's leading 0; its second code, 0x48, then comes
  // as an ordinary key: `H`, folded to `h`.
  tmux.keys({"Up"});
  ASSERT_TRUE(comes(
      tmux,
      [this](const TermScreen& s) {
        return switch_shows(s, kHdmaValue, false) &&
               same_outside(s, before_, kHdmaValue.column, kHdmaValue.row, kHdmaValue.column + 2,
                            kHdmaValue.row);
      },
      "item h OFF and the pop-up gone"));
  EXPECT_FALSE(tmux.finished());
}

}  // namespace
}  // namespace e2e
