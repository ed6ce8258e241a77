// The per-phase reflection lists and Bragg R factors of the end-of-run output
// (exput, step "per phase" of every pattern), and the microstructure files
// written beside them.
//
// reflection_lists(k) walks once through the reflections of each phase of
// pattern k: it shares out the observed profile among the reflections
// (Rietveld partition), accumulates the Bragg R, RF and the chi-squared of
// integrated intensities, and writes each reflection into the lists the
// control file asks for: the listing (unit 7), the .hkl file (unit 10, in the
// layout of Hkl), the .fou file (unit 9, by Fou), the per-phase .hkl file of a
// profile-matching phase (unit 16), the .sav file (unit 11, Rpa = 2) and the
// microstructure file (unit 29). The observed F^2 of each reflection of those
// phases, FF Iobs/Icalc (0 when the lists leave it out), goes into FOBS for
// the later writers (the powder CIF). After the last phase it writes the block of
// Bragg R factors and weight fractions to the listing, the summary (unit 8)
// and the .rpa file (unit 2).
//
// The caller (exput) has opened the .fou, .hkl and .sav files of the pattern,
// added the background into YC and filled end_of_run::wfrac / wfrac_sig; the
// per-phase files are opened here. The phase under way is prfx.phase.
#pragma once

#include <array>

#include "fortio_arrays.h"
#include "pravon_params.h"

namespace end_of_run {

// The statistics of each phase in each pattern [phase][pattern], cleared by
// clear_statistics at the start of exput and read by the summary analysis:
// Bragg R (%), RF (%), sum ((Iobs - Icalc)/sigma)^2 and sum Iobs.
using phase_pattern_table = fortio::one_based<fortio::one_based<float, pravon_params::NPATT>, pravon_params::NPHT>;
extern phase_pattern_table rbragg, rf, chi2_int, sum_iobs;
// Weight fraction of each phase (%) and its standard deviation, of the
// pattern under way (exput's step of the weight fractions).
extern fortio::one_based<float, pravon_params::NPHT> wfrac, wfrac_sig;
void clear_statistics();

// One reflection as the lists print it.
struct listed_reflection {
  int r = 0;          // row in the pattern's list
  int code = 1;       // wavelength code
  int h = 0, k = 0, l = 0, ivk = 0, mult = 0;
  float H1 = 0.0f, H2 = 0.0f, H3 = 0.0f;  // indices plus the propagation vector
  float pos = 0.0f, hw = 0.0f, d = 0.0f;
  float icalc = 0.0f, iobs = 0.0f, sigma = 0.0f, imag = 0.0f;
  float fcalc = 0.0f, fobs = 0.0f, sigma_f = 0.0f;
  float f2 = 0.0f, sigma_f2 = 0.0f;  // observed F^2 and its sigma
};

// The reflection lists, R factors and R-factor blocks of pattern k.
void reflection_lists(int pattern);

// The observed share of reflection r of phase ph in pattern k (the
// Rietveld partition): fills pos .. sigma_f of out from the observed
// profile. Returns false when the reflection lies beyond Thmax or its
// window touches an excluded region (then it is in no list and no sum).
bool partition(int pattern, int phase, int r, listed_reflection& out);

}  // namespace end_of_run
