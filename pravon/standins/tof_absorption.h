// TEMPORARY stand-in header of tof_absorption (the structure-factor issue
// builds the module in pravon/tof_absorption.h, which then takes its place):
// the coefficients of the time-of-flight absorption, one set per pattern,
// t(1..10) in the order a0 a1 a2 a3 of the Lobanov-Alte da Veiga polynomial,
// T3 K p T_infinity of its large-muR form, h1 h2 of the Hewat form.
#pragma once

#include <array>

#include "pravon_params.h"

namespace tof_absorption {

struct coefficients {
  std::array<float, 11> t{};  // t(1..10); element 0 unused
};
extern std::array<coefficients, pravon_params::NPATT + 1> pattern_coefficients;
// Computes the set of the pattern from s = sin(theta_B) of its bank.
void set_coeff(int pattern, float s);

}  // namespace tof_absorption
