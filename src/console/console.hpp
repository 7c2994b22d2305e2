// The text console the whole program draws and reads keys with: the seven
// PC console operations over one process-wide screen model, shown on
// whatever Terminal is attached (the real one, or a scripted one in tests).
#pragma once

#include <cstdint>

#include "console/screen.hpp"

namespace console {

// Where the model is shown and where keys come from.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Bring the display up to date with the model; `bells` bell codes were
  // written since the last call.
  virtual void present(Screen& screen, int bells) = 0;
  // Wait for the next key and return its codes: one for an ordinary key,
  // 0 and a second code for an extended key. Returns how many were stored.
  virtual int read_key(std::uint8_t (&codes)[2]) = 0;
  // Give the terminal to a child program in its ordinary mode, and take it
  // back afterwards, dropping keys typed meanwhile and repainting everything.
  virtual void hand_over() {}
  virtual void take_back() {}
  // Restore the terminal for good, leaving a cleared screen.
  virtual void release() {}
};

// The terminal in use; with none attached, drawing only changes the model
// and getch() returns 'q'.
void attach(Terminal* terminal);
Terminal* attached();

// The model itself, for backends and tests.
Screen& screen();
// Reset the model, the pending key code and the output routing to their
// start-up state.
void reset();

void window(int left, int top, int right, int bottom);
void clrscr();
void gotoxy(int column, int row);
void textcolor(int colour);
void textbackground(int colour);
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int getch();

// Standard output: into the model at the cursor when standard output is the
// terminal itself, otherwise to the real standard output.
void set_stdout_on_screen(bool on_screen);
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Show everything drawn so far.
void flush();
// See Terminal::hand_over / take_back / release.
void hand_over();
void take_back();
void release();

}  // namespace console
