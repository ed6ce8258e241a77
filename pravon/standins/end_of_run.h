// TEMPORARY stand-ins for the end-of-run writers of other issues that exput
// calls, with the interfaces those writers will have (whose each is in its
// comment). The issue that builds a writer deletes its declaration here and
// its definition in end_of_run_writers.cpp.
#pragma once

#include <array>
#include <string_view>

// Structure and bond-valence files of a phase with Jdi 3 or 4 (a later issue).
// Stand-in: nothing.
void valenzo(int phase);
// Atom coordinate file of a phase (a later issue). Stand-in: returns 0.
int atomcor(int phase, int atom_offset);
namespace pravon_to_cif {
// Structure and powder-profile CIF files (a later issue). Stand-ins: nothing.
void write_cif_template(std::string_view file_name, int mode, int number_of_phases, int name_length);
void write_cif_powder_profile(std::string_view file_name, int n, int name_length);
}  // namespace pravon_to_cif

