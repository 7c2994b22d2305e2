// The whole life of the menu: start-up, the key loop and the exit sequence.
#pragma once

#include <cstdint>

namespace menu {

extern char keypressed;        // the last key, after case folding
extern std::int16_t lowpress;  // 0 when the key arrived as an extended key's second code

// Dispatch one key code by the key table.
void dispatch(std::uint8_t code);
// Start-up, the key loop until `q`, and the exit sequence with the farewell.
void run();

}  // namespace menu
