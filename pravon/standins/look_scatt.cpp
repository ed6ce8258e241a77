// TEMPORARY stand-in for the scattering-factor look-up, until the
// structure-factor issue builds it.
#include "look_scatt.h"

namespace look_scatt {

void lookup(int, int, int, int, int, int) {}
void look_for(int, int) {}

}  // namespace look_scatt
