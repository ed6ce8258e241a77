// TEMPORARY stand-ins for the end-of-run writers of other issues that exput
// calls, with the interfaces those writers will have (whose each is in its
// comment). The issue that builds a writer deletes its declaration here and
// its definition in end_of_run_writers.cpp.
#pragma once

#include <array>
#include <string_view>

// Reflection lists, Bragg R-factors, microstructure files and R-factor blocks
// of every phase of pattern k (R14); fills fexpu::rbragg, rf, chi2_int and
// sum_iobs. Stand-in: does nothing.
void reflection_lists(int k);
// Summary analysis of pattern k (R14). Stand-in: does nothing.
void summarize(int k, int nph, int n_refined, std::array<float, 17>& chi2_int, std::array<float, 17>& rbragg,
               std::array<float, 17>& rf, std::array<float, 17>& sum_iobs);
// Drawing file (.sch) of a phase with Jvi 1 or 2 (R14). Stand-in: nothing.
void viewdis(int phase);
// Structure and bond-valence files of a phase with Jdi 3 or 4 (R14).
// Stand-in: nothing.
void valenzo(int phase);
// SHELX instruction file and Fourier template of pattern k (R14). Stand-ins:
// nothing.
void shelxf(int k);
void fourier_template(int k);
// Atom coordinate file of a phase (R14). Stand-in: returns 0.
int atomcor(int phase, int atom_offset);
// Anomalous-difference patterns (R14). Stand-ins: nothing.
void anomalous_difference_pattern(int n, int r, int npts_n, int npts_r);
void anomalous_difference_simulated_pat(int n, int r, int npts_n);
namespace pravon_to_cif {
// Structure and powder-profile CIF files (R16). Stand-ins: nothing.
void write_cif_template(std::string_view file_name, int mode, int number_of_phases, int name_length);
void write_cif_powder_profile(std::string_view file_name, int n, int name_length);
}  // namespace pravon_to_cif

