// Internal to write_out_mod: the listing units, the short names of the state
// and the pieces of the set-up that live in its other sources.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "fortio.h"
#include "fwrite_out.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace write_out_mod::detail {

namespace pp = pravon_params;

inline constexpr int out_unit = 7, sum_unit = 8, sym_unit = 3, rpa_unit = 2;

inline pp::refinement_state_type& state() { return pp::refinement_state; }
inline pp::pattern_state& pattern(int p) { return pp::refinement_state.pattern(p); }
inline pp::phase_state& phase(int ph) { return pp::refinement_state.phase(ph); }
inline pp::phase_pattern_state& phase_pattern(int ph, int p) {
  return pp::refinement_state.phase_pattern(ph)(p);
}
using pravon_params::atom_offset;

// One record on .out, on .sum, on both (.out first).
inline void out(std::string_view line) { fortio::write_record(out_unit, line); }
inline void sum(std::string_view line) { fortio::write_record(sum_unit, line); }
inline void both(std::string_view line) {
  out(line);
  sum(line);
}
// Formatted writes on .out / on .out and .sum.
template <class... A>
void wout(std::string_view fmt, const A&... a) {
  fortio::write(out_unit, fmt, a...);
}
template <class... A>
void wboth(std::string_view fmt, const A&... a) {
  fortio::write(out_unit, fmt, a...);
  fortio::write(sum_unit, fmt, a...);
}
// A console line.
inline void console(std::string_view line) { pravon_inout::mess_cons(line); }
// Ends the run with the text.
inline void stop(std::string_view text) { pravon_inout::stop_cond(text, 1); }
// Stops with the message openfile stored, when it failed.
inline void stop_on_file_error() {
  if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
}

// The title without a leading "COMM".
std::string title_text();
// The data-file name of the pattern with its extension when it has one.
std::string data_file_text(int p);
// The control-file value of Nba, sign included.
inline int signed_nba(int p) { return pattern(p).Nba * (pattern(p).Nba_sign < 0 ? -1 : 1); }
// X-ray job: Job 0 or 2.
inline bool xray_job(int job) { return job == 0 || job == 2; }
// BK_pr for the largest NPTS and n_bkg_profiles of the run.
void allocate_background_profiles();

// --- echo of the run and the patterns (fwrite_out_echo.cpp)
void echo_file_header();               // step 3
void echo_conditions(int p);           // step 4.4
void echo_run_kind();                  // step 5
void echo_options_and_files();         // step 6
void echo_output_options();            // step 7
void echo_data_description();          // step 8
void echo_cycles();                    // step 10
void echo_background_points();         // step 11
void echo_scattering_factors();        // step 12
void echo_global_parameters(int p);    // step 14.1
void echo_range(int p);                // step 14.2
void echo_background_profiles(int p);  // step 15

// --- the codeword block of one phase in one pattern (fwrite_out_comments.cpp)
void print_codesprof_of_pattern(int ph, int p);

// --- the phases and the closing listings (fwrite_out_phases.cpp)
void set_up_phase(int ph);             // step 18
void echo_limits_and_search();         // step 20
void echo_parameter_names();           // step 21

}  // namespace write_out_mod::detail
