#include "gmapsyn_parametros.h"

namespace gmapsyn_parametros {

gmapsyn_state_type gmapsyn_state;
fourier_input_type fourier_input;
bool cell_atoms_ready = false;

}  // namespace gmapsyn_parametros
