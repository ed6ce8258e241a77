// tof_absorption: the coefficients of the empirical absorption corrections of
// time-of-flight patterns, one set per pattern, computed at set-up from
// s = sin(theta_B) of the pattern's own bank (half the 2 sin(theta_B) held in
// global slot 9 of a time-of-flight pattern).
//   t1..t4  the polynomial of the Lobanov-Alte da Veiga formula below m = 3:
//           a0 = t1 = 1.697653, a1 = t2 (X1), a2 = t3 (P1), a3 = t4 (Q1)
//   t5..t8  its terms from m = 3 on: T3, K, p, T_infinity
//   t9, t10 h1, h2 of the cylinder formula A = exp(-h1 x - h2 x^2)
// (the intensity correction of kind 4 reads t1..t8, kind 2 t9 and t10), all
// evaluated at sin^2(theta_B), the variable of both published forms.
#pragma once

#include <array>

#include "fortio_arrays.h"
#include "pravon_params.h"

namespace tof_absorption {

struct coefficients {
  std::array<float, 11> t{};  // t(1..10); element 0 unused
  float a0() const { return t[1]; }
  float a1() const { return t[2]; }
  float a2() const { return t[3]; }
  float a3() const { return t[4]; }
  float T3() const { return t[5]; }
  float K() const { return t[6]; }
  float p() const { return t[7]; }
  float T_inf() const { return t[8]; }
  float h1() const { return t[9]; }
  float h2() const { return t[10]; }
};

// The ten coefficients for s = sin(theta_B) (0 <= s <= 1).
coefficients coefficients_at(float s);
// The set of each pattern 1..NPATT.
extern fortio::one_based<coefficients, pravon_params::NPATT> pattern_coefficients;
// Computes the set of the pattern from s = sin(theta_B) of its bank.
void set_coeff(int pattern, float s);

}  // namespace tof_absorption
