// TEMPORARY stand-in for iter, until the least-squares cycles are built.
#include "extinction_correction.h"
#include "pravon_standins.h"

void iter(int& status, int) {
  status = pravon_standins::fails("iter_diverge") ? 1 : 0;
  if (pravon_standins::fails("extinction")) {
    extinction_correction::err_extinction = 1;
    extinction_correction::err_extinction_mess =
        " => Extinction correction: negative argument of a square root";
  }
}
