// tof_absorption: time-of-flight absorption coefficients per pattern.
#include "tof_absorption.h"

#include <cmath>

namespace tof_absorption {

fortio::one_based<coefficients, pravon_params::NPATT> pattern_coefficients{};

coefficients coefficients_at(float s) {
  // Both published forms are written in sin^2(theta): with sin(theta) itself
  // the Lobanov-Alte da Veiga transmission of a cylinder is off by up to a
  // factor 4 at low angles.
  const float x = s * s;
  coefficients c;
  auto& t = c.t;
  t[1] = 1.697653f;
  t[2] = (25.99978f - 0.01911f * std::pow(x, 0.25f)) * std::exp(-0.024514f * x) + 0.109561f * std::sqrt(x) - 26.0456f;
  t[3] = -0.02489f - 0.39499f * x + 1.219077f * std::pow(x, 1.5f) - 1.31268f * x * x + 0.871081f * std::pow(x, 2.5f) -
         0.2327f * x * x * x;
  t[4] = 0.003045f + 0.018167f * x - 0.03305f * x * x;
  t[5] = 0.01433902f + 0.11075504f * x - 0.0877629f * x * x + 0.1002088f * x * x * x - 0.0336778f * x * x * x * x;
  t[6] = (0.013869f - 0.01249f * x) * std::exp(3.27094f * x) +
         (0.337894f + 13.77317f * x) / std::pow(1.0f + 11.53544f * x, 1.555039f);
  t[7] = 1.163198f - 0.13576f * std::sqrt(x) + 1.933433f / std::pow(1.0f + 23.12967f * x, 1.686715f);
  t[8] = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * x, 148.4202f);
  t[9] = 1.71133f - 0.0368f * x;
  t[10] = -0.0927f - 0.375f * x;
  return c;
}

void set_coeff(int pattern, float s) {
  if (pattern < 1 || pattern > pravon_params::NPATT) return;
  pattern_coefficients(pattern) = coefficients_at(s);
}

}  // namespace tof_absorption
