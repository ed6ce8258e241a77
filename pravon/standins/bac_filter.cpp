// TEMPORARY stand-in for bac_filter, the Fourier filtering of the background
// after a cycle, until the run set-up issue lands it (fcal1): leaves the
// background as it is.
#include "fcal1.h"

void bac_filter(int /*p*/, int /*n*/) {}
