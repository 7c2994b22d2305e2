// The real terminal: ncursesw shows a copy of the screen model and sends only
// what changed; keys are read as raw bytes and decoded here, so that every
// terminal's sequences give the PC codes.
#include "console/tty.hpp"

// Functions, not macros: curses' `timeout` macro would hide KeyDecoder's.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "console/cp437.hpp"
#include "console/keys.hpp"

namespace console {

namespace {

// A lone Esc is told from the start of a sequence by this much silence.
constexpr int kEscapeDelayMs = 25;

// ---- What the signal handlers need, set up before they are installed ----

int tty_fd = -1;
int wake_pipe[2] = {-1, -1};
termios shell_modes{};
// The bytes that put the terminal back: colours, cursor, main screen.
char restore_bytes[128] = {};
std::size_t restore_length = 0;
volatile sig_atomic_t menu_owns_terminal = 0;

// xterm sets the eighth bit for Alt unless asked to send Esc first, which
// the key decoder cannot tell from a UTF-8 character; the mode is saved and
// put back with xterm's own save and restore of private modes.
constexpr char kAltSendsEscape[] = "\033[?1036s\033[?1036h";
constexpr char kAltAsItWas[] = "\033[?1036r";
bool xterm_alt_mode = false;

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: only write, tcsetattr, signal and raise.
void restore_and_die(int signal_number) {
  if (menu_owns_terminal != 0) {
    menu_owns_terminal = 0;
    write_all(tty_fd, restore_bytes, restore_length);
    ::tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void wake_on_resize(int) {
  const int saved = errno;
  const char byte = 'w';
  [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP};

void install_handlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = restore_and_die;
  for (int signal_number : kFatalSignals) ::sigaction(signal_number, &action, nullptr);
  action.sa_handler = wake_on_resize;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
}

// The terminal's string for a terminfo capability, or nullptr without one.
const char* capability_bytes(const char* capability) {
  const char* bytes = tigetstr(capability);
  return bytes == reinterpret_cast<const char*>(-1) ? nullptr : bytes;
}

void append_restore_bytes(const char* bytes) {
  const std::size_t length = std::strlen(bytes);
  if (restore_length + length >= sizeof restore_bytes) return;
  std::memcpy(restore_bytes + restore_length, bytes, length);
  restore_length += length;
}

void append_restore(const char* capability) {
  if (const char* bytes = capability_bytes(capability)) append_restore_bytes(bytes);
}

void send(const char* bytes) {
  write_all(tty_fd, bytes, std::strlen(bytes));
}

void take_alt_mode() {
  if (xterm_alt_mode) send(kAltSendsEscape);
}

void give_back_alt_mode() {
  if (xterm_alt_mode) send(kAltAsItWas);
}

// Writes a terminfo string straight to the terminal (after ncurses' own output).
void send_capability(const char* capability) {
  if (const char* bytes = capability_bytes(capability)) send(bytes);
}

// ---- Colours ----

// PC colour numbers run blue-green-red, ANSI ones red-green-blue.
constexpr short kAnsiOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

struct Look {
  short pair;
  attr_t attributes;
};

// ---- Extended keys the terminal describes in its terminfo entry ----

struct TerminfoKey {
  const char* capability;
  std::uint8_t second_code;
};

constexpr TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", 72},  {"kcud1", 80},  {"kcub1", 75},  {"kcuf1", 77},  {"khome", 71},  {"kend", 79},
    {"kpp", 73},    {"knp", 81},    {"kich1", 82},  {"kdch1", 83},  {"kf1", 59},    {"kf2", 60},
    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},    {"kf6", 64},    {"kf7", 65},    {"kf8", 66},
    {"kf9", 67},    {"kf10", 68},   {"kf11", 133},  {"kf12", 134},  {"kLFT5", 115}, {"kRIT5", 116},
    {"kEND5", 117}, {"kNXT5", 118}, {"kHOM5", 119}, {"kPRV5", 132},
};

class Tty final : public Terminal {
 public:
  Tty(SCREEN* curses, FILE* output, FILE* input, bool utf8)
      : curses_(curses), output_(output), input_(input), decoder_(utf8), utf8_(utf8) {
    for (const TerminfoKey& key : kTerminfoKeys) {
      if (const char* bytes = capability_bytes(key.capability))
        decoder_.add_sequence(bytes, key.second_code);
    }
    set_up_colours();
    follow_size();
  }

  ~Tty() override {
    release();
    delscreen(curses_);
    std::fclose(output_);
    std::fclose(input_);
  }

  void present(Screen& screen, int bells) override {
    if (released_) return;
    std::uint32_t rows = screen.take_changed_rows();
    if (repaint_all_) rows = (1u << kRows) - 1;
    repaint_all_ = false;
    if (too_small_) {
      show_notice();
    } else {
      for (int row = 1; row <= kRows; ++row)
        if ((rows & (1u << (row - 1))) != 0) draw_row(screen, row);
      move(screen.cursor_row() - 1, screen.cursor_column() - 1);
    }
    for (int rung = 0; rung < bells; ++rung) beep();
    refresh();
    model_ = &screen;
  }

  int read_key(std::uint8_t (&codes)[2]) override {
    Key key;
    while (!decoder_.take(key)) wait_for_input();
    codes[0] = key.codes[0];
    codes[1] = key.codes[1];
    return key.count;
  }

  // The child gets the blue screen with the cursor at its top-left, in the
  // shell's own modes; the alternate screen stays so the blue stays.
  void hand_over() override {
    move(0, 0);
    refresh();
    send_capability("sgr0");
    send_capability("cnorm");
    give_back_alt_mode();
    reset_shell_mode();
    menu_owns_terminal = 0;
  }

  // Whatever the child left on the screen or in the modes is forgotten.
  void take_back() override {
    reset_prog_mode();
    menu_owns_terminal = 1;
    ::tcflush(tty_fd, TCIFLUSH);
    decoder_.clear();
    send_capability("smcup");
    send_capability("sgr0");
    send_capability("cnorm");
    take_alt_mode();
    follow_size();
    clearok(curscr, TRUE);
    repaint_all_ = true;
  }

  // Leaves the terminal as the shell had it, on a cleared screen with the
  // cursor at the top-left, where the farewell goes.
  void release() override {
    if (released_) return;
    released_ = true;
    menu_owns_terminal = 0;
    endwin();
    give_back_alt_mode();
    send_capability("sgr0");
    send_capability("clear");
    ::tcsetattr(tty_fd, TCSADRAIN, &shell_modes);
  }

 private:
  void set_up_colours() {
    if (!has_colors()) return;
    start_color();
    // Outside the menu's own cells (a larger terminal, the notice) the
    // terminal keeps its own colours; it also makes the reset that ends
    // every refresh shorter.
    use_default_colors();
    colours_ = COLORS;
    const int backgrounds = 8;
    const int texts = colours_ >= 16 ? 16 : 8;
    for (int bg = 0; bg < backgrounds; ++bg)
      for (int fg = 0; fg < texts; ++fg) {
        const int pair = bg * texts + fg + 1;
        if (pair >= COLOR_PAIRS) continue;
        const short ansi_fg = fg < 8 ? kAnsiOfPc[fg] : static_cast<short>(8 + kAnsiOfPc[fg - 8]);
        init_pair(static_cast<short>(pair), ansi_fg, kAnsiOfPc[bg]);
      }
  }

  // Bright text is a real colour on 16-colour terminals and bold on 8-colour
  // ones; without colours, coloured backgrounds show in reverse video.
  Look look_of(const Cell& cell) const {
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    if (colours_ == 0) {
      attr_t attributes = bg != 0 ? A_REVERSE : A_NORMAL;
      if (fg >= 8) attributes |= A_BOLD;
      return {0, attributes};
    }
    if (colours_ >= 16) {
      const int pair = bg * 16 + fg + 1;
      return {static_cast<short>(pair < COLOR_PAIRS ? pair : 0), A_NORMAL};
    }
    const int pair = bg * 8 + (fg & 7) + 1;
    return {static_cast<short>(pair < COLOR_PAIRS ? pair : 0), fg >= 8 ? A_BOLD : A_NORMAL};
  }

  // The text colour of a blank does not show, and clearing leaves blanks in
  // whatever colour was current; giving each blank the text colour of the
  // cell to its left keeps ncurses from changing colours for nothing.
  static Cell as_seen(Cell cell, const Cell& left) {
    if (cell.code == ' ' || cell.code == 0) cell.fg = left.fg;
    return cell;
  }

  wchar_t glyph_of(std::uint8_t code) const {
    if (!utf8_) return static_cast<wchar_t>(cp437_to_ascii(code));
    const wchar_t glyph = static_cast<wchar_t>(cp437_to_unicode(code));
    return wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(cp437_to_ascii(code));
  }

  void draw_row(const Screen& screen, int row) {
    cchar_t cells[kColumns + 1];
    Cell left{' ', 7, 0};
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = as_seen(screen.at(column, row), left);
      left = cell;
      const Look look = look_of(cell);
      const wchar_t text[2] = {glyph_of(cell.code), L'\0'};
      setcchar(&cells[column - 1], text, look.attributes, look.pair, nullptr);
    }
    mvadd_wchnstr(row - 1, 0, cells, kColumns);
  }

  void show_notice() {
    erase();
    attrset(A_NORMAL);
    char notice[64];
    std::snprintf(notice, sizeof notice, "Please make the terminal at least %dx%d (now %dx%d)",
                  kColumns, kRows, COLS, LINES);
    for (int row = 0, at = 0; row < LINES && notice[at] != '\0'; ++row) {
      const int length = static_cast<int>(std::strlen(notice + at));
      const int fits = length < COLS ? length : COLS;
      mvaddnstr(row, 0, notice + at, fits);
      at += fits;
    }
  }

  // Takes the terminal's size as it is now and repaints for it.
  void follow_size() {
    winsize size{};
    if (::ioctl(tty_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      resize_term(size.ws_row, size.ws_col);
    too_small_ = LINES < kRows || COLS < kColumns;
    erase();
    clearok(curscr, TRUE);
    repaint_all_ = true;
  }

  void on_resize() {
    char drained[64];
    while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
    follow_size();
    if (model_ != nullptr) present(*model_, 0);
  }

  void wait_for_input() {
    pollfd watched[2] = {{tty_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, 2, decoder_.pending() ? kEscapeDelayMs : -1);
    if (ready < 0) return;
    if (ready == 0) {
      decoder_.timeout();
      return;
    }
    if ((watched[1].revents & POLLIN) != 0) on_resize();
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    std::uint8_t bytes[KeyDecoder::kMaxBurst];
    const ssize_t count = ::read(tty_fd, bytes, sizeof bytes);
    if (count > 0) {
      for (ssize_t at = 0; at < count; ++at) decoder_.feed(bytes[at]);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end as a hang-up would.
      ::raise(SIGHUP);
    }
  }

  SCREEN* curses_;
  FILE* output_;
  FILE* input_;
  KeyDecoder decoder_;
  bool utf8_;
  int colours_ = 0;
  bool too_small_ = false;
  bool repaint_all_ = true;
  bool released_ = false;
  Screen* model_ = nullptr;
};

// Raw input of whole bytes: no echo, no line editing, no signals or flow
// control from keys, no CR to LF translation.
void make_raw(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &modes);
}

}  // namespace

std::unique_ptr<Terminal> open_tty(const char*& why) {
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd < 0) {
    why = "no terminal to run in (cannot open /dev/tty)";
    return nullptr;
  }
  if (::tcgetattr(tty_fd, &shell_modes) != 0) {
    why = "/dev/tty is not a terminal";
    return nullptr;
  }
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = "cannot make a pipe";
    return nullptr;
  }
  FILE* output = ::fdopen(::fcntl(tty_fd, F_DUPFD_CLOEXEC, 0), "w");
  FILE* input = ::fdopen(::fcntl(tty_fd, F_DUPFD_CLOEXEC, 0), "r");
  if (output == nullptr || input == nullptr) {
    why = "cannot open the terminal's streams";
    return nullptr;
  }
  SCREEN* curses = newterm(nullptr, output, input);
  if (curses == nullptr) {
    why = "the terminal type in TERM is unknown";
    return nullptr;
  }
  set_term(curses);
  if (capability_bytes("cup") == nullptr) {
    endwin();
    delscreen(curses);
    why = "the terminal in TERM cannot move its cursor";
    return nullptr;
  }
  // ncurses only reads the terminal's description from `input`; keys are
  // read from tty_fd directly.
  nonl();
  noecho();
  raw();
  curs_set(1);
  make_raw(tty_fd);
  def_prog_mode();

  restore_length = 0;
  append_restore("sgr0");
  append_restore("cnorm");
  append_restore("rmcup");
  xterm_alt_mode = std::strncmp(termname(), "xterm", 5) == 0;
  if (xterm_alt_mode) append_restore_bytes(kAltAsItWas);
  take_alt_mode();
  menu_owns_terminal = 1;
  install_handlers();
  return std::make_unique<Tty>(curses, output, input, utf8);
}

}  // namespace console
