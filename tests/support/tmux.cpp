/*
 * Runs a command line in a pane of a private tmux server, types into it and reads its screen back
 * as cells with colours. Each Tmux object starts its own server; every later request is a
 * short-lived tmux client that run_tmux() launches through spawn(). capture() hands the pane's
 * text to TermScreen::parse(), which keeps a current pen and stamps it on each character, while PC
 * colour numbers are worked out only when a cell is asked. The end of the command is known from a
 * status file that the shell wrapper writes. run_without_terminal() uses spawn() directly, without
 * tmux.
 */
#include "support/tmux.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// ---- Child processes: argument vectors, never a shell of ours ----

struct SpawnSetup {
  bool new_session = false;  // setsid(): no controlling terminal
  std::string directory;
  const std::vector<std::string>* environment = nullptr;  // null: ours
};

struct Spawned {
  int status = -1;
  std::string out;
  std::string err;
};

// Follows the shell's convention: a child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged.
// The null at the end is what exec needs to find the end of the list.
std::vector<char*> c_strings(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their end (or the deadline) so neither can fill up.
void drain(int out_fd, int err_fd, Spawned& result, Clock::time_point deadline) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A poll() that times out leaves both `revents` at zero, so the loop comes back here and ends.
    // Whatever was read so far stays in the result.
    if (left <= 0) return;
    if (::poll(fds, 2, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll() ignores a negative descriptor, so the other pipe can be waited for alone. An end
        // of file and a read error both finish a pipe; only an interrupted read is tried again.
        fds[k].fd = -1;
        --open_fds;
      }
    }
  }
}

Spawned spawn(const std::vector<std::string>& argv, const SpawnSetup& setup,
              std::chrono::milliseconds timeout) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the new program. The copies that dup2()
  // makes on descriptors 1 and 2 do not carry the flag and stay open.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // Both arrays are built before the fork, so the child allocates nothing between fork() and exec.
  // In a process with several threads, another one might hold the heap's lock at that moment.
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env =
      setup.environment != nullptr ? c_strings(*setup.environment) : std::vector<char*>{};
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // The child leaves by exec or _exit() alone, so it never flushes the parent's buffers or runs
  // its destructors. Status 126 stands for a folder that cannot be entered and 127 for a program
  // that cannot be started.
  if (child == 0) {
    if (setup.new_session) ::setsid();
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) ::_exit(126);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    if (setup.environment != nullptr)
      ::execvpe(args[0], args.data(), env.data());
    else
      ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Spawned result;
  // End of file comes only when no process holds a write end any more, which is why the parent has
  // closed its own two first.
  drain(out_pipe[0], err_pipe[0], result, Clock::now() + timeout);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int raw = 0;
  const auto reaped = [&] { return ::waitpid(child, &raw, WNOHANG) == child; };
  // The child may have closed its output and still be running, so it gets the timeout a second
  // time; a call can thus last about twice `timeout`. After that it is killed and reaped, and its
  // status reads 137.
  if (!Tmux::poll(reaped, timeout)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &raw, 0);
  }
  result.status = decode_status(raw);
  return result;
}

// ---- The environment of the server and of the pane ----

std::vector<std::string> server_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view item(*entry);
    // A test run from inside tmux must not talk to the outer server.
    if (item.starts_with("TMUX=") || item.starts_with("TMUX_PANE=")) continue;
    env.emplace_back(item);
  }
  return env;
}

// The process number keeps parallel test programs apart, the counter keeps apart the servers of
// one program.
std::string unique_socket_name() {
  static std::atomic<int> counter{0};
  return "cartmenu-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/cartmenu-tmux-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The command line runs under a shell that survives a Ctrl+C meant for the
// program (a trap, unlike an ignored signal, is not inherited), records the
// status once the line ends, and then keeps the pane and its screen alive.
constexpr const char* kWrapper =
    "trap : INT QUIT\n"
    "eval \"$1\"\n"
    "echo $? > \"$2.new\" && mv \"$2.new\" \"$2\"\n"
    "exec sleep 86400\n";

// A missing file gives an empty string. find_process() relies on this when a process ends between
// the listing of /proc and the reading of its entry.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- capture-pane -e: SGR state over UTF-8 characters ----

std::vector<int> sgr_numbers(std::string_view params) {
  // An omitted number counts as 0: "1;;44" gives 1, 0, 44, and an empty string gives a single 0,
  // which is the reset. Colons separate like semicolons.
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

// Works through the numbers from left to right, so a later one overrides an earlier one in the
// same sequence. Numbers without a branch here leave the pen alone.
void apply_sgr(std::string_view params, TermCell& pen) {
  const std::vector<int> p = sgr_numbers(params);
  for (std::size_t k = 0; k < p.size(); ++k) {
    const int v = p[k];
    if (v == 0) {
      pen = TermCell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = v - 30;
    } else if (v == 39) {
      pen.fg = kDefaultColour;
    } else if (v >= 40 && v <= 47) {
      pen.bg = v - 40;
    } else if (v == 49) {
      pen.bg = kDefaultColour;
    } else if (v >= 90 && v <= 97) {
      // The bright forms become colours 8 to 15: 93 gives 93 - 90 + 8 = 11.
      pen.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen.bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && k + 1 < p.size()) {
      int& target = v == 38 ? pen.fg : pen.bg;
      // The index must move past the operands, or they would be read as attributes. In
      // "38;5;2;48;5;6" the first colour takes 2 and skips two numbers, so the loop goes on at 48,
      // which takes 6.
      if (p[k + 1] == 5 && k + 2 < p.size()) {
        target = p[k + 2];
        k += 2;
      } else if (p[k + 1] == 2) {
        // Being above 15, the value comes out of pc_colour() as kOtherColour. The skip covers the
        // 2 and the three components; a component of 7 would otherwise switch reverse video on.
        target = 256;  // true colour: no PC colour
        k += 4;
      }
    }
  }
}

// Length from the first byte alone. A stray continuation byte, 0x80 to 0xBF, counts as one
// character, so parsing always moves forward.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Skips one escape sequence starting at `at` (the ESC); an SGR one changes the pen.
std::size_t skip_escape(std::string_view text, std::size_t at, TermCell& pen) {
  std::size_t k = at + 1;
  if (k >= text.size()) return k;
  if (text[k] == '[') {
    const std::size_t start = ++k;
    while (k < text.size() && !(text[k] >= 0x40 && text[k] <= 0x7E)) ++k;
    // Among the sequences that start with ESC [, only those ending in `m` touch the pen; the
    // others are stepped over. If the text ends inside a sequence, the result lies past its end,
    // which stops the loop in parse().
    if (k < text.size() && text[k] == 'm') apply_sgr(text.substr(start, k - start), pen);
    return k + 1;
  }
  if (text[k] == ']') {  // OSC, ended by BEL or ESC backslash
    while (k < text.size() && text[k] != '\a' && !(text[k] == '\\' && text[k - 1] == '\033')) ++k;
    return k + 1;
  }
  // Anything else is taken as ESC and one more byte.
  return k + 1;
}

// Negative values pass through as they are, 0 to 15 are converted, and the rest of the 256-colour
// range has no PC counterpart.
int pc_colour(int ansi) {
  if (ansi < 0) return ansi;
  if (ansi < 16) return pc_from_ansi(ansi);
  return kOtherColour;
}

// One tmux client command on the private server. A new session's pane gets
// the PATH of the client that asked for it, whatever `-e PATH=` says, so a
// pane's PATH is handed to that client as `client_path`.
std::string run_tmux(const std::string& socket, const std::vector<std::string>& arguments,
                     int* status, const std::string& client_path = "") {
  // The socket name keeps the server apart from others of the same user, and /dev/null as
  // configuration keeps personal settings out.
  std::vector<std::string> argv = {"tmux", "-L", socket, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env;
  for (std::string& entry : server_environment())
    if (client_path.empty() || !entry.starts_with("PATH=")) env.push_back(std::move(entry));
  if (!client_path.empty()) env.push_back("PATH=" + client_path);
  env.emplace_back("LC_CTYPE=C.UTF-8");
  const Spawned done = spawn(argv, SpawnSetup{false, "", &env}, std::chrono::seconds(10));
  if (status != nullptr) *status = done.status;
  // On failure the caller gets the error text in place of the output, so one that must tell them
  // apart has to pass `status`.
  return done.status == 0 ? done.out : done.err;
}

}  // namespace

// ---- Colours ----

int pc_from_ansi(int ansi) {
  // ANSI has red in bit 0 and blue in bit 2, the PC has them the other way round, so the table
  // swaps these two bits. Red goes from 1 to 4 and yellow from 3 to 6, while 0, 2, 5 and 7 stay.
  // The bright bit, 8, is kept: 11 becomes 8 + 6 = 14.
  static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansi < 0 || ansi > 15) return kOtherColour;
  return (ansi & 8) | kSwap[ansi & 7];
}

int ansi_from_pc(int pc) {
  // Swapping two bits twice restores them, so the same table serves both directions.
  return pc_from_ansi(pc);
}

int TermCell::text_colour() const {
  // Reverse video is resolved first, so bold brightens the colour that really shows as text. Only
  // 0 to 7 are raised by 8; a colour already bright, or one outside the PC range, stays as it is.
  const int colour = pc_colour(reverse ? bg : fg);
  return bold && colour >= 0 && colour < 8 ? colour + 8 : colour;
}

int TermCell::background() const {
  return pc_colour(reverse ? fg : bg);
}

// ---- The captured screen ----

TermScreen::TermScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

TermScreen TermScreen::parse(std::string_view captured, int columns, int rows) {
  TermScreen screen(columns, rows);
  // The pen lives outside the loop and is not reset at a line end, since a colour may carry on
  // into the next row.
  TermCell pen;
  int row = 1;
  int column = 1;
  std::size_t k = 0;
  while (k < captured.size() && row <= rows) {
    const unsigned char c = static_cast<unsigned char>(captured[k]);
    if (c == '\033') {
      k = skip_escape(captured, k, pen);
    } else if (c == '\n') {
      ++row;
      column = 1;
      ++k;
    } else {
      // The limit guards against a character cut off at the end of the text.
      const std::size_t length = std::min(utf8_length(c), captured.size() - k);
      // Characters beyond the right edge are read but dropped. Each character counts as one
      // column, and cells that the text never reaches keep TermCell's defaults.
      if (column <= columns) {
        TermCell& cell = screen.cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
        cell = pen;
        cell.glyph = std::string(captured.substr(k, length));
      }
      ++column;
      k += length;
    }
  }
  return screen;
}

// Columns and rows count from 1, as on a PC text screen; the index into the flat array takes that
// off again. Throwing makes a wrong position in a test show up at once.
const TermCell& TermScreen::at(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_)
    throw std::out_of_range("no cell at " + std::to_string(column) + "," + std::to_string(row));
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Stops at the right edge, so the result may hold fewer cells than asked for. `length` counts
// cells, not bytes: a character outside ASCII adds several bytes.
std::string TermScreen::text(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) text += at(c, row).glyph;
  return text;
}

std::string TermScreen::row(int row) const {
  return text(1, row, columns_);
}

// Unlike text(), this does not stop at the right edge: a run that goes past it makes at() throw.
// For a blank only the background counts.
bool TermScreen::coloured(int column, int row, int length, int text_colour, int background) const {
  for (int c = column; c < column + length; ++c) {
    const TermCell& cell = at(c, row);
    if (cell.background() != background) return false;
    if (cell.glyph != " " && cell.text_colour() != text_colour) return false;
  }
  return true;
}

// Returns row before column, the reverse of the order that at() takes, and {0, 0} when nothing
// matches. A match must lie within one row.
std::array<int, 2> TermScreen::find(std::string_view needle) const {
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      std::string run;
      for (int e = c; e <= columns_ && run.size() < needle.size(); ++e) run += at(e, r).glyph;
      if (run == needle) return {r, c};
    }
  }
  return {0, 0};
}

// Looks at characters only; a coloured but empty screen is blank too.
bool TermScreen::blank() const {
  for (const TermCell& cell : cells_)
    if (cell.glyph != " ") return false;
  return true;
}

namespace {

// What a user sees: the text colour of a blank cell does not show.
bool looks_same(const TermCell& one, const TermCell& other) {
  if (one.glyph != other.glyph || one.background() != other.background()) return false;
  return one.glyph == " " || one.text_colour() == other.text_colour();
}

}  // namespace

// The edges are inclusive, and both screens must contain the whole rectangle, or at() throws.
bool TermScreen::same_region(const TermScreen& other, int left, int top, int right,
                             int bottom) const {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (!looks_same(at(c, r), other.at(c, r))) return false;
  return true;
}

std::string TermScreen::dump() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    text += number + row(r) + "|\n";
  }
  return text;
}

// ---- The tmux server ----

Tmux::Tmux(TmuxOptions options)
    : options_(std::move(options)),
      socket_(unique_socket_name()),
      last_(options_.columns, options_.rows) {
  status_file_ = make_temp_dir() + "/status";
  std::string path;
  if (options_.replace_path) {
    path = options_.path;
  } else {
    const char* inherited = std::getenv("PATH");
    // The prefix comes before the inherited PATH, so a program in it wins over an installed one of
    // the same name.
    path = (options_.path_prefix.empty() ? fake_emulator_dir() : options_.path_prefix) + ":" +
           (inherited != nullptr ? inherited : "/usr/bin:/bin");
  }
  const std::string size = std::to_string(options_.columns) + "x" + std::to_string(options_.rows);
  // A lone ";" separates commands for tmux, so one client call does it all. The options come
  // before `new-session` because the pane must already start with this terminal type and size.
  std::vector<std::string> start = {"start-server",
                                    ";",
                                    "set-option",
                                    "-g",
                                    "status",
                                    "off",
                                    ";",
                                    "set-option",
                                    "-g",
                                    "default-terminal",
                                    options_.term,
                                    ";",
                                    "set-option",
                                    "-g",
                                    "default-size",
                                    size,
                                    ";",
                                    "set-option",
                                    "-wg",
                                    "remain-on-exit",
                                    "on",
                                    ";",
                                    "new-session",
                                    "-d",
                                    "-s",
                                    "t",
                                    "-x",
                                    std::to_string(options_.columns),
                                    "-y",
                                    std::to_string(options_.rows)};
  if (!options_.directory.empty()) {
    start.push_back("-c");
    start.push_back(options_.directory);
  }
  std::vector<std::string> env = {"TERM=" + options_.term, "LANG=C.UTF-8",
                                  "LC_ALL=", "PATH=" + path};
  env.insert(env.end(), options_.environment.begin(), options_.environment.end());
  for (const std::string& entry : env) {
    start.push_back("-e");
    start.push_back(entry);
  }
  // The word after the script becomes `$0`, so the command line arrives in kWrapper as `$1` and
  // the status file as `$2`.
  for (const char* word : {"--", "/bin/sh", "-c", kWrapper, "sh"}) start.emplace_back(word);
  start.push_back(options_.command);
  start.push_back(status_file_);
  int status = 0;
  const std::string output = run_tmux(socket_, start, &status, path);
  if (status != 0) throw std::runtime_error("tmux would not start: " + output);
}

Tmux::~Tmux() {
  int status = 0;
  // The server goes first, because the wrapper keeps its pane alive with a long sleep after the
  // command ends. The ".new" file exists only if the wrapper was stopped before its rename, and
  // rmdir() needs the folder empty.
  tmux({"kill-server"}, &status);
  const std::string dir = status_file_.substr(0, status_file_.rfind('/'));
  ::unlink(status_file_.c_str());
  ::unlink((status_file_ + ".new").c_str());
  ::rmdir(dir.c_str());
}

std::string Tmux::tmux(std::vector<std::string> arguments, int* status) const {
  return run_tmux(socket_, arguments, status);
}

// tmux translates names such as "Up", "C-c" or "M-n" into keys. No "--" stands before them, so
// options get through as well: {"-N", "1100", "Down"} presses Down 1100 times.
void Tmux::keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> arguments = {"send-keys", "-t", "t"};
  for (std::string_view name : names) arguments.emplace_back(name);
  tmux(arguments);
}

// `-l` sends the text letter by letter instead of looking for key names, and "--" allows it to
// begin with a dash.
void Tmux::type(std::string_view text) {
  tmux({"send-keys", "-t", "t", "-l", "--", std::string(text)});
}

TermScreen Tmux::capture() {
  int status = 0;
  // `-e` keeps the colour sequences, and `-N` keeps the spaces at line ends, whose background
  // would otherwise be lost.
  const std::string output = tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"}, &status);
  // A failed capture gives a fresh screen of the right size instead of an exception, so a waiting
  // loop simply tries again.
  last_ = status == 0 ? TermScreen::parse(output, options_.columns, options_.rows)
                      : TermScreen(options_.columns, options_.rows);
  return last_;
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// once more after the last sleep. The time it takes itself comes on top.
bool Tmux::poll(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool Tmux::wait_until(const std::function<bool(const TermScreen&)>& ready,
                      std::chrono::milliseconds timeout) {
  // Every try goes through capture(), so afterwards last() and dump() show the screen that met the
  // condition, or the last one that did not.
  return poll([&] { return ready(capture()); }, timeout);
}

bool Tmux::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&](const TermScreen& screen) { return screen.contains(text); }, timeout);
}

// The wrapper writes the status under another name and then renames it, so once this file exists
// its content is complete.
bool Tmux::finished() const {
  return ::access(status_file_.c_str(), F_OK) == 0;
}

bool Tmux::wait_for_exit(std::chrono::milliseconds timeout) {
  return poll([&] { return finished(); }, timeout);
}

int Tmux::exit_status() const {
  if (!finished()) return -1;
  return std::atoi(read_whole(status_file_).c_str());
}

void Tmux::resize(int columns, int rows) {
  // Stored first, because capture() parses by these sizes. The program redraws in its own time, so
  // callers have to wait for the new screen.
  options_.columns = columns;
  options_.rows = rows;
  tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// This is the wrapper's shell, not the program under test, which runs somewhere below it. An error
// text from tmux turns into 0.
pid_t Tmux::pane_pid() {
  return static_cast<pid_t>(
      std::atoi(tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"}).c_str()));
}

pid_t Tmux::find_process(std::string_view name) {
  // Parent of every process, from /proc; then a breadth-first walk down.
  std::vector<std::pair<pid_t, pid_t>> parent_of;
  // Runs parallel to `parent_of`: the same index means the same process in both.
  std::vector<std::pair<pid_t, std::string>> names;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      // Entries that are not process numbers turn into 0 and are skipped.
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      const std::string stat = read_whole("/proc/" + std::to_string(pid) + "/stat");
      // The name stands in parentheses and may itself contain spaces or a ")", so the last one
      // marks its end. In "42 (a) b) S 7" the name is "a) b", the state S and the parent 7.
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      int ppid = 0;
      char state = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
      // A zombie has already ended and only waits to be reaped, so it does not count as running.
      if (state == 'Z') continue;
      parent_of.emplace_back(pid, static_cast<pid_t>(ppid));
      names.emplace_back(pid, stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
    }
    ::closedir(proc);
  }
  std::deque<pid_t> queue = {pane_pid()};
  while (!queue.empty()) {
    const pid_t parent = queue.front();
    queue.pop_front();
    for (std::size_t k = 0; k < parent_of.size(); ++k) {
      if (parent_of[k].second != parent) continue;
      // Linux keeps only the first 15 characters of a process name here, so a longer `name` never
      // matches. The walk goes level by level, which makes the match nearest to the pane's shell
      // win; the shell itself is not compared.
      if (names[k].second == name) return parent_of[k].first;
      queue.push_back(parent_of[k].first);
    }
  }
  return 0;
}

bool Tmux::signal(std::string_view name, int signal_number) {
  const pid_t pid = find_process(name);
  return pid > 0 && ::kill(pid, signal_number) == 0;
}

std::string Tmux::dump() const {
  return "tmux socket " + socket_ + ", last screen:\n" + last_.dump();
}

// ---- Paths and plain processes ----

std::string cartmenu_binary() {
  return CARTMENU_BINARY;
}
std::string source_dir() {
  return CARTMENU_SOURCE_DIR;
}
std::string fake_emulator_dir() {
  return CARTMENU_FAKE_EMULATOR_DIR;
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

DetachedRun run_without_terminal(const std::vector<std::string>& argv, const std::string& directory,
                                 std::chrono::milliseconds timeout) {
  // The new session leaves the child without a controlling terminal, its input is /dev/null and
  // its outputs are pipes, so it has no terminal to fall back on. The null environment means that
  // it inherits ours.
  const Spawned done = spawn(argv, SpawnSetup{true, directory, nullptr}, timeout);
  return DetachedRun{done.status, done.out, done.err};
}

}  // namespace testing_support
