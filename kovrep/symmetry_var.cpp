/*
 * Keeps one run's input flags, counts and character tables at namespace scope, where values
 * persist until reset() clears them.
 */
#include "symmetry_var.h"

namespace symmetry_var {

bool kvec_given = false;
bool kovre_given = false;
bool spgr_given = false;
bool atoms_given = false;
bool gen_given = false;
std::string input_file;
int nirr = 0;
int ngk = 0;
std::array<std::string, max_elements> gk_name;
std::array<std::array<float, max_elements>, max_irreps> char_mod{};
std::array<std::array<float, max_elements>, max_irreps> char_phase{};

void reset() {
  kvec_given = kovre_given = spgr_given = atoms_given = gen_given = false;
  input_file.clear();
  nirr = ngk = 0;
  // Before the first reset() these names are empty strings, not ten blanks.
  gk_name.fill(std::string(10, ' '));
  // Clears the full capacity, not just nirr by ngk, so no earlier entries remain.
  for (auto& row : char_mod) row.fill(0.0f);
  for (auto& row : char_phase) row.fill(0.0f);
}

}  // namespace symmetry_var
