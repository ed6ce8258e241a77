// The summary analysis of one pattern at the end of a run, written to the
// summary file (unit 8) and, with Rpa >= 1, to the .rpa file (unit 2):
// global indicators, the effective number of independent reflections against
// the refined parameters, per-phase indicators, the standard deviations, the
// parameters correlated with parameters of another kind and a verdict.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pravon_params.h"

// The per-phase arrays of the pattern (index = phase, 1..Nph): chi-squared of
// the integrated intensities, Bragg R and RF (%) and sum Iobs. sum_iobs is
// overwritten with the phases' fractions of the integrated intensity.
using phase_values = std::array<float, pravon_params::NPHT + 1>;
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
}  // namespace summary_analysis
