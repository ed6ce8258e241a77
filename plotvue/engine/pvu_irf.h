// pvu_irf - the instrumental resolution file (".irf") as the plotting program reads it:
// the constant-wavelength keywords and the six U..Z parameters, the width table of
// IRESO 4 and 8 (2theta, Gaussian and Lorentzian FWHM, at most 100 rows), the
// time-of-flight keywords with the bank sections of format-14 data, and the information
// window of what was read.  Kit-free: boxes and the window go through the engine host;
// the choice of the file and of its kind (the two dialogs) is the program's
// (pvu_resolution_tools).
//
// What a reading sets: pv.IRESO-dependent my_U..my_Z, alpha1/alpha2/ratio_I, the keyword
// flags and the texts below, asym_param, the TOF values sig*/gamma*/alfa*/beta* of pv,
// the width table X/HG/HL_IRESO_4 with npts_IRF, in the constant-wavelength fit's vector
// (cw_peak_fit::vs) the asymmetry (values 2, 3), U, V, W (4-6), for IRESO -1 the mixing
// Eta0 and X (8, 9), the peaks' FWHM shifts (zero) and the codes 1-9 (fixed), and in the
// time-of-flight fit (tof_diffraction) dtt and Sig-2, Sig-1, Sig-0 (values 3-5).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pvu_irf {

// Rows of the width table.
inline constexpr int max_table_rows = 100;

// The rest of each keyword's line in the last file read (the flags are pv's *_logical).
extern std::string JOBT_string, THRG_string, CTHM_string, RKK_string, GEOM_string, PROF_string,
    TOFRG_string, TWOTH_string;
// S_L and D_L after ASYM.
extern std::array<float, 2> asym_param;
// Whether a reading shows the information window ("yes" / "no" of read_irf_file).
extern bool info_window_on;
// SIGMA lines met in the last time-of-flight reading.
extern int sigma_lines;

// Reads pv.scroll_name.irf by pv.IRESO and the data kind (pv.data_tof / data_2theta).
// answer "yes" switches the information window on, "no" off, anything else keeps it.
// A failure shows its box and clears pv.Lecture_ok; success does not set it.
void read_irf_file(std::string_view answer);
// The numbers after WAVE: one (alpha2 = alpha1, ratio 1), two (ratio 0.5 unless equal
// within pv.eps), or three (alpha1, alpha2, ratio_I).  Sets pv.WAVE_logical on success.
void read_wave(std::string_view text);
// The lines of the information window, in order (each trimmed; a blank line is " ").
std::vector<std::string> irf_info_lines();
// Replaces pv.IRF_IRESO_window by a new window showing irf_info_lines().
void write_irf_info();

// The instrumental widths of the width table at 2theta: the clamped cubic spline through
// its rows (math::interpolation_cubic_spline, the end cubics outside the table), as the
// fit's result window interpolates it; one row gives its widths everywhere.  False when
// the table has no row.
bool table_widths(float two_theta, float& hg, float& hl);

}  // namespace pvu_irf
