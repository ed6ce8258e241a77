// kovrep module symmetry_var: the input flags of the reader and the counts
// and characters of the little group G_k that the later steps share.
//
// Arrays are 0-based in the code: entry [j][g] is representation j+1 at
// element g+1 of G_k (elements numbered in composition-series order, element
// 1 the identity).
#pragma once

#include <array>
#include <string>

namespace symmetry_var {

inline constexpr int max_irreps = 24;    // representations of G_k
inline constexpr int max_elements = 48;  // elements of G_k/T

// Flags set by the reader.
extern bool kvec_given;   // a KVEC line was processed (G_k and its irreps exist)
extern bool kovre_given;  // a KOVRE line was read
extern bool spgr_given;   // an SPGR line was read
extern bool atoms_given;  // at least one site was set up
extern bool gen_given;    // the generators of the space group are known
extern std::string input_file;  // the keyword file of the run, as opened

extern int nirr;  // number of irreducible representations of G_k
extern int ngk;   // number of elements of G_k/T
extern std::array<std::string, max_elements> gk_name;  // "SYMM_K( n)", 10 characters
// Characters: modulus and phase (fraction of a turn) as the construction
// leaves them; real and imaginary part once the listing has corrected them.
extern std::array<std::array<float, max_elements>, max_irreps> char_mod;
extern std::array<std::array<float, max_elements>, max_irreps> char_phase;

// Back to the state of a fresh run.
void reset();

}  // namespace symmetry_var
