// TEMPORARY stand-in for exput, until the output files are built: it only
// closes the control file, as the real routine does after rewriting it.
#include "fortio.h"
#include "pravon_standins.h"

void exput(int) { fortio::close(1); }
