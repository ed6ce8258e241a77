// write_out_mod: the set-up that turns the control file just read into a run
// that can be calculated, and the echo of the whole input into the listings;
// variances: the user correction of the variances of a pattern.
//
// write_out runs once per run, after the control file has been read and
// before the first cycle. It loads the element and scattering tables,
// numbers the refinement codes, reads the observed patterns and the
// auxiliary files (numerical profile, corrections, background profiles,
// .bac), builds the initial background, the reflection lists of every phase
// in every pattern and the scattering factors, names the refined parameters,
// checks the normal matrix for holes and finally chooses each pattern's
// calculation mode. Meanwhile it writes the echo of the input into .out
// (unit 7) and .sum (unit 8), and into .sym (unit 3) and .rpa (unit 2) when
// the control file asks for them.
//
// Ways it ends: a normal return; a return with
// string_utilities::findfmt_error_code above 0 and its message lines (the
// code numbering failed: the run shows them and stops); an early return for
// calculation-only jobs (some |Job| >= 2) before the checks and the modes;
// a stop through pravon_inout::stop_cond.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "fortio_arrays.h"
#include "pravon_params.h"

namespace write_out_mod {

// The whole set-up of one run.
void write_out();

// ------------------------------------------------------- auxiliary files
// Each stops the run through stop_cond on the failures named in its file's
// layout. The numerical profile is read once per run (the first call).
void read_numerical_profile();
void read_correction_file(int pattern);
void read_background_profiles(int pattern);
// BK of every point of the pattern from its background model or its .bac
// file, plus the additional background profiles.
void initial_background(int pattern);

// ------------------------------------------------ corrections of the data
// Divides the observed profile of the pattern by the correction function of
// its .cor file (cor_function 1 polynomial, 2 incident spectrum); a point
// where the function is 0 is left as it is, and the variance term V/Y is
// left out where Y <= 0.
void corr_prof(int pattern);

// ------------------------------------------------------ calculation modes
// Classifies every pattern (Opt = 1) into calc_mode_table and lists the
// modes in .out.
void set_calc_mode();
// The 15-character name of a mode code 0..18 (blank for any other).
std::string calc_mode_name(int code);
// The anode index of an X-ray wavelength: 1 Cr, 2 Fe, 3 Cu, 4 Mo, 5 Ag.
int anode_index_of(float lambda1);
// Per pattern: the anode index of the set-up (0 for patterns that are not
// X-ray jobs).
extern fortio::one_based<int, pravon_params::NPATT> anode_index;

// --------------------------------------------------------------- listings
// The symmetry section of a phase (and, for a phase given by its symbol,
// its Laue class number and centric flag); an unrecognised symbol stops the
// run.
void write_symm_info(int phase, int unit);
// The explanatory blocks of the phase echo (all to .out).
void print_codesprof(int phase);
void comsize(int size_model);
void comstra(int strain_model);
void comshif(int shift_model);
void comments4(int phase);
void comments5(int phase);

// The operator texts of the listing, entry it = 1..48 of the cubic table or
// 1..24 of the hexagonal one: the symmetry symbol (14 characters) and the
// rotation part (10 cubic, 14 hexagonal).
std::string_view symmetry_symbol(int it, bool hexagonal);
std::string_view rotation_part(int it, bool hexagonal);
// The magnetic-matrix and displacement-matrix texts (19 characters), entry
// 1..72: the 48 cubic rotations, then the 24 hexagonal ones.
std::string_view magnetic_matrix_text(int entry);
std::string displacement_matrix_text(int entry);
// The 51-character text of a lattice index 1..8.
std::string lattice_text(int lattice_index);

}  // namespace write_out_mod

namespace variances {
// Corrects the variances of the first npts points of the pattern from the
// table of the pattern's .wgt file (else corr_var.wgt): Var = Var(statistics)
// - fact x corr, corr interpolated between the squares of the table values.
// A point where that is not positive keeps its statistical variance. Writes
// its report to .out and the check files test_var.xy and test_var2.xy.
void corr_variances(int pattern, int npts);
}  // namespace variances
