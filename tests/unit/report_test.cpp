// The report file and the pop-up of the `w` command.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "options/options.hpp"
#include "support/fixtures.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using testing_support::InDirectory;
using testing_support::read_file;
using testing_support::row_text;
using testing_support::ScriptedTerminal;
using testing_support::TempDir;
using testing_support::write_file;

struct Row {
  const char* name;
  const char* title;
  long size;
};

void catalogue_of(const std::vector<Row>& rows) {
  std::memset(catalogue::filetrovati, 0, sizeof catalogue::filetrovati);
  catalogue::i = static_cast<std::int16_t>(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::strcpy(catalogue::filetrovati[k].ff_fullname, rows[k].name);
    // At most 12 characters go in, and strncpy adds no terminator when it copies all 12; the
    // zeroes from memset stand behind them. "A Long File Name (Europe).sfc" becomes "A Long File "
    // here, while ff_fullname keeps it whole.
    std::strncpy(catalogue::filetrovati[k].ff_name, rows[k].name, 12);
    std::strcpy(catalogue::filetrovati[k].ff_romname, rows[k].title);
    catalogue::filetrovati[k].ff_fsize = rows[k].size;
  }
}

const std::string kCredit = "List written by cartmenu\r\n";

// Writes the report in `dir` and returns the file.
std::string report(const TempDir& dir) {
  InDirectory here(dir.path());
  catalogue::stampafile();
  return read_file(dir / "lista.txt");
}

TEST(Report, EmptyCatalogue) {
  TempDir dir;
  catalogue_of({});
  // The count is right-aligned in four columns after a space, so 0 gets four spaces before it and
  // 1000 gets one.
  EXPECT_EQ(report(dir), "\r\n Number of ROMS found    0 \r\n" + kCredit);
  EXPECT_TRUE(catalogue::listascritta);
}

// The name is right-aligned in 12 columns and the title ends 23 columns further on: "TWELVE CHARS"
// has 11 spaces before it. A longer name is not cut but pushes the rest to the right. A line feed
// in a title counts as one character for the padding, yet comes out as CR LF. The last size is
// 2^31 + 5, which a signed 32-bit number cannot hold.
TEST(Report, EntryLinesByteForByte) {
  TempDir dir;
  catalogue_of({
      {"GAME.SMC", "SUPER MARIO WORLD    ", 524288},
      {"EMPTY.SFC", "", 0},
      {"ABCDEFGHI.1", "TWELVE CHARS", 1048576},
      {"LF.FIG", "LINE\n", 4096},
      {"A Long File Name (Europe).sfc", "\x01\x1B[31m\xB0", 2147483648L + 5},
  });
  EXPECT_EQ(report(dir),
            "    GAME.SMC  SUPER MARIO WORLD     524288 \r\n"
            "   EMPTY.SFC                        0 \r\n"
            " ABCDEFGHI.1           TWELVE CHARS 1048576 \r\n"
            "      LF.FIG                  LINE\r\n 4096 \r\n"
            "A Long File Name (Europe).sfc                \x01\x1B[31m\xB0 2147483653 \r\n"
            "\r\n Number of ROMS found    5 \r\n" +
                kCredit);
}

TEST(Report, ThousandEntriesAndAnOldLongerFileReplacedWhole) {
  TempDir dir;
  // The new report takes 40 bytes an entry, some 40,000 in all, so without truncation a long tail
  // of 'x' would remain.
  write_file(dir / "lista.txt", std::string(200000, 'x'));
  std::vector<Row> rows(catalogue::kCapacity, Row{"ROM.SMC", "T", 1});
  catalogue_of(rows);
  std::string expected;
  for (int k = 0; k < catalogue::kCapacity; ++k)
    expected += "     ROM.SMC                      T 1 \r\n";
  expected += "\r\n Number of ROMS found 1000 \r\n" + kCredit;
  EXPECT_EQ(report(dir), expected);
  // Writing again gives the same file.
  EXPECT_EQ(report(dir), expected);
}

// Every entry of a directory with its type, size, modification time and
// link target: any change to any of them shows.
std::map<std::string, std::string> snapshot(const std::string& path) {
  // Keyed by name, so the order in which readdir returns entries does not matter. "." is kept: its
  // modification time shows even a file that was created and removed again.
  std::map<std::string, std::string> entries;
  DIR* stream = ::opendir(path.c_str());
  while (const dirent* entry = ::readdir(stream)) {
    // The parent belongs to other tests running at the same time.
    if (std::string_view(entry->d_name) == "..") continue;
    const std::string name = path + "/" + entry->d_name;
    struct stat status {};
    ::lstat(name.c_str(), &status);
    char target[256] = {};
    // readlink fails on anything but a link, which leaves the target empty. It writes no
    // terminator, so one byte of the zeroed buffer is held back.
    if (::readlink(name.c_str(), target, sizeof target - 1) < 0) target[0] = '\0';
    entries[entry->d_name] = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
                             " " + std::to_string(status.st_mtim.tv_sec) + "." +
                             std::to_string(status.st_mtim.tv_nsec) + " " + target;
  }
  ::closedir(stream);
  return entries;
}

// The pop-up's three rows, each as 24 codes, and the colours of every cell.
void expect_popup(const char* first_row) {
  const console::Screen& screen = console::screen();
  const std::string rows[] = {first_row, "", "PRESS A KEY TO CONTINUE"};
  for (int row = 0; row < 3; ++row) {
    std::string text = rows[row];
    text.resize(24, ' ');
    EXPECT_EQ(row_text(screen, 11 + row, 28, 51), text) << "row " << 11 + row;
    for (int column = 28; column <= 51; ++column) {
      const console::Cell& cell = screen.at(column, 11 + row);
      // The key prompt has 23 characters, so it fills columns 28-50 and leaves column 51 as a
      // cleared cell with the white text colour.
      const bool black_text = row == 2 && column <= 50;
      EXPECT_EQ(cell.fg, black_text ? 0 : 15) << column << "," << 11 + row;
      EXPECT_EQ(cell.bg, 4) << column << "," << 11 + row;
    }
  }
  // Nothing around it is touched.
  for (int column = 27; column <= 52; ++column) {
    // Holds only if the screen was reset just before the pop-up was drawn, as write_command does.
    EXPECT_EQ(screen.at(column, 10), console::Cell{}) << column;
    EXPECT_EQ(screen.at(column, 14), console::Cell{}) << column;
  }
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(screen.at(27, row), console::Cell{});
    EXPECT_EQ(screen.at(52, row), console::Cell{});
  }
  // The position is the same for both messages, although one has 22 characters and the other 21.
  EXPECT_EQ(screen.cursor_column(), 50);
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.text_colour(), 4);
  EXPECT_EQ(screen.active_window(), (console::Rect{28, 11, 51, 13}));
}

struct PopupRun {
  std::string stdout_text;
  std::size_t keys_read;
  int next_code;  // what the key loop's next getch() gets
};

// Runs the `w` command in `dir` with an extended key (Up) closing the pop-up.
PopupRun write_command(const TempDir& dir) {
  InDirectory here(dir.path());
  console::reset();
  ScriptedTerminal terminal({0, 72});
  console::attach(&terminal);
  // A value that the pop-up's key cannot produce here, so a later 0 proves that the code read was
  // stored.
  options::select = 'x';
  ::testing::internal::CaptureStdout();
  catalogue::scrivilista();
  // Braced initialisers run from left to right, so the key count is taken before the getch() below
  // consumes another code.
  PopupRun run{::testing::internal::GetCapturedStdout(), terminal.keys_read(), 0};
  run.next_code = console::getch();
  // `terminal` is local, so the console must let go of it before this function returns.
  console::attach(nullptr);
  return run;
}

TEST(ReportPopup, ConfirmsAndReadsOneCode) {
  TempDir dir;
  catalogue_of({{"GAME.SMC", "TITLE", 1}});
  const PopupRun run = write_command(dir);
  expect_popup("CREATED FILE LISTA.TXT");
  EXPECT_TRUE(catalogue::listascritta);
  EXPECT_EQ(run.stdout_text, "");
  EXPECT_EQ(run.keys_read, 1u);
  EXPECT_EQ(options::select, 0);
  EXPECT_EQ(run.next_code, 72);
  EXPECT_EQ(
      read_file(dir / "lista.txt"),
      "    GAME.SMC                  TITLE 1 \r\n\r\n Number of ROMS found    1 \r\n" + kCredit);
}

TEST(ReportPopup, SaysNotCreatedWhenTheFileCannotBeWritten) {
  // The two cases fail at different steps. Opening a directory for writing fails at once and
  // prints the error line; /dev/full opens normally and refuses the data with "no space left", so
  // nothing is printed and the failure shows only if the result of writing is checked.
  const struct {
    const char* label;
    const char* device;  // needed by the case, or nullptr
    int (*prepare)(const std::string& report);
    const char* message;
  } kFailures[] = {
      {"a directory in the way", nullptr,
       [](const std::string& report) { return ::mkdir(report.c_str(), 0755); },
       "errore in apertura del file lista.txt \n"},
      {"a full disk", "/dev/full",
       [](const std::string& report) { return ::symlink("/dev/full", report.c_str()); }, ""},
  };
  for (const auto& failure : kFailures) {
    SCOPED_TRACE(failure.label);
    // Counts as a failure instead of a silent skip, and `continue` still lets the other cases run.
    if (failure.device != nullptr && ::access(failure.device, W_OK) != 0) {
      ADD_FAILURE() << failure.device << " is missing on this system";
      continue;
    }
    TempDir dir;
    write_file(dir / "GAME.SMC", "rom");
    ASSERT_EQ(failure.prepare(dir / "lista.txt"), 0);
    // Taken after the obstacle is in place, so the comparison below shows that the command neither
    // replaced it nor left another file behind.
    const auto before = snapshot(dir.path());
    catalogue_of({{"GAME.SMC", "TITLE", 3}});
    const PopupRun run = write_command(dir);
    expect_popup("LISTA.TXT NOT CREATED");
    EXPECT_FALSE(catalogue::listascritta);
    EXPECT_EQ(run.stdout_text, failure.message);
    EXPECT_EQ(run.keys_read, 1u);
    EXPECT_EQ(snapshot(dir.path()), before);
    if (failure.device == nullptr) {
      // The one entry is ".", since snapshot skips "..".
      EXPECT_EQ(snapshot(dir / "lista.txt").size(), 1u) << "the directory stays empty";
    }
  }
}

// Through the key loop: a `q` at the pop-up only closes it.
TEST(ReportPopup, AQuitKeyOnlyClosesIt) {
  TempDir dir;
  write_file(dir / "GAME.SMC", "rom");
  // The first `q` answers the pop-up and the second ends the menu. If the first one also quit,
  // only two keys would be read.
  const testing_support::MenuRun run = testing_support::run_menu(dir.path(), {'w', 'q', 'q'});
  EXPECT_EQ(run.keys_read, 3u);
  EXPECT_NE(read_file(dir / "lista.txt").find("GAME.SMC"), std::string::npos);
}

}  // namespace
