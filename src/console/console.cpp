#include "console/console.hpp"

#include <cstdarg>
#include <cstdio>

namespace console {

namespace {

Screen the_screen;
Terminal* the_terminal = nullptr;
bool stdout_on_screen = false;
// The second code of an extended key, waiting for the next getch().
int pending_code = -1;

// Long enough for a 255-byte file name in any format the program uses.
constexpr int kFormatBuffer = 1024;

// printf into `text`; the result is cut to the buffer, never overrun. A %s
// argument ends at its first NUL, so the length counts exactly what was made.
std::string_view format_into(char (&text)[kFormatBuffer], const char* format, va_list args) {
  const int length = std::vsnprintf(text, sizeof text, format, args);
  if (length < 0) return {};
  const int kept = length < kFormatBuffer ? length : kFormatBuffer - 1;
  return std::string_view(text, static_cast<std::size_t>(kept));
}

}  // namespace

void attach(Terminal* terminal) {
  the_terminal = terminal;
}
Terminal* attached() {
  return the_terminal;
}
Screen& screen() {
  return the_screen;
}

void reset() {
  the_screen = Screen{};
  pending_code = -1;
  stdout_on_screen = false;
}

void window(int left, int top, int right, int bottom) {
  the_screen.window(left, top, right, bottom);
}
void clrscr() {
  the_screen.clrscr();
}
void gotoxy(int column, int row) {
  the_screen.gotoxy(column, row);
}
void textcolor(int colour) {
  the_screen.textcolor(colour);
}
void textbackground(int colour) {
  the_screen.textbackground(colour);
}

void cprintf(const char* format, ...) {
  char text[kFormatBuffer];
  va_list args;
  va_start(args, format);
  const std::string_view made = format_into(text, format, args);
  va_end(args);
  the_screen.write(made);
}

int getch() {
  if (pending_code >= 0) {
    const int code = pending_code;
    pending_code = -1;
    return code;
  }
  flush();
  if (the_terminal == nullptr) return 'q';
  std::uint8_t codes[2] = {0, 0};
  const int count = the_terminal->read_key(codes);
  if (count >= 2) pending_code = codes[1];
  return codes[0];
}

void set_stdout_on_screen(bool on_screen) {
  stdout_on_screen = on_screen;
}

void print(const char* format, ...) {
  char text[kFormatBuffer];
  va_list args;
  va_start(args, format);
  const std::string_view made = format_into(text, format, args);
  va_end(args);
  if (stdout_on_screen) {
    the_screen.write_outside_window(made);
  } else {
    std::fwrite(made.data(), 1, made.size(), stdout);
  }
}

void flush() {
  const int bells = the_screen.take_bells();
  if (the_terminal != nullptr) the_terminal->present(the_screen, bells);
}

void hand_over() {
  flush();
  if (the_terminal != nullptr) the_terminal->hand_over();
}

void take_back() {
  pending_code = -1;
  if (the_terminal != nullptr) the_terminal->take_back();
}

void release() {
  flush();
  if (the_terminal != nullptr) the_terminal->release();
}

}  // namespace console
