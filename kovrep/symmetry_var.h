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

// N texts of `length` blanks: the start of a table of fixed-length texts.
template <std::size_t N>
std::array<std::string, N> blank_texts(std::size_t length) {
  std::array<std::string, N> texts;
  texts.fill(std::string(length, ' '));
  return texts;
}

// The module's data of one run; a fresh object is the state of a fresh run.
struct module_data {
  // Flags set by the reader.
  bool kvec_given = false;   // a KVEC line was processed (G_k and its irreps exist)
  bool kovre_given = false;  // a KOVRE line was read
  bool spgr_given = false;   // an SPGR line was read
  bool atoms_given = false;  // at least one site was set up
  bool gen_given = false;    // the generators of the space group are known
  std::string input_file;    // the keyword file of the run, as opened

  int nirr = 0;  // number of irreducible representations of G_k
  int ngk = 0;   // number of elements of G_k/T
  std::array<std::string, max_elements> gk_name =
      blank_texts<max_elements>(10);  // "SYMM_K( n)", 10 characters
  // Characters: modulus and phase (fraction of a turn) as the construction
  // leaves them; real and imaginary part once the listing has corrected them.
  std::array<std::array<float, max_elements>, max_irreps> char_mod{};
  std::array<std::array<float, max_elements>, max_irreps> char_phase{};
};

}  // namespace symmetry_var
