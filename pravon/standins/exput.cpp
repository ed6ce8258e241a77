// TEMPORARY stand-in for exput, until the output files are built: it only
// closes the control file, as the real routine does after rewriting it. The
// failure "extinction" leaves the extinction module's error flag set, as a
// run whose extinction correction met a negative argument does.
#include "extinction_correction.h"
#include "fortio.h"
#include "pravon_standins.h"

void exput(int) {
  fortio::close(1);
  if (pravon_standins::fails("extinction")) {
    extinction_correction::err_extinction = 1;
    extinction_correction::err_extinction_mess = " => Extinction correction: negative argument of a square root";
  }
}
