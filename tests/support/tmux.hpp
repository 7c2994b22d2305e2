// A real terminal for end-to-end tests: one private tmux server per object,
// one session of 80x25 running a shell command line, keys typed with
// send-keys and the screen read back with capture-pane as PC colours.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// PC text colours by number, as the menu draws them.
enum PcColour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
  kDefaultColour = -1,  // the terminal's own default (SGR 39 / 49)
  kOtherColour = -2,    // a 256-colour or true colour outside the PC's sixteen
};

// The PC colour of an ANSI colour number 0-15, and back; the two tables are
// the same because the swap (1 with 4, 3 with 6) is its own inverse.
int pc_from_ansi(int ansi);
int ansi_from_pc(int pc);

// One character cell of the terminal as tmux reports it.
struct TermCell {
  std::string glyph = " ";  // one character in UTF-8
  int fg = kDefaultColour;  // ANSI colour number 0-255 or kDefaultColour
  int bg = kDefaultColour;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TermCell&) const = default;

  // The colours as PC numbers, after reverse video; bold over one of the
  // eight base colours counts as its bright form, as on 8-colour terminals.
  int text_colour() const;
  int background() const;
};

// A captured screen. Columns and rows are 1-based, as on the PC screen.
class TermScreen {
 public:
  TermScreen(int columns, int rows);
  // Parses the output of `capture-pane -p -e -N`.
  static TermScreen parse(std::string_view captured, int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const TermCell& at(int column, int row) const;
  // The plain text of a row, or of `length` cells of it from `column`.
  std::string row(int row) const;
  std::string text(int column, int row, int length) const;
  // True when `length` cells from (column, row) show these PC colours (the
  // text colour of a blank does not show).
  bool coloured(int column, int row, int length, int text_colour, int background) const;
  // Where `needle` first appears as plain text: row and column, or {0, 0}.
  std::array<int, 2> find(std::string_view needle) const;
  bool contains(std::string_view needle) const { return find(needle)[0] != 0; }
  bool blank() const;
  // Looks the same as `other` in columns left-right of rows top-bottom: same
  // glyphs and colours, the text colour of blanks aside.
  bool same_region(const TermScreen& other, int left, int top, int right, int bottom) const;
  // Every row, numbered, for a failure message.
  std::string dump() const;
  bool operator==(const TermScreen&) const = default;

 private:
  int columns_;
  int rows_;
  std::vector<TermCell> cells_;
};

struct TmuxOptions {
  // A shell command line, run by the shell that keeps the pane open: it
  // must neither `exit` nor `exec`.
  std::string command;
  std::string directory;  // its working directory; empty: the test's own
  std::string term = "tmux-256color";
  // Put before PATH; empty means the fake emulator's directory.
  std::string path_prefix;
  // When set, the whole PATH instead (prefix ignored).
  bool replace_path = false;
  std::string path;
  std::vector<std::string> environment;  // extra NAME=value entries
  int columns = 80;
  int rows = 25;
};

class Tmux {
 public:
  explicit Tmux(TmuxOptions options);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Key names as tmux knows them ("Up", "F2", "M-n", "C-c", "BSpace", "q").
  void keys(std::initializer_list<std::string_view> names);
  // Text typed character by character, nothing taken as a key name.
  void type(std::string_view text);

  TermScreen capture();
  // The last screen captured (by capture or wait_until).
  const TermScreen& last() const { return last_; }
  // Polls the screen until `ready` holds; false after `timeout`.
  bool wait_until(const std::function<bool(const TermScreen&)>& ready,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_text(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Polls any condition at the same pace.
  static bool poll(const std::function<bool()>& ready,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The command line has ended (its shell wrote the status).
  bool finished() const;
  bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The status of the command line; -1 while it runs.
  int exit_status() const;

  void resize(int columns, int rows);
  // The shell that runs the command line, and the first process below it
  // whose name is `name` (0 when there is none).
  pid_t pane_pid();
  pid_t find_process(std::string_view name);
  bool signal(std::string_view name, int signal_number);

  // The last screen, numbered, and the socket name, for failure messages.
  std::string dump() const;

 private:
  std::string tmux(std::vector<std::string> arguments, int* status = nullptr) const;

  TmuxOptions options_;
  std::string socket_;
  std::string status_file_;
  TermScreen last_;
};

// The program under test, the source tree and the fake emulator's folder.
std::string cartmenu_binary();
std::string source_dir();
std::string fake_emulator_dir();
// A word quoted for sh.
std::string shell_quote(std::string_view word);

// A run of a program with no controlling terminal at all (a new session,
// standard input from /dev/null), standard output and error kept.
struct DetachedRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};
DetachedRun run_without_terminal(const std::vector<std::string>& argv, const std::string& directory,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testing_support
