#include "screen/panels.hpp"

namespace screen {

std::int16_t inizio = 0;
std::int16_t linea = 0;

std::int16_t min(std::int16_t value1, std::int16_t value2) { return value1 < value2 ? value1 : value2; }
void stampa7file(std::int16_t) {}
void scorrisu() {}
void scorrigiu() {}

}  // namespace screen
