// pseudo_voigt_mod: the closed formulas of the pseudo-Voigt peak shape shared
// by the profile calculation.
//
// - The Thompson-Cox-Hastings approximation of a Voigt function by a
//   pseudo-Voigt (J. Appl. Cryst. 20 (1987) 79): total FWHM H and mixing eta
//   from the Gaussian and Lorentzian FWHM HG and HL, with derivatives.
// - The pseudo-Voigt of unit area and FWHM 1 as a function of t = (x/H)^2,
//   and its derivatives; a variant with peak value 1.
// - The de Keijser integral-breadth split of a pseudo-Voigt (H, eta) into the
//   widths of the matching Voigt function (J. Appl. Cryst. 15 (1982) 308).
//
// Everything is single precision with the constants as stored. Optional
// arguments are pointers: nullptr when absent, not written.
#pragma once

namespace pseudo_voigt_mod {

// H and eta from HG and HL (both >= 0). HG = HL = 0 gives H = 0 and the
// lower bound of eta.
void tch(float hg, float hl, float& h, float& eta);

// Mode 0: H and q = HL/H from HG and HL (the sum taken in absolute value),
// eta when given. Mode 1: dH/dHG and dH/dHL from HG, HL and H, only when both
// are given. Mode 2: deta/dq from q when given. Other modes do nothing.
void g_tch(int mode, float& hg, float& hl, float& h, float& q, float* eta = nullptr,
           float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);

// The derivatives of H and eta with respect to HG and HL, at the H given.
void dtch(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
          float& deta_dhl);

// Pseudo-Voigt value, -d/dt and d/deta of it; the peak-1 variant and its
// d/deta.
float pv_w1(float eta, float t);
float dpv_x(float eta, float t);
float dpv_e(float t);
float pv_nn(float eta, float t);
float dpv_enn(float t);

// HG and HL of the Voigt function whose pseudo-Voigt is (H, eta).
void keijser(float h, float eta, float& hg, float& hl);

}  // namespace pseudo_voigt_mod
