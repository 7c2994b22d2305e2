// The two panels that share the screen: the list panel (columns 1-36 of
// rows 1-8) and the options panel with its help box (everything else).
#pragma once

#include <cstdint>

namespace screen {

extern std::int16_t inizio;  // the selected entry, shown on the list's top row
extern std::int16_t linea;   // the row the next following entry is drawn on

std::int16_t min(std::int16_t value1, std::int16_t value2);
// Redraw the list panel with entry `primo` on its top row.
void stampa7file(std::int16_t primo);
// The Up and Down keys: move the selection, then redraw the list panel.
void scorrisu();
void scorrigiu();
// Redraw the options panel and the help box.
void stampaopzioni();

}  // namespace screen
