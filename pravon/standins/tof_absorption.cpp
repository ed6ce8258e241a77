// TEMPORARY stand-in for tof_absorption, until the structure-factor issue
// builds the module: one coefficient set per pattern.
#include <cmath>

#include "pravon_params.h"
#include "pravon_standins.h"

namespace tof_absorption {

namespace {
std::array<std::array<float, 11>, pravon_params::NPATT + 1> sets{};
}

// x is sin(theta_B); the cylinder formulas' variable is sin^2(theta_B).
void set_coeff(float x, int pattern) {
  auto& t = sets.at(static_cast<std::size_t>(pattern));
  const double s = static_cast<double>(x) * x;
  t[1] = 1.697653f;
  t[2] = static_cast<float>((25.99978 - 0.01911 * std::pow(s, 0.25)) * std::exp(-0.024514 * s) +
                            0.109561 * std::sqrt(s) - 26.0456);
  t[3] = static_cast<float>(-0.02489 - 0.39499 * s + 1.219077 * std::pow(s, 1.5) - 1.31268 * s * s +
                            0.871081 * std::pow(s, 2.5) - 0.2327 * s * s * s);
  t[4] = static_cast<float>(0.003045 + 0.018167 * s - 0.03305 * s * s);
  t[5] = static_cast<float>(0.01433902 + s * (0.11075504 + s * (-0.0877629 + s * (0.1002088 - 0.0336778 * s))));
  t[6] = static_cast<float>((0.013869 - 0.01249 * s) * std::exp(3.27094 * s) +
                            (0.337894 + 13.77317 * s) / std::pow(1.0 + 11.53544 * s, 1.555039));
  t[7] = static_cast<float>(1.163198 - 0.13576 * std::sqrt(s) + 1.933433 / std::pow(1.0 + 23.12967 * s, 1.686715));
  t[8] = static_cast<float>(0.00044365 - 0.004259 / std::pow(1.0 + 0.41051 * s, 148.4202));
  t[9] = static_cast<float>(1.71133 - 0.0368 * s);
  t[10] = static_cast<float>(-0.0927 - 0.375 * s);
}

const std::array<float, 11>& coefficients(int pattern) { return sets.at(static_cast<std::size_t>(pattern)); }

}  // namespace tof_absorption
