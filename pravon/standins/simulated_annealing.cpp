// TEMPORARY stand-in for simulated_annealing, until the search is built.
#include "pravon_standins.h"

void simulated_annealing(int, int) {}
