// Helpers shared by the sources of read_intens (not part of its interface).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "pravon_params.h"

namespace read_intens::detail {

using pravon_params::IWW;
using pravon_params::TXV;
using pravon_params::VAR;
using pravon_params::Y;

inline constexpr int data_unit = 4;
inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;
inline constexpr int rpa_unit = 2;

pravon_params::pattern_state& pattern(int p);
int max_point();

// One record on the listing.
void listing(std::string_view line);
// One line of the data file (false at its end or on a read error); cut to
// width characters when width > 0.
bool read_line(std::string& line, std::size_t width = 0);
bool starts_with(std::string_view line, std::string_view head);
// The text of columns first..last (1-based, inclusive) of line; blank-padded.
std::string columns(std::string_view line, int first, int last);

// Stops the run with text.
[[noreturn]] void stop(std::string_view text);
// " Error on Intensity file, check your instr parameter!"
[[noreturn]] void intensity_error();
// A message line, then the stop " Program interrupted".
[[noreturn]] void interrupted(std::string_view message);
// " Error reading a profile DATA file:", the line reader's diagnosis, then
// " Program interrupted".
[[noreturn]] void findfmt_failure();
// The "Program can handle" lines on the listing and as a message, then the
// stop " Too many points".
[[noreturn]] void too_many_points(long long npts);
// Stops unless 2 <= npts <= MaxPOINT.
void check_points(long long npts);
// Points of the pattern being read whose sigma, given by the file, was zero
// and whose variance the reader set to a substitute; warned once per pattern.
extern int zero_sigma_points;

// trunc(v) as a count: a value beyond the integers gives a huge count (refused
// as too many points); one that is no finite number (a zero step) gives -1.
long long count_of(float v);
// The nearest whole number, clamped to the integers.
int nint(double v);

// Records of (pairs of) values read with a repeated fixed-column layout.
fortio::io_status read_pairs(std::string_view fmt, std::vector<int>& a, std::vector<float>& b);
fortio::io_status read_pairs(std::string_view fmt, std::vector<float>& a, std::vector<float>& b);
fortio::io_status read_triplets(std::string_view fmt, std::vector<float>& a, std::vector<float>& b,
                                std::vector<float>& c);

// "DATT " Numor bank_number Tsample on the .rpa file when Rpa > 0.
void write_datt(int p);
// TXV(i) = Thmin + (i - 1) Step for i = 1..NPTS.
void constant_grid(int p);
// VAR(i) = Y(i) when Y(i) > 1e-5, else 1, for i = 1..NPTS.
void count_variances(int p);

// The layouts of the fixed-column instrument files, of the multi-bank time of
// flight files and the two free layouts.
void layout_0(int p);
void layout_1(int p);
void layout_2(int p);
void layout_3(int p);
void layout_4(int p);
void layout_minus_4(int p);
void layout_5(int p);
void layout_6(int p);
void layout_7(int p);
void layout_8(int p);
void layout_10(int p);
void layout_11(int p);
void layout_14(int p, bool heading);
void reset_tof_state();
void reset_gsas_state();

}  // namespace read_intens::detail
