// pvu_resolution - instrumental resolution without a resolution file: the presets of the
// diffractometers (U, V, W of the fit's start), the widths of the resolution function
// (the fit's Caglioti width, the instrumental Gaussian and Lorentzian widths of the
// current kind IRESO, the Voigt integral breadth) and the curve files of the two
// resolution tools.  Kit-free: boxes go through the engine host, the dialogs are the
// program's (pvu_resolution_tools).
//
// One width formula everywhere, the fit's own: FWHM = sqrt(U tan2 + V tan + W) + Z/cos.
#pragma once

#include <array>
#include <string>

namespace pvu_resolution {

// A preset row: its 64-character label (two leading blanks) and its U, V, W.
struct preset {
  std::string label;
  float u = 0, v = 0, w = 0;
};
// Rows 1-7 (X-ray 1-3, neutron 4-7).
const std::array<preset, 7>& presets();
// Row 8: the user's own U, V, W, Z.
inline constexpr int own_values_row = 8;
std::string own_values_label();
// The label of row 1-8.
std::string row_label(int row);

// The choice made at the last opening of the preset dialog (0 at program start).
extern int last_choice;
// Rows 1-7: the fit's U, V, W (values 4-6) take the row's; Z is left alone.
void apply_preset(int row);
// The five log lines of a choice (when the log is on).
void log_choice(int row);

// theta (radians, extended precision) of a 2theta in degrees.
long double theta_of(float two_theta);
// The Caglioti width at 2theta with the fit's U, V, W, Z (values 4-7).  A negative
// square shows its box and gives -0.1.
void caglioti_formula(float two_theta, float& fwhm);
// The instrumental Gaussian and Lorentzian widths at 2theta for pv.IRESO, from
// pv.my_U .. my_Z (-2, -1, 1) or the width table (4, 8).  A failure (negative square,
// unsolvable TCH equations, no table, a kind without widths) shows its box and gives
// HG = -0.1 (HL unchanged).
void calcul_hg_hl(float two_theta, float& hg, float& hl);
// The integral breadth of a Voigt function of Gaussian and Lorentzian breadths.
void calcul_beta(float beta_g, float beta_l, float& beta);
// The Thompson-Cox-Hastings total width of HG and HL.
float tch_fwhm(float hg, float hl);

// Angle limits of the two tools, kept from one run to the next.
struct limits {
  float min = 0, max = 0;
};
extern limits caglioti_limits, irf_limits;
// Corrects dialog limits: below -179 -> 0, above 179 -> 179, then reversed or less than
// 1 degree apart -> 0 and 179.
void correct_limits(limits& l);

// Writes "caglioti.xy" over the whole degrees from min to max (a "problem" line ends it at
// the first negative width).  False when the file cannot be written.
bool write_caglioti_file(const limits& l);
// Writes "IRF_HG.xy", "IRF_HL.xy" and "IRF_Hpv.xy" the same way.
bool write_irf_files(const limits& l);

}  // namespace pvu_resolution
