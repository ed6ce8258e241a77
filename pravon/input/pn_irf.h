// instrumental_resolution: the instrumental resolution file (.irf) of a
// pattern, its echo in the listing and the instrumental widths of
// constant-wavelength reflections.
//
// The file: a title line, then one section per pattern that names it, in
// the pattern's layout: a table (Res 4 or 8), time of flight (Uni 1) or
// constant wavelength. Consecutive patterns that name the same file read
// consecutive sections of it: the file stays open (unit 13) from one to the
// next. Keywords are matched at the start of the left-adjusted line, upper
// case, over their own length; their values are read free-format.
//
// Failures of read_irf (pattern number above 50, file missing, a parameter
// line, table count or row that cannot be read, more than 60 rows, the title
// cut off) set pravon_inout::inout_error_state, which the caller tests.
// Module data lives for the program; clear_irf_values resets it, and the
// control-file reader calls it at the start of every run, so that a file
// that leaves a keyword out never inherits another job's value.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include "fortio_arrays.h"

namespace instrumental_resolution {

inline constexpr int max_patterns = 50;
inline constexpr int max_rows = 60;

// Instrumental width parameters, [wavelength 1..2][pattern 1..50].
using per_wave = std::array<fortio::one_based<float, max_patterns>, 3>;
extern per_wave u_inst, v_inst, w_inst, x_inst, y_inst, z_inst;
extern std::string irf_title;  // 132 characters: the title of the file last opened
// Table rows [row 1..60][pattern 1..50]; irf_rows per pattern. Written by
// read_irf only (clear_irf_values clears them only after it has run).
using per_row = fortio::one_based<fortio::one_based<float, max_patterns>, max_rows>;
extern fortio::one_based<int, max_patterns> irf_rows;
extern per_row irf_2theta, irf_hg, irf_hl, irf_sl, irf_dl;
// What the file gave, per pattern (0 or 1).
extern fortio::one_based<int, max_patterns> wave_given, rkk_given, range_given, cthm_given, asym_given;
extern int irf_kept_open;  // 1: the file stays open for the next pattern

// Reads the section of pattern ipat (Res != 0) from its resolution file.
void read_irf(int ipat);
// Writes the resolution data of pattern ipat to the listing (unit 7).
void write_irf_info(int ipat);
// Sets GGI, CCI and, where the kind gives them, SL_I and DL_I of reflection
// iref of pattern ipat at 2theta tt (degrees) for wavelength ilambda (1, 2).
// A table kind without rows stops the run.
void apply_irf_cw(int ipat, int ilambda, int iref, float tt, float tan2, float tanth, float costh);
// Number of items of text separated by the first character of sep (blank
// when sep is empty).
int num_items(std::string_view text, std::string_view sep = "");
// Clears every value, table and flag of the module and closes a file kept
// open.
void clear_irf_values();

}  // namespace instrumental_resolution
