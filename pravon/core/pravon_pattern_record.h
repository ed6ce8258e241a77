// pravon_params: the record of one pattern (pattern_state) and what it holds:
// the additional scattering-factor entries and the agreement statistics
// (part of pravon_params.h, which includes it).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fortio_arrays.h"
#include "pravon_dimensions.h"

namespace pravon_params {

// One additional scattering-factor entry of a pattern (control file, Nsc):
// a name, two reals (Dfp, Dfpp), a kind, and either nine coefficients
// (Nsc > 0: a1 b1 a2 b2 a3 b3 a4 b4 c in species_coef 1..9) or a table of
// sc_npoints (abscissa, value) points (Nsc < 0: sc_abscissa, species_coef).
struct species_entry {
  std::string species_name;  // 4 characters
  float Dfp = 0.0f, Dfpp = 0.0f;
  int kind = 0;              // type of the entry: 0, 1, 2 (from the X-ray table), ...
  fortio::one_based<float, N_FORM> species_coef{};  // 1..60
  fortio::one_based<float, N_FORM> sc_abscissa{};   // 1..60
  int sc_npoints = 0;
};

// The agreement statistics of one family of points of a pattern: all points
// outside the excluded regions, or those of them that some reflection reaches.
// Sums (chisq1) with D = Y - (YC + BK), the weight 1/VAR and Ynet = Y - BK:
struct agreement_family {
  float sum_abs_diff = 0.0f;         // sum |D|
  float sum_yobs = 0.0f;             // sum Y
  float sum_ycalc = 0.0f;            // sum (YC + BK)
  float sum_w_yobs2 = 0.0f;          // sum Y^2 / VAR
  float sum_w_diff2 = 0.0f;          // S = sum D^2 / VAR (the residual)
  float sum_ynet = 0.0f;             // sum Ynet
  float sum_w_ynet2 = 0.0f;          // sum Ynet^2 / VAR
  float deviance = 0.0f;             // 2 sum [Y ln|Y/(YC + BK)| - D]
  float deviance_correction = 0.0f;  // sum 1/(YC + BK) / 6
  float dw = 0.0f;                   // Durbin-Watson statistic
  // Percent R factors and chi-squared, conventional and with Ynet.
  float rp = 0.0f, rwp = 0.0f, rexp = 0.0f, chi2 = 0.0f;
  float rp_net = 0.0f, rwp_net = 0.0f, rexp_net = 0.0f, chi2_net = 0.0f;
  float dev_star = 0.0f;    // reduced deviance
  float dw_exp = 0.0f;      // expected Durbin-Watson value
  float gof_nsigma = 0.0f;  // (chi2 - 1) in standard deviations
  // Statistics that are undefined for these points and stand at 0, as bits
  // of statistic_bit: for a zero sum in a denominator and for N - P <= 0.
  int zero_sum = 0, no_freedom = 0;
};
enum statistic_bit {
  st_rp = 1 << 0, st_rwp = 1 << 1, st_rp_net = 1 << 2, st_rwp_net = 1 << 3, st_dw = 1 << 4,
  st_rexp = 1 << 5, st_chi2 = 1 << 6, st_rexp_net = 1 << 7, st_chi2_net = 1 << 8,
  st_dev_star = 1 << 9, st_dw_exp = 1 << 10, st_gof = 1 << 11
};
struct pattern_statistics_type {
  agreement_family all, bragg;
  float scor = 0.0f;  // factor of the standard deviations for correlated residuals
};

// ------------------------------------------------------------- one pattern
struct pattern_state {
  // Pattern line(s) of the control file.
  int Job = 0, Npr = 0, Nba = 0, Nba_sign = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0;
  int Res = 0, Ste = 0, Uni = 0, Cor = 0, Anm = 0;
  // Output switches.
  int Ipr = 0, Ppl = 0, Ioc = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 0, Ins = 0, Hkl = 0, Fou = 0;
  int Ana = 0;
  int Iabscor = 0;  // absorption-correction kind
  int MORE = 0;     // 1 microabsorption line, 2 background profiles, 3 both
  // Wavelength line.
  float lambda1 = 0.0f, Lambda2 = 0.0f;
  fortio::one_based<float, 2> Ratio{};  // 1..2: weights of lambda1 and Lambda2
  int Ratio_neg = 0;             // 1 when the ratio was written negative
  float Bkpos = 0.0f, Wdt = 0.0f, Cthm = 0.0f, muR = 0.0f, AsyLim = 0.0f, Rpolarz = 0.0f;
  // Range line and what the pattern readers fill.
  float Thmin = 0.0f, Step = 0.0f, Thmax = 0.0f, PSD = 0.0f, Sent0 = 0.0f;
  int NPTS = 0;
  int const_step = 0;       // 1: X(i) = Thmin + (i - 1) Step; 0: explicit X in TXV
  float var_ratio = 0.0f;   // mean variance-to-count ratio
  int Numor = 0;            // run number
  float Tsample = 0.0f;     // sample temperature
  float chi2 = 0.0f;        // the pattern's chi-squared (agreement factors)
  // X window of the pattern readers, from the resolution file's TOFRG (each in
  // force only above 1).
  float tof_range_low = 0.0f, tof_range_high = 0.0f;
  // Background: positions of the Nba points (1..200, one more slot for the
  // closing point of the set-up); their heights and codes are pattern_params
  // 13 .. 12 + Nba.
  fortio::one_based<float, IBACP + 1> bkg_point_x{};
  int bkg_refined = 0;        // 1 when a point's height has a code above 0.5
  int n_bkg_profiles = 0;     // additional background profiles (0..10)
  float fourier_window = 0.0f;  // Fourier-filtering window (Nba written -2)
  // Excluded regions 1..Nex (low and high limit).
  fortio::one_based<float, IEXCL> LowT{}, HighT{};
  // Additional scattering-factor entries 1..|Nsc|, and the (x, value) points
  // that lines with a zero third value add before an entry's coefficient line
  // (Nsc > 0; the list starts again for every entry).
  fortio::one_based<species_entry, N_SPE> species{};
  int n_sc_points = 0;
  fortio::one_based<std::array<float, 2>, MAX_SC_POINTS> sc_points{};  // 1..59: x, value
  // The 222 global parameters (positions 1..NGL).
  fortio::one_based<coded_value, NGL> pattern_params{};
  // Scattering species of the pattern: entries 1..|Nsc| are the control
  // file's, the look-up appends the others (n_species in all, at most N_SPE).
  int n_species = 0;
  // Time of flight and energy: bank angle 2theta in degrees, and the totals
  // of the instrument line's constants with the resolution file's (D1, D2,
  // D1t, D2t of the calculation).
  float bank_angle = 0.0f;
  float total_Dtt1 = 0.0f, total_Dtt2 = 0.0f, total_Dtt1t = 0.0f, total_Dtt2t = 0.0f;
  // Instrumental values of the resolution file (time of flight).
  float Dtt1_i = 0.0f, Dtt2_i = 0.0f, Zero_i = 0.0f, TwoThetaBank = 0.0f;
  float Dtt1t_i = 0.0f, Dtt2t_i = 0.0f, xcross_i = 0.0f, wcross_i = 0.0f;
  float Sig2_i = 0.0f, Sig1_i = 0.0f, Sig0_i = 0.0f;
  float Gamma2_i = 0.0f, Gamma1_i = 0.0f, Gamma0_i = 0.0f;
  float Alpha0_i = 0.0f, Beta0_i = 0.0f, Alpha1_i = 0.0f, Beta1_i = 0.0f;  // Beta1_i: Kappa_i (Npr 13)
  float Alpha0t_i = 0.0f, Beta0t_i = 0.0f, Alpha1t_i = 0.0f, Beta1t_i = 0.0f;
  // Output range at the end of the control file (Rpa = 2 or |Ls2| = 4).
  float v2Th1_TOF1 = 0.0f, v2Th2_TOF2 = 0.0f;
  // Cleared by the control-file reader after the defaults: the per-pattern
  // factor (1.0 for every pattern when Dum = 3) and the background-file flag
  // that the set-up fills.
  float pattern_factor = 0.0f;
  // Intensity-correction table of the pattern's .cor file (Cor != 0): the
  // mode and second integer of a Cor = 2 file, and n_cor rows (1..150) of an
  // abscissa cor_x and a factor or coefficient cor_c.
  int cor_mode = 0, cor_function = 0, n_cor = 0;
  fortio::one_based<float, NPRC> cor_x{}, cor_c{};
  // The half-width parameters in force while the reflections of a phase are
  // made, copied by the run set-up from that phase: U, V, W per wavelength
  // (1..2) and X, Y.
  std::array<float, 3> work_U{}, work_V{}, work_W{};
  float work_X = 0.0f, work_Y = 0.0f;
  int bac_file_flag = 0;
  // Set by the least-squares cycle: the background is recomputed at the start
  // of each cycle (refined points, or an analytic model).
  int bkg_computed_in_cycle = 0;
  // The agreement factors of the pattern (chisq1, calc_rfac).
  pattern_statistics_type pattern_statistics;
  // Margin of the excluded regions in the Bragg intensities, in units of a
  // reflection's half-range (0: the regions as given).
  float excl_margin = 0.0f;
  // Kept by the defaults of a run (set by the control-file reader before them).
  int Pat_Use = 0;
  float W_PAT = 0.0f;
  // The pattern calculation of one cycle. Set by the least-squares cycle:
  // every point is summed (a refined background point, Nba 0, or Nba written
  // -1, -3, -4), and the scaled background file (Nba written +1) is refined.
  int eval_all_points = 0, scaled_bkg_file = 0;
  // Counted by the pattern driver: points outside the excluded regions and
  // points that some reflection reaches; the reflection range of the point
  // being summed.
  int points_in_range = 0, points_with_peaks = 0;
  int point_first_refl = 0, point_last_refl = 0;
  // Kept by the summation between points: the interval of the point-by-point
  // background and the last point summed.
  int bkg_interval = 1, bkg_last_point = 0;
};

}  // namespace pravon_params
