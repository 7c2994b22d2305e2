/*
 * Draws seven rows of the catalogue and moves the selection through it. The scroll functions
 * change inizio, clamp it and pass it to stampa7file, which puts that entry on top and up to six
 * more below. Rows are fetched through entry(), so an empty catalogue still gives a blank top row.
 */
#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "screen/panels.hpp"

namespace screen {

std::int16_t inizio = 0;
std::int16_t linea = 0;

namespace {

// The row shown for an index outside the catalogue: an empty name and title.
constexpr catalogue::listblk kNoEntry{};

const catalogue::listblk& entry(int index) {
  return index >= 0 && index < catalogue::i ? catalogue::filetrovati[index] : kNoEntry;
}

}  // namespace

std::int16_t min(std::int16_t value1, std::int16_t value2) {
  return value1 < value2 ? value1 : value2;
}

void stampa7file(std::int16_t primo) {
  console::window(1, 1, 36, 8);
  console::textbackground(1);
  console::clrscr();
  console::window(1, 2, 35, 7);
  console::textbackground(4);
  console::clrscr();

  console::window(1, 1, 36, 8);
  console::textcolor(14);
  console::textbackground(1);
  console::gotoxy(1, 1);
  const catalogue::listblk& top = entry(primo);
  console::cprintf("%12s %21s \r\n", top.ff_name, top.ff_romname);

  console::textcolor(15);
  console::textbackground(4);
  // With 10 entries and primo 5, basso is min(10, 12) = 10, so entries 6 to 9 go on rows 2 to 5.
  const std::int16_t basso = min(catalogue::i, static_cast<std::int16_t>(primo + 7));
  linea = 2;
  for (catalogue::g = static_cast<std::uint16_t>(primo + 1);
       catalogue::g < static_cast<std::uint16_t>(basso); ++catalogue::g) {
    console::gotoxy(1, linea);
    linea += 1;
    const catalogue::listblk& next = entry(catalogue::g);
    console::cprintf("%12s %21s", next.ff_name, next.ff_romname);
  }

  console::textcolor(2);
  console::textbackground(1);
  console::gotoxy(1, 8);
  console::cprintf("Run This----->");
}

void scorrisu() {
  inizio -= 1;
  if (inizio < 0) inizio = 0;
  stampa7file(inizio);
}

void scorrigiu() {
  inizio += 1;
  if (inizio >= catalogue::i) inizio = catalogue::i - 1;
  // This test must come last: with an empty catalogue the line above yields -1.
  if (inizio < 0) inizio = 0;
  stampa7file(inizio);
}

}  // namespace screen
