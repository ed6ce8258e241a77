// TEMPORARY stand-in for extinction_correction, until the structure-factor
// modules are built: the published closed forms, with the derivatives of y by
// the chain rule through x and u.
#include "extinction_correction.h"

#include <cmath>

namespace extinction_correction {

int err_extinction = 0;
std::string err_extinction_mess;

namespace {
double kept_u = 1.0;     // u of the last call of kind 1 or 2
double kept_du_dm = 0.0;  // its derivative with respect to m
double kept_du_dp2 = 0.0;
}  // namespace

float ag_theta(float c) { return 0.58f + 0.48f * c + 0.24f * c * c; }
float al_theta(float c) { return 0.025f + 0.285f * c; }
float bg_theta(float c) { return 0.02f - 0.025f * c; }
float bl_theta(float c) { return c > 0.0f ? 0.15f - 0.2f * (0.75f - c) * (0.75f - c) : -0.45f * c; }

void becker_coppens(float f2, const ext_reflection& r, float p1, float p2, int kind, float& y, float* dy_dp1,
                    float* dy_dp2) {
  const double m = 1.5 * p1 / r.S, dm_dp1 = 1.5 / r.S;
  if (kind == 1) {
    const double g = 1.0 + m * m / (2.0 * p2 * p2);
    kept_u = 1.0 / std::sqrt(g);
    kept_du_dm = -0.5 * kept_u / g * m / (p2 * p2);
    kept_du_dp2 = 0.5 * kept_u / g * m * m / (p2 * p2 * p2);
  } else if (kind == 2) {
    const double g = 1.0 + m / (1.5 * p2);
    kept_u = 1.0 / g;
    kept_du_dm = -kept_u * kept_u / (1.5 * p2);
    kept_du_dp2 = kept_u * kept_u * m / (1.5 * p2 * p2);
  }
  const double c = (2.0 / 3.0) * f2 * r.Q;
  const double x = c * m * kept_u;
  const double bx = 1.0 + r.B * x;
  const double q = 1.0 + 2.0 * x + r.A * x * x / bx;
  y = static_cast<float>(1.0 / std::sqrt(q));
  const double dq_dx = 2.0 + r.A * x * (2.0 + r.B * x) / (bx * bx);
  const double dy_dx = -0.5 * y * y * y * dq_dx;
  if (dy_dp1) *dy_dp1 = static_cast<float>(dy_dx * c * (kept_u + m * kept_du_dm) * dm_dp1);
  if (dy_dp2) *dy_dp2 = static_cast<float>(dy_dx * c * m * kept_du_dp2);
}

float get_tbar(float, float) { return 2.0f; }

}  // namespace extinction_correction
