// four_parametros: the state block of the Fourier program (one object per run,
// made by fourier_main and passed to its steps).
#include "four_parametros.h"
