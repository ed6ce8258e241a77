// extinction_correction: Becker-Coppens extinction.
#include "extinction_correction.h"

#include <cmath>

namespace extinction_correction {

int err_extinction = 0;
std::string err_extinction_mess;

namespace {

constexpr float ag[3] = {0.58f, 0.48f, 0.24f};
constexpr float al[2] = {0.025f, 0.285f};
constexpr float bg[2] = {0.02f, 0.025f};
constexpr float bl[4] = {0.75f, 0.2f, 0.15f, 0.45f};
constexpr float size_factor = 1.5f;
constexpr float scale_factor = 2.0f / 3.0f;
constexpr float tbar = 2.0f;

// The reduction factor and K of the last call (kept for any other kind).
float last_u = 1.0f, last_k = 0.0f;

}  // namespace

float ag_theta(float c) { return ag[0] + ag[1] * c + ag[2] * c * c; }
float al_theta(float c) { return al[0] + al[1] * c; }
float bg_theta(float c) { return bg[0] - bg[1] * c; }
float bl_theta(float c) {
  if (c > 0.0f) {
    // Largest at c = 0.75, where the result is 0.15; c = 0.5 gives 0.15 - 0.2 * 0.0625 = 0.1375.
    const float d = bl[0] - c;
    return bl[2] - bl[1] * d * d;
  }
  return -bl[3] * c;
}

void becker_coppens(float f2, const ext_reflection& r, float p1, float p2, int kind, float& y, float* dy_dp1,
                    float* dy_dp2) {
  const float m = size_factor * p1 / r.S;
  if (kind == 1) {
    // last_k is chosen so that d(m u)/dm = u (1 - m u last_k) for both kinds, which lets the
    // derivatives below share one formula.
    last_u = 1.0f / std::sqrt(1.0f + m * m / (2.0f * p2 * p2));
    last_k = m * last_u / (2.0f * p2 * p2);
  } else if (kind == 2) {
    // With m = 3 and p2 = 2, u = 1 / (1 + 3/3) = 0.5 and last_k = 1/3, so the factor 1 - m u
    // last_k is 0.5.
    last_u = 1.0f / (1.0f + m / (1.5f * p2));
    last_k = 1.0f / (1.5f * p2);
  }
  // Before any call of kind 1 or 2 these are 1 and 0, so another kind then gives x = (2/3) F^2 Q m
  // and a zero dy_dp2.
  const float u = last_u;
  const float x = scale_factor * f2 * r.Q * m * u;
  const float bx = 1.0f + r.B * x;
  y = 1.0f / std::sqrt(1.0f + 2.0f * x + r.A * x * x / bx);
  if (!dy_dp1 && !dy_dp2) return;
  // Chain rule on y = D^(-1/2): dy/dx = -y^3/2 dD/dx.
  const float dydx = -0.5f * y * y * y * (2.0f + r.A * x * (2.0f + r.B * x) / (bx * bx));
  if (dy_dp1) *dy_dp1 = dydx * (x / p1) * (1.0f - m * u * last_k);
  // p2 enters x only through u, hence no separate x / p2 term.
  if (dy_dp2) *dy_dp2 = dydx * x * m * u * last_k / p2;
}

float get_tbar(float, float) { return tbar; }

}  // namespace extinction_correction
