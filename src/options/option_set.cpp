#include "options/options.hpp"

namespace options {

std::int16_t opzioni[kOptionCount];
char select = 0;

void impostaopzioni() {}
void cambiaopzione(char) {}

}  // namespace options
