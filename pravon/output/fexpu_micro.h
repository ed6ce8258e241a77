// The microstructure file (.mic) of one phase in one pattern: its heading,
// one record per reflection with the observed, instrumental and sample widths,
// the integral breadths, the apparent size and the maximum strain, and the
// closing averages. Written on unit 29 (openfile code 24) while the reflection
// lists of the phase are written.
#pragma once

#include <string>
#include <vector>

#include "pravon_params.h"

namespace micro_structure_mod {

// The sums of one phase in one pattern (single precision): the apparent
// sizes and maximum strains, their squares, and the reflections that count
// for each average.
struct micro_sums {
  float size = 0.0f, size_sq = 0.0f, strain = 0.0f, strain_sq = 0.0f;
  int n_size = 0, n_strain = 0;
};

}  // namespace micro_structure_mod

// The heading of the open .mic file, by the X unit of the pattern.
void micro_comment(int phase, int pattern);
// One record of reflection r (Icalc and Iobs only printed); no_size and
// no_strain are set to 1 when the reflection does not count for the size or
// strain average.
void micro_structure(int pattern, int reflection, float icalc, float iobs, float& size_sum, float& strain_sum,
                     float& size_sq_sum, float& strain_sq_sum, int& no_size, int& no_strain);
// The bookkeeping of the reflection lists around micro_structure: both counts
// advance unless the reflection leaves an average. A time-of-flight
// reflection writes no record and counts for neither average.
void micro_structure(int phase, int pattern, int reflection, float icalc, float iobs,
                     micro_structure_mod::micro_sums& sums);
// The averages and spreads, and the file closed; with |Jvi| = 5 the size and
// strain surfaces of whichever average had contributions.
void micro_close(int phase, int pattern, const micro_structure_mod::micro_sums& sums);

// The surface of maximum strain (x 10^4) or apparent size (angstrom) along
// every direction, S(theta, phi) for theta = 0..90 and phi = 0..360 degrees
// (theta fastest: S[theta + 91 phi]).
using surface_type = std::vector<float>;
inline constexpr int surface_theta = 91, surface_phi = 361;

// The strain and size surface files <job>_strain_<phase>.str and
// <job>_size_<phase>.siz (with "_<pattern>" after the phase when the run
// names its files per pattern), then their binary map files.
void gen_strainf(int phase, int pattern);
void gen_sizef(int phase, int pattern);
// The binary map file <base_name>.bin of a normalised surface: a 61^3 grid
// over [-1, 1]^3 holding 5 inside the surface and 1 outside.
void crea_filebin(int phase, const surface_type& surface, const std::string& base_name, int name_length);
