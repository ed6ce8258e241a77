// TEMPORARY stand-in for the structure-viewer writer (the output-file issue
// builds it): writes nothing.
#include "pravon_standins.h"

void pravon_studio(int /*phase*/, int /*atom_offset*/, int /*unit*/, int /*link*/) {}
