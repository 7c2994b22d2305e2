#include "catalogue/catalogue.hpp"

namespace catalogue {

bool listascritta = false;

void stampafile() {}
void scrivilista() {}

}  // namespace catalogue
