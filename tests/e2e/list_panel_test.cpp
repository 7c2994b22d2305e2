// The list panel on a real terminal: the titles read from crafted cartridge
// images beside their names in the panel's colours, and Up and Down moving
// the selection under the fixed top row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

constexpr std::size_t kCopierHeader = 0x200;
constexpr std::size_t kLoRomTitle = 0x7FC0;
constexpr std::size_t kHiRomTitle = 0xFFC0;

struct Placed {
  std::size_t offset;
  std::string_view title;
};

// An image of `size` bytes that starts with `start` and holds these titles;
// all but one are decoys that only a wrong choice of offset would show.
std::string image(std::string_view start, std::size_t size, std::initializer_list<Placed> titles) {
  std::string bytes(size, '\0');
  bytes.replace(0, start.size(), start);
  for (const Placed& placed : titles)
    bytes.replace(placed.offset, placed.title.size(), placed.title);
  return bytes;
}

constexpr std::string_view kDecoy = "WRONG OFFSET READ";
constexpr std::string_view kNoCopier = "\x78\x18\xA9\x01\x8D\x0D\x42";
// A copier header: the size in 8 KiB blocks, then zeros; byte 3 of 0x80 marks
// the HiROM layout behind it.
constexpr std::string_view kLoRomCopier{"\x40\x00\x00\x00\x00\x00\x00", 7};
constexpr std::string_view kHiRomCopier{"\x80\x00\x00\x80\x00\x00\x00", 7};

struct Image {
  Rom rom;
  std::string bytes;
};

// In the order the scan lists them: one per pattern group.
const std::vector<Image>& images() {
  static const std::vector<Image> all = {
      {{"plain.1", "PLAIN LOROM"}, lorom_image("PLAIN LOROM")},
      {{"hirom.smc", "HIGH ROM TITLE 21CHRS"},
       image(kNoCopier, 0x10000, {{kLoRomTitle, kDecoy}, {kHiRomTitle, "HIGH ROM TITLE 21CHRS"}})},
      {{"copier.fig", "COPIED LOROM"},
       image(kLoRomCopier, 0x10000 + kCopierHeader,
             {{kLoRomTitle, kDecoy},
              {kLoRomTitle + kCopierHeader, "COPIED LOROM"},
              {kHiRomTitle + kCopierHeader, kDecoy}})},
      {{"hicopy.sfc", "COPIED HIROM"},
       image(kHiRomCopier, 0x10000 + kCopierHeader,
             {{kLoRomTitle, kDecoy},
              {kLoRomTitle + kCopierHeader, kDecoy},
              {kHiRomTitle, kDecoy},
              {kHiRomTitle + kCopierHeader, "COPIED HIROM"}})},
      {{"STARSHPA", "STARSHIP ALPHA"}, lorom_image("STARSHIP ALPHA")},
  };
  return all;
}

// What differs from the panel's layout with entry `first` on the top row;
// empty when nothing does.
std::string panel_faults(const TermScreen& screen, std::size_t first) {
  const std::vector<Image>& all = images();
  std::ostringstream faults;
  const auto check = [&faults](bool good, int row, std::string_view what) {
    if (!good) faults << "row " << row << ": " << what << "\n";
  };
  check(screen.text(1, 1, 36) == entry_text(all[first].rom) + spaces(2), 1, "selected entry");
  check(screen.coloured(1, 1, 35, kYellow, kBlue) && backed(screen, 36, 1, 1, kBlue), 1,
        "yellow on blue");
  for (int row = 2; row <= 7; ++row) {
    const std::size_t index = first + static_cast<std::size_t>(row - 1);
    const bool filled = index < all.size();
    check(screen.text(1, row, 36) == (filled ? entry_text(all[index].rom) : spaces(34)) + spaces(2),
          row, filled ? "following entry" : "blank");
    check(!filled || screen.coloured(1, row, 34, kWhite, kRed), row, "white on red");
    check(backed(screen, 1, row, 35, kRed) && backed(screen, 36, row, 1, kBlue), row,
          "red block, blue column 36");
  }
  check(screen.text(1, 8, 36) == "Run This----->" + spaces(22), 8, "caption");
  check(screen.coloured(1, 8, 14, kGreen, kBlue) && backed(screen, 15, 8, 22, kBlue), 8,
        "green on blue");
  return faults.str();
}

::testing::AssertionResult panel_comes(Tmux& tmux, std::size_t first) {
  if (tmux.wait_until([first](const TermScreen& s) { return panel_faults(s, first).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "list panel with entry " << first << " on top:\n"
                                       << panel_faults(tmux.last(), first) << tmux.dump();
}

class ListPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Image& each : images()) write_file(roms_ / each.rom.name, each.bytes);
  }
  TempDir roms_;
};

TEST_F(ListPanel, ShowsEachImagesTitleBesideItsName) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  EXPECT_TRUE(panel_comes(tmux, 0));
}

struct Moves : Named {
  std::vector<std::string_view> keys;
  std::size_t first;
};

class Selection : public ListPanel, public ::testing::WithParamInterface<Moves> {};

TEST_P(Selection, ScrollsTheListUnderTheTopRow) {
  Tmux tmux(menu_in(roms_.path()));
  ASSERT_TRUE(menu_comes(tmux));
  for (std::string_view key : GetParam().keys) tmux.keys({key});
  ASSERT_TRUE(settles(tmux));
  EXPECT_TRUE(panel_comes(tmux, GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Selection,
    ::testing::Values(Moves{{"DownTwiceBringsTheThirdToTheTop"}, {"Down", "Down"}, 2},
                      Moves{{"UpAtTheTopStays"}, {"Up", "Up", "Down"}, 1},
                      Moves{{"DownAtTheEndStays"}, {"Down", "Down", "Down", "Down", "Down"}, 4}),
    row_name);

}  // namespace
}  // namespace e2e
