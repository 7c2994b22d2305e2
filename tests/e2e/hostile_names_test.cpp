// Names and titles that would do harm if passed to a shell or sent to the
// terminal as they are: the menu lists names by its scan rules, draws names
// and titles as CP437 glyphs inside the list panel only, gives each name to
// the emulator as one argument and writes it to lista.txt byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <set>

#include "console/cp437.hpp"
#include "e2e/hard_cases.hpp"
#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

std::string utf8(char32_t character) {
  std::string bytes;
  if (character < 0x80) {
    bytes += static_cast<char>(character);
  } else if (character < 0x800) {
    bytes += static_cast<char>(0xC0 | (character >> 6));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (character >> 12));
    bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  }
  return bytes;
}

// Every glyph a cell may show: one of the 256 of code page 437.
bool cp437_glyph(const std::string& glyph) {
  static const std::set<std::string> glyphs = [] {
    std::set<std::string> all;
    for (int code = 0; code < 256; ++code)
      all.insert(utf8(console::cp437_to_unicode(static_cast<std::uint8_t>(code))));
    return all;
  }();
  return glyphs.contains(glyph);
}

// The menu of an ordinary folder, for what no name or title may touch.
const TermScreen& plain_menu() {
  static const TermScreen screen = [] {
    TempDir dir;
    write_roms(dir, five_roms());
    Tmux tmux(menu_in(dir.path()));
    tmux.wait_until(menu_drawn);
    const TermScreen drawn = tmux.last();
    tmux.keys({"q"});
    tmux.wait_for_exit();
    return drawn;
  }();
  return screen;
}

// Still the 80x25 menu: caption and help box in place, the options panel as
// in an ordinary folder, every cell a single CP437 glyph.
::testing::AssertionResult menu_intact(const TermScreen& screen) {
  if (!menu_drawn(screen))
    return ::testing::AssertionFailure() << "caption or help box gone:\n" << screen.dump();
  const TermScreen& plain = plain_menu();
  if (!screen.same_region(plain, 37, 1, 80, 8) || !screen.same_region(plain, 1, 9, 80, 25))
    return ::testing::AssertionFailure() << "the options panel changed:\n"
                                         << screen.dump() << "expected:\n"
                                         << plain.dump();
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (!cp437_glyph(screen.at(column, row).glyph))
        return ::testing::AssertionFailure()
               << "no CP437 glyph at " << column << "," << row << ":\n"
               << screen.dump();
  return ::testing::AssertionSuccess();
}

// UTF-8 text right-aligned in `width` cells.
std::string right_aligned(std::string_view text, int width) {
  const auto cells = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return spaces(width - static_cast<int>(cells)) + std::string(text);
}

// One piece of lista.txt as it must be on disk: printf, then CR LF line ends.
std::string report_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string report_text(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string bytes;
  for (const char* c = text; *c != '\0'; ++c)
    bytes += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  return bytes;
}

std::vector<std::string> split_at_nul(const std::string& bytes) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(bytes.substr(start, end - start));
  return words;
}

struct Entry {
  std::string name;   // as on disk
  std::string title;  // as stored in the image
  // Its 34 columns in the list, or empty when a control code in it moves
  // the cursor and the layout is its own.
  std::string drawn;
};

// A name beside the ordinary images: whether the scan lists it, and columns
// 1-12 of its row as drawn ("" when a control code in it moves the cursor).
struct HostileName {
  std::string name;
  bool listed;
  std::string shown;
};

const std::vector<HostileName>& hostile_names() {
  static const std::vector<HostileName> names = {
      {"two words.smc", true, "two wor~.smc"},
      {"it's \"q\".sfc", true, "it's \"q\".sfc"},
      {"a;b.fig", true, "a;b.fig"},
      {"$(touch pwned).smc", true, "$(touch~.smc"},
      {"`touch pwned`.sfc", true, "`touch ~.sfc"},
      {"new\nline.smc", true, ""},
      {"cr\rback.1", true, ""},
      {"bell\a.sfc", true, ""},
      {"esc\x1b[2J.smc", true, "esc←[2J.smc"},
      {"ctl\x01\x7f\t.fig", true, "ctl☺⌂○.fig"},
      {"bad\xff\xc3.1", true, "bad??.1"},
      {"c1\xc2\x9b.smc", true, "c1?.smc"},
      {"\xc3\xbcmlaut.sfc", true, "ümlaut.sfc"},
      {std::string(251, 'L') + ".smc", true, "LLLLLLL~.smc"},
      {"spaced $(x) a", true, "spaced $(x)~"},
      {"odd\nnameA", true, ""},
      {"odd\nnameB", false, ""},
      {".$(touch pwned).smc", false, ""},
      {"x.smc;touch pwned", false, ""},
  };
  return names;
}

class HostileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    write_roms(roms_, five_roms());
    for (const Rom& rom : five_roms()) listed_.push_back({rom.name, rom.title, entry_text(rom)});
    int number = 0;
    for (const HostileName& hostile : hostile_names()) {
      char title[22];
      std::snprintf(title, sizeof title, "HOSTILE %02d", ++number);
      write_file(roms_ / hostile.name, lorom_image(title));
      if (!hostile.listed) continue;
      const std::string drawn =
          hostile.shown.empty() ? ""
                                : right_aligned(hostile.shown, 12) + " " + right_aligned(title, 21);
      listed_.push_back({hostile.name, title, drawn});
    }
  }

  const Entry* listed(const std::string& name) const {
    for (const Entry& entry : listed_)
      if (entry.name == name) return &entry;
    return nullptr;
  }

  TempDir roms_;
  TempDir records_;
  std::vector<Entry> listed_;
};

TEST_F(HostileNames, AreDrawnInTheListLaunchedAsOneArgumentAndReportedAsTheyAre) {
  ASSERT_TRUE(plain_menu().contains("Run This")) << plain_menu().dump();
  TmuxOptions options = menu_in(roms_.path(), " > out.txt");
  const std::string argv_file = records_ / "argv";
  options.environment.push_back("CARTMENU_FAKE_ARGV=" + argv_file);
  Tmux tmux(options);
  ASSERT_TRUE(menu_comes(tmux));

  // Each entry in turn on the top row, run, and the menu back as it was.
  std::vector<std::string> launched;
  for (std::size_t k = 0; k < listed_.size(); ++k) {
    const TermScreen before = tmux.last();
    EXPECT_TRUE(menu_intact(before)) << "entry " << k;
    ::unlink(argv_file.c_str());
    tmux.keys({"r"});
    ASSERT_TRUE(Tmux::poll([&] { return ::access(argv_file.c_str(), F_OK) == 0; }))
        << "the emulator never ran for entry " << k << "; " << tmux.dump();
    ASSERT_TRUE(comes(
        tmux, [&](const TermScreen& s) { return looks_like(s, before); }, "the menu back"));
    const std::vector<std::string> arguments = split_at_nul(read_file(argv_file));
    ASSERT_EQ(arguments.size(), 1u) << "entry " << k << ": " << read_file(argv_file);
    launched.push_back(arguments[0]);
    const Entry* entry = listed(arguments[0]);
    ASSERT_NE(entry, nullptr) << "launched a name never listed: " << arguments[0];
    if (!entry->drawn.empty()) {
      EXPECT_EQ(before.text(1, 1, 34), entry->drawn) << before.dump();
    }
    if (k + 1 < listed_.size()) {
      tmux.keys({"Down"});
      ASSERT_TRUE(comes(
          tmux, [&](const TermScreen& s) { return !(s == before) && menu_drawn(s); },
          "the next entry"))
          << "launched so far: " << ::testing::PrintToString(launched);
    }
  }
  std::vector<std::string> expected;
  for (const Entry& entry : listed_) expected.push_back(entry.name);
  std::sort(expected.begin(), expected.end());
  std::sort(launched.begin(), launched.end());
  EXPECT_EQ(launched, expected);

  tmux.keys({"w"});
  ASSERT_TRUE(tmux.wait_for_text("CREATED FILE LISTA.TXT")) << tmux.dump();
  const std::string report = read_file(roms_ / "lista.txt");
  for (const Entry& entry : listed_)
    EXPECT_NE(report.find(report_text("%12s %22s %li \n", entry.name.c_str(), entry.title.c_str(),
                                      static_cast<long>(0x8000))),
              std::string::npos)
        << "no line for " << entry.name << " in:\n"
        << report;
  EXPECT_NE(report.find(report_text("\n Number of ROMS found %4i \n", int(listed_.size()))),
            std::string::npos)
      << report;

  tmux.keys({"x"});
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return menu_drawn(s) && !s.contains("LISTA"); },
      "the pop-up closed"));
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(read_file(roms_ / "out.txt"), kFarewell);
  for (const TempDir* dir : {&roms_, &records_})
    EXPECT_NE(::access((*dir / "pwned").c_str(), F_OK), 0) << "a name was run as a command";
}

// Titles of one file in each group, so that they keep their rows: columns
// 14-34 of each row as drawn. A bell code is not drawn and moves nothing.
struct HostileTitle {
  Rom rom;
  std::string drawn;
};

const std::vector<HostileTitle>& hostile_titles() {
  static const std::vector<HostileTitle> titles = {
      {{"esc.1", "ESC\x1b[2J\x1b[31mRED"}, spaces(6) + "ESC←[2J←[31mRED"},
      {{"bell.smc", "BEL\a\a\aRING"}, spaces(11) + "BELRING" + spaces(3)},
      {{"csi.fig",
        "C1\x9b"
        "2J\x9b"
        "31mCSI"},
       spaces(9) + "C1¢2J¢31mCSI"},
      {{"ff.sfc",
        "FF\xff\xff\xff"
        "END"},
       spaces(13) + "FF\u00a0\u00a0\u00a0END"},
      {{"NULA", std::string("NUL\0\x1b[2JHIDDEN", 14)}, spaces(18) + "NUL"},
  };
  return titles;
}

TEST(HostileTitles, StayInsideTheirCellsAndReachTheReportAsTheyAre) {
  TempDir roms;
  for (const HostileTitle& title : hostile_titles())
    write_file(roms / title.rom.name, lorom_image(title.rom.title));
  Tmux tmux(menu_in(roms.path()));
  ASSERT_TRUE(menu_comes(tmux));
  const TermScreen screen = tmux.last();
  EXPECT_TRUE(menu_intact(screen));
  for (int row = 1; row <= 5; ++row) {
    const HostileTitle& title = hostile_titles()[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(screen.text(1, row, 12), right_aligned(title.rom.name, 12)) << screen.dump();
    EXPECT_EQ(screen.text(14, row, 21), title.drawn) << screen.dump();
  }

  for (int moves = 1; moves < 5; ++moves) {
    const TermScreen before = tmux.last();
    tmux.keys({"Down"});
    ASSERT_TRUE(comes(
        tmux, [&](const TermScreen& s) { return !(s == before) && menu_drawn(s); },
        "the next entry"));
    EXPECT_TRUE(menu_intact(tmux.last())) << "after " << moves << " moves";
  }

  tmux.keys({"w"});
  ASSERT_TRUE(tmux.wait_for_text("CREATED FILE LISTA.TXT")) << tmux.dump();
  const std::string report = read_file(roms / "lista.txt");
  for (const HostileTitle& title : hostile_titles())
    EXPECT_NE(report.find(report_text("%12s %22s %li \n", title.rom.name.c_str(),
                                      title.rom.title.c_str(), static_cast<long>(0x8000))),
              std::string::npos)
        << title.rom.name << " in:\n"
        << report;
  tmux.keys({"x", "q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
}

}  // namespace
}  // namespace e2e
