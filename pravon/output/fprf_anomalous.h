// The anomalous-difference patterns of the end-of-run output: for a pattern
// measured near an absorption edge (Anm = 1 or 2) against the reference
// pattern (Anm = -1), the plot-description file <job>_<n><r>.pgf of the
// plotting program and, for the simulated form, a profile file .prf.
//
// File names carry the pattern numbers with the digits they need
// (patterns 1-9: one digit each). A file that cannot be created stops the
// run through stop_cond with the open-error text.
#pragma once

#include <vector>

// The measured differences: both patterns corrected for Lorentz-polarisation,
// scaled to the reference, resampled on a common grid of 2 sin(theta)/lambda
// of max(npts_n, npts_r) points, and subtracted.
void anomalous_difference_pattern(int n, int r, int npts_n, int npts_r);
// The simulated differences: pattern n recalculated with the structure
// factors of the reference, a noisy non-resonant pattern simulated from it.
void anomalous_difference_simulated_pat(int n, int r, int npts_n);
// The profile of pattern n recalculated with the squared structure factors
// of reference pattern r (reflections matched by their code); out(1..NPTS)
// (element 0 unused) is cleared first.
void transform_pattern(int n, int r, std::vector<float>& out);
// y(x) of npts points (x[0..npts-1], increasing) resampled on x0 + (k - 1)
// step, k = 1..count; values outside the points are 0. y_out receives the
// count values from its start (it may be y; it is resized to at least count).
void linear_interpol(int npts, const std::vector<float>& x, std::vector<float>& y, float x0, float step, int count,
                     std::vector<float>& y_out);
