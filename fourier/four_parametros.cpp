// four_parametros: the one state block of the Fourier program.
#include "four_parametros.h"

namespace four_parametros {

fourier_state fs;

}  // namespace four_parametros
