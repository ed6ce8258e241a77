// TEMPORARY stand-ins for the energy-dispersive pair, until its issue builds fcal4.
#include "fcal4.h"

#include "pravon_params.h"

void calcul_en(int, int, int&, int&) {}

void summat_en(int point, int pattern, float) { pravon_params::YC(point, pattern) = 0.0f; }
