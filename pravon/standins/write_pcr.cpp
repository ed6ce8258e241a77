// TEMPORARY stand-in for the control-file writer (R6's read_pcr_mod::write_pcr):
// writes nothing, so the control file of a run stays as it was read.
#include "end_of_run.h"

void read_pcr_mod::write_pcr(int, int) {}
