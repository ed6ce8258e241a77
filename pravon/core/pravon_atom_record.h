// pravon_params: the record of one atom (atom_state) and the run-wide
// form-factor models its records name (part of pravon_params.h, which
// includes it).
#pragma once

#include <array>
#include <string>

#include "fortio_arrays.h"
#include "pravon_dimensions.h"
#include "pravon_phase_record.h"

namespace pravon_params {

// ---------------------------------------------------------------- one atom
struct atom_state {
  std::string label;  // 10 characters (4 in the control file); blank = none
  std::string Typ;    // 4 characters: chemical type or form-factor model keyword
  fortio::one_based<coded_value, ATOM_COLUMNS> atom_param{};  // columns 1..64
  int In = 0, Fin = 0;
  int N_t = 0;   // atom type (N_type of the magnetic layouts)
  int Spc = 0;   // species, or the entry of the atom's SASH / form-factor model
  int Nki = 0;   // modulation waves (type-15 phases)
  // The two integers of the atom line and of each wave line: Mag and Vek of
  // magnetic layouts, KIND and DEG of rigid-body atoms (element 0), Dep and
  // Dvek of modulation wave w (element w).
  fortio::one_based<int, MAX_WAVES> Mag{}, Vek{};
  std::string atom_comment;  // 80 characters: the first line from its "#" on
  // Scatterer of the atom in each pattern 1..NPATT (the look-up): ff_entry
  // the species (0 the unit scatterer, negative: -species of a form-factor
  // object), mag_ff_entry the magnetic species (negative for an MPOL object).
  fortio::one_based<int, NPATT> ff_entry{}, mag_ff_entry{};
  // Set by the run set-up: the site multiplicity (distinct positions of the
  // orbit in the cell) and the covalent radius of the element.
  int site_mult = 0;
  float covalent_radius = 0.0f;
  // The moments of a commensurate magnetic phase (its set-up).
  mag_moment_type mag_moment_cache;
};

// Run-wide form-factor models of the atom records.
struct sash_model_type {
  std::string type;  // "ylmp" or "klj "
  int n_terms = 0;
  fortio::one_based<std::array<int, 3>, MAX_SASH_TERMS> index{};  // 1..12 (klj: pairs in 1..2)
  std::array<std::array<float, 3>, 3> local_frame{};
};
struct mag_ff_model_type {
  fortio::one_based<int, 6> slater{};  // 1..6: Slater exponents
  float angle = 0.0f;           // rotation to the local frame
  std::array<float, 3> axis{};
  std::array<std::array<float, 3>, 3> local_rotation{};  // built by the set-up
};

}  // namespace pravon_params
