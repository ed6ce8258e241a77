// TEMPORARY stand-in for the parameter names, until the least-squares issue
// builds them.
#include "pravon_names_mod.h"

#include <string>

#include "fortio.h"
#include "pravon_params.h"

namespace pravon_names_mod {

void get_nampar(int maxpar) {
  for (int n = 1; n <= maxpar && n <= pravon_params::NAMPAR.size(); ++n)
    pravon_params::NAMPAR(n) = fortio::fixlen("Par_" + std::to_string(n), 20);
}

}  // namespace pravon_names_mod
