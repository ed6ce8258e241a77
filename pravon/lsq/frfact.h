// frfact: the agreement factors of the refinement program's powder patterns
// and the Bragg R factors of their phases.
//
// - chisq1 accumulates the residual sums of one pattern in a cycle, in two
//   families of points: every point outside the excluded regions, and those
//   of them that some reflection reaches (pattern_statistics.all, .bragg);
//   in the last cycle and the final calculation also the factor of the
//   standard deviations for serially correlated residuals (scor).
// - calc_rfac completes the statistics that need the number of refined
//   parameters; write_r_factors prints them to the listing (unit 7), the
//   summary (unit 8), the console and the refined-parameter file (unit 2).
// - bragg shares out the observed counts among the reflections of every
//   active pattern, gives each phase its Bragg R and RF factors, and rescales
//   the stored intensity of each reflection of a phase without a structure
//   model (the intensity extraction of profile matching).
//
// A statistic that is undefined for the pattern (a zero sum in a
// denominator, or N - P <= 0) stands at 0, and its family records its name
// (agreement_family::zero_sum, no_freedom); write_r_factors prints one line
// saying so.
#pragma once

#include <array>
#include <string>

#include "fortio_arrays.h"
#include "pravon_params.h"

// The sums and R factors of pattern p; scor when cycle = NCY or code = 123.
void chisq1(int pattern, int cycle, int code);
// Expected R, chi2, reduced deviance, expected Durbin-Watson value and the
// distance of chi2 from 1 in standard deviations, for both families.
void calc_rfac(int pattern);
// The agreement-factor lines of pattern p: to the listing when to_listing,
// to the summary (and, with Rpa > 0, the refined-parameter file) when
// to_summary. method_labels holds the 4-character label of each pattern
// ("L.S.", "M.L."), label_length characters each.
void write_r_factors(int pattern, int to_listing, int to_summary, int cycle,
                     const fortio::one_based<std::string, pravon_params::NPATT>& method_labels, int label_length);

// The Bragg and RF factors of every phase in every active pattern, to the
// console and, when to_listing is nonzero, to the listing.
void bragg(int to_listing);
