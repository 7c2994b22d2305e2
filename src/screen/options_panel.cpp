#include "screen/panels.hpp"

namespace screen {

void stampaopzioni() {}

}  // namespace screen
