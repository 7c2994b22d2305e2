#include "catalogue/catalogue.hpp"

namespace catalogue {

listblk filetrovati[kCapacity];
std::int16_t i = 0;
std::uint16_t g = 0;

void trovafile() {}

}  // namespace catalogue
