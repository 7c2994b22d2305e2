#include "options/options.hpp"

namespace options {

char opstring[kOpstringSize];
char snes[kSnesSize];

void attivaopzioni() {}
void lanciaemulatore() {}

}  // namespace options
