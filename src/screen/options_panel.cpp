/*
 * Draws the options side of the screen from a table. stampaopzioni clears the area, draws the help
 * box, then walks kItems; write_item writes a key and label, and write_value adds the value read
 * from options::opzioni at that moment. Positions count from the window set last, so each window
 * call must come before the drawing that relies on it.
 */
#include <array>
#include <span>

#include "console/console.hpp"
#include "options/options.hpp"
#include "screen/panels.hpp"

namespace screen {

namespace {

enum Colour : std::uint8_t {
  black = 0,
  blue = 1,
  green = 2,
  red = 4,
  magenta = 5,
  light_grey = 7,
  dark_grey = 8,
  white = 15
};

// How an item shows its option's value.
enum class Kind : std::uint8_t {
  on_off,    // 1 is "ON", anything else "OFF"
  inverted,  // 0 is "ON", anything else "OFF"
  number,
  name,  // the value's text from the item's name table
  note,  // no value: a fixed remark after a greyed label
};

// Indexed by the value of option 3, which cycles from 0 to 7; a longer cycle needs more names
// here, or the value is left blank.
constexpr std::array<const char*, 8> kSoundNames{
    "DISABLED",  "8192 KHz",  "11025 KHz", "16500 KHz",
    "22050 KHz", "29300 KHz", "36600 KHz", "44000 KHz",
};

constexpr std::array<const char*, 9> kResolutionNames{
    "320X240 MODEX",        "320X200 VGA",      "256X256 NON STANDARD",
    "640X480 AUTDETECT",    "640X480 VESA1",    "640X480 VESA2",
    "640X480 VESA2 Linear", "640X480 Extended", "800X600 AUTO",
};

// One line of the panel. `names` matters only to Kind::name, and a note leaves `option` at 0, an
// element whose value is not shown.
struct Item {
  std::int8_t column;  // in the window of rows 9-25
  std::int8_t row;
  const char* key;
  const char* label;
  Kind kind;
  std::int8_t option = 0;
  std::span<const char* const> names = {};
};

constexpr const char* kSnapshotNote = "USE F2 IN GAME";

// Row 6 of the left column stays free because the frame-skip prompt is written there. The `g` line
// has an empty key, so its letter is greyed along with the label instead of drawn in blue.
constexpr std::array<Item, 22> kItems{{
    {2, 2, "1 ", "Sound ", Kind::on_off, 1},
    {2, 3, "2 ", "Stereo ", Kind::on_off, 2},
    {2, 4, "3 ", "Sound Quality ", Kind::name, 3, kSoundNames},
    {2, 5, "4 ", "Frame skip ", Kind::number, 4},
    {2, 7, "5 ", "% CPU cycles X scan line ", Kind::number, 5},
    {2, 8, "6 ", "Old redraw metod ", Kind::on_off, 6},
    {2, 9, "7 ", "Screen resolution ", Kind::name, 7, kResolutionNames},
    {2, 10, "8 ", "Fit to Screen Resolution ", Kind::on_off, 8},
    {2, 11, "9 ", "Interleaved format ", Kind::on_off, 9},
    {2, 12, "0 ", "Force HIROM ", Kind::on_off, 10},
    {2, 13, "a ", "Force LOROM ", Kind::on_off, 11},
    {2, 14, "b ", "Old style Joy-Pad Emulation ", Kind::on_off, 12},
    {2, 15, "c ", "Force PAL ", Kind::on_off, 13},
    {2, 16, "d ", "Force NTSC ", Kind::on_off, 14},
    {42, 2, "e ", "SPC-700 Skip wait method ", Kind::number, 15},
    {42, 3, "f ", "Swap Background layer priotities ", Kind::on_off, 16},
    {42, 4, "", "g Load snapshot file ", Kind::note},
    {42, 5, "h ", "H-DMA Emulation ", Kind::inverted, 18},
    {42, 6, "i ", "4 Buttons Joystick ", Kind::on_off, 19},
    {42, 7, "j ", "6 Buttons Joystick ", Kind::on_off, 20},
    {42, 8, "k ", "Swap Joy-pad 1 & 2 ", Kind::on_off, 21},
    {42, 9, "l ", "Automatic Joystick emultaion ", Kind::inverted, 22},
}};

// Texts are written as they stand: a "%" in a label formats nothing.
void write(const char* text) {
  console::cprintf("%s", text);
}

void write_switch(bool on) {
  console::textcolor(black);
  console::textbackground(on ? green : red);
  write(on ? "ON" : "OFF");
}

void write_value(const Item& item) {
  const std::int16_t value = options::opzioni[item.option];
  switch (item.kind) {
    case Kind::on_off:
      write_switch(value == 1);
      break;
    case Kind::inverted:
      // Options 18 and 22 count the other way round: their start-up value 0 shows as ON.
      write_switch(value == 0);
      break;
    case Kind::number:
      console::textcolor(black);
      console::textbackground(green);
      console::cprintf("%i", value);
      break;
    case Kind::name:
      // The negative test comes first because -1 cast to size_t would be a huge number.
      if (value < 0 || static_cast<std::size_t>(value) >= item.names.size()) break;
      console::textcolor(black);
      console::textbackground(green);
      write(item.names[static_cast<std::size_t>(value)]);
      break;
    case Kind::note:
      // Only the text colour is set, as the background is still the black chosen in write_item.
      console::textcolor(light_grey);
      write(kSnapshotNote);
      break;
  }
}

// Key, label and value follow each other from one gotoxy, so the label's length fixes where the
// value lands: "1 " and "Sound " fill columns 2 to 9, and the value starts in column 10.
void write_item(const Item& item) {
  console::gotoxy(item.column, item.row);
  console::textcolor(blue);
  console::textbackground(black);
  write(item.key);
  console::textcolor(item.kind == Kind::note ? dark_grey : light_grey);
  write(item.label);
  write_value(item);
}

void write_help_box() {
  // The box has exactly four rows for its four lines, which is why the last one ends without a
  // line break.
  console::window(43, 3, 70, 6);
  console::textcolor(white);
  console::textbackground(magenta);
  console::clrscr();
  console::gotoxy(1, 1);
  console::cprintf("Q quit\r\n");
  console::cprintf("R Run Emulator\r\n");
  console::cprintf("W Write list of roms\r\n");
  // 0x12 is the up-down arrow of the PC code page.
  console::cprintf("%c Scroll list UP & DOWN", 0x12);
}

}  // namespace

void stampaopzioni() {
  console::window(1, 9, 80, 25);
  console::textbackground(black);
  console::clrscr();
  console::window(37, 1, 80, 8);
  console::clrscr();
  write_help_box();
  // write_help_box leaves its own small window set, so the options window must be set again before
  // the items are placed.
  console::window(1, 9, 80, 25);
  for (const Item& item : kItems) write_item(item);
}

}  // namespace screen
