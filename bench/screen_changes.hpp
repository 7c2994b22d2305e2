// What each key really changes on the screen: the whole menu run on the
// in-memory 80x25 model, with the cells compared before and after each key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A key as the menu reads it: one code, or 0 and the second code of an
// extended key.
using KeyCodes = std::vector<std::uint8_t>;

// Starts the menu in `directory`, reads `keys` and then 'q'. Element k of
// the result is the number of cells (glyph or colours) that key k changed.
std::vector<int> changed_cells(const std::string& directory, const std::vector<KeyCodes>& keys);

}  // namespace bench
