// The summary analysis of one pattern at the end of a run, written to the
// summary file (unit 8) and, with Rpa >= 1, to the .rpa file (unit 2):
// global indicators, the effective number of independent reflections against
// the refined parameters, per-phase indicators, the standard deviations, the
// parameters correlated with parameters of another kind and a verdict.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fortio_arrays.h"
#include "pravon_params.h"

// The per-phase arrays of the pattern (index = phase, 1..Nph): chi-squared of
// the integrated intensities, Bragg R and RF (%) and sum Iobs. sum_iobs is
// overwritten with the phases' fractions of the integrated intensity.
// summarize = summary_analysis::analyse, then write_summary.
using phase_values = fortio::one_based<float, pravon_params::NPHT>;
void summarize(int pattern, int nph, int n_refined, const phase_values& chi2_int, const phase_values& rbragg,
               const phase_values& rf, phase_values& sum_iobs);

namespace summary_analysis {
// The closing lines of the verdict for the reduced chi-squared, the weighted
// average Bragg R and the warnings counted before them (the grades of the
// analysis); also used by summarize.
struct verdict_type {
  int warnings = 0;
  std::vector<std::string> lines;
};
verdict_type verdict(float chi2, float r_bragg, int warnings, bool po_question, float eclectic_ratio);

// What the analysis of one phase in the pattern finds (index = phase).
struct phase_indicators {
  bool takes_part = false;  // active, contributing and not of Irf 4
  float fraction = 0.0f;    // of the pattern's integrated intensity
  int n_int = 0, n_prof = 0, nref = 0;
  std::array<float, 3> enref{};  // effective reflections for p = 1, 1/2, 1/4
  float sharpest = 1000.0f, sharp_pos = 0.0f, sharp_d = 0.0f;
  float Q = 0.0f, ddd = 0.0f, delta = 0.0f;  // of the sharpest reflection
  std::array<float, 3> dof{}, chi2_int{}, scor{};
};

// What the analysis of one pattern finds, before anything is written.
struct pattern_summary {
  int pattern = 0;
  std::vector<phase_indicators> phase;  // 1..Nph (element 0 unused)
  float rb_avg = 0.0f, rf_avg = 0.0f;
  std::array<float, 4> quarter{};
  float quarter_total = 0.0f;
  float rp = 0.0f, rp_net = 0.0f, exp_rp = 0.0f, exp_crp = 0.0f, ratio = 0.0f, chi2 = 0.0f;
  int independent = 0;
  std::array<float, 3> enref{}, view{};
  float fwhm_av = 0.0f, fwhm_ratio = 0.0f;
  float first_pos = 0.0f, last_pos = 0.0f, first_d = 0.0f, last_d = 0.0f;
  int n_glob = 0, n_prof = 0, n_int = 0;
  float scor_berar = 0.0f, scor_pawley = 0.0f;
  std::array<float, 3> scor_scott{};
  std::vector<int> times;          // occurrences of each refined parameter, 1..n_refined
  int correlated = 0;              // parameters that occur more than once
  std::vector<int> distinct_kind;  // of those, the ones of more than one kind
  verdict_type verdict;
};

// The statistics of the pattern (it reseeds the run's generator for the
// expected Rp); sum_iobs receives the phases' fractions.
pattern_summary analyse(int pattern, int nph, int n_refined, const phase_values& chi2_int, const phase_values& rbragg,
                        const phase_values& rf, phase_values& sum_iobs);
// The records of the analysis on the summary file and, with Rpa >= 1, the .rpa file.
void write_summary(const pattern_summary& summary);
}  // namespace summary_analysis
