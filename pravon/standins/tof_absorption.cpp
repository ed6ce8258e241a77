// TEMPORARY stand-in for tof_absorption, until the structure-factor issue
// builds the module.
#include "tof_absorption.h"

#include <cmath>

namespace tof_absorption {

// Holds one set of absorption coefficients per pattern, zero until set_coeff evaluates its
// empirical formulas for that pattern; a later call overwrites the set.
std::array<coefficients, pravon_params::NPATT + 1> pattern_coefficients{};

// The formulas' variable is sin^2(theta_B): s squared.
void set_coeff(int pattern, float s) {
  // Element 0 exists only so that patterns count from 1; a number outside the range leaves the
  // table unchanged.
  if (pattern < 1 || pattern > pravon_params::NPATT) return;
  auto& t = pattern_coefficients[static_cast<std::size_t>(pattern)].t;
  // Squaring drops the sign of s and keeps the fractional powers below real.
  const double x = static_cast<double>(s) * s;
  t[1] = 1.697653f;
  // Large terms nearly cancel here: at x = 0 it is 25.99978 - 26.0456 = -0.04582, so the sum is
  // formed in double and narrowed last.
  t[2] = static_cast<float>((25.99978 - 0.01911 * std::pow(x, 0.25)) * std::exp(-0.024514 * x) +
                            0.109561 * std::sqrt(x) - 26.0456);
  t[3] = static_cast<float>(-0.02489 - 0.39499 * x + 1.219077 * std::pow(x, 1.5) - 1.31268 * x * x +
                            0.871081 * std::pow(x, 2.5) - 0.2327 * x * x * x);
  t[4] = static_cast<float>(0.003045 + 0.018167 * x - 0.03305 * x * x);
  // Nested form of a fourth-degree polynomial in x.
  t[5] = static_cast<float>(0.01433902 + x * (0.11075504 + x * (-0.0877629 + x * (0.1002088 - 0.0336778 * x))));
  t[6] = static_cast<float>((0.013869 - 0.01249 * x) * std::exp(3.27094 * x) +
                            (0.337894 + 13.77317 * x) / std::pow(1.0 + 11.53544 * x, 1.555039));
  t[7] = static_cast<float>(1.163198 - 0.13576 * std::sqrt(x) + 1.933433 / std::pow(1.0 + 23.12967 * x, 1.686715));
  t[8] = static_cast<float>(0.00044365 - 0.004259 / std::pow(1.0 + 0.41051 * x, 148.4202));
  t[9] = static_cast<float>(1.71133 - 0.0368 * x);
  t[10] = static_cast<float>(-0.0927 - 0.375 * x);
}

}  // namespace tof_absorption
