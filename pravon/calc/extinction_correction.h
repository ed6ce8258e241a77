// extinction_correction: the Becker-Coppens extinction model of integrated
// intensities and flipping ratios of single crystals (Acta Cryst. A30 (1974)
// 129): the angular coefficients A(theta), B(theta) of the Gaussian and
// Lorentzian mosaic distributions, the extinction factor y of a reflection
// with its derivatives, and the mean path length.
//
// The error pair is set by the intensity corrections that call this module
// (a 120-character message); the module's own routines set nothing.
#pragma once

#include <string>

namespace extinction_correction {

extern int err_extinction;
extern std::string err_extinction_mess;

// The reflection's data for becker_coppens: its extinction scale factor Q
// (prepared by the intensity reader), the geometric divisor S, and A, B of
// the phase's model.
struct ext_reflection {
  float Q = 0, S = 0, A = 0, B = 0;
};

// Angular coefficients of c = cos(2 theta).
float ag_theta(float c);  // 0.58 + 0.48c + 0.24c^2
float al_theta(float c);  // 0.025 + 0.285c
float bg_theta(float c);  // 0.02 - 0.025c
float bl_theta(float c);  // 0.15 - 0.2(0.75 - c)^2 for c > 0, else -0.45c

// y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) with x = (2/3) F^2 Q m u, m =
// 1.5 p1 / S, and u = (1 + m^2 / (2 p2^2))^(-1/2) (kind 1, Gaussian) or
// (1 + m / (1.5 p2))^(-1) (kind 2, Lorentzian); any other kind keeps the u of
// the previous call. dy_dp1, dy_dp2: optional outputs (nullptr when absent).
// p1, p2 and S must be nonzero.
void becker_coppens(float f2, const ext_reflection& r, float p1, float p2, int kind, float& y,
                    float* dy_dp1 = nullptr, float* dy_dp2 = nullptr);

// The mean path length of the model, 2.0; the arguments are not read.
float get_tbar(float a, float b);

}  // namespace extinction_correction
