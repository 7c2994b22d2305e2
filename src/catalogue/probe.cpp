#include "catalogue/catalogue.hpp"

namespace catalogue {

void trovanomi() {}

}  // namespace catalogue
