// TEMPORARY stand-ins for the time-of-flight pair, until its issue builds fcal3.
#include "fcal3.h"

#include "pravon_params.h"

void calcul_tof(int, int, int&, int&) {}

void summat_tof(int point, int pattern, float) { pravon_params::YC(point, pattern) = 0.0f; }
