// TEMPORARY stand-in for the error state of extinction_correction, until the
// structure-factor modules are built.
#include "pravon_standins.h"

namespace extinction_correction {

int err_extinction = 0;
std::string err_extinction_mess;

}  // namespace extinction_correction
