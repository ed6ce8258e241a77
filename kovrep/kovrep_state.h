// The state of one representation-analysis run: the data of the program's
// three modules. A fresh object is the state of a fresh run; every step of
// the run takes the run's object.
#pragma once

#include "karep_proc.h"
#include "mod_kovrep.h"
#include "symmetry_var.h"

namespace kovrep {

struct kovrep_state {
  symmetry_var::module_data sym;  // reader flags, counts and characters of G_k
  karep_proc::module_data rep;    // the representations and elements of G_k
  mod_kovrep::module_data kov;    // input values, sites, standard form, per-site analysis
};

}  // namespace kovrep
