// mod_kovrep: the module data and their reset.
#include "mod_kovrep.h"

namespace mod_kovrep {

std::string title(80, ' ');
std::string spgr_symbol(20, ' ');
std::string gen_text(120, ' ');
rvec3 kvec{};
std::string bz_label(5, ' ');
bool polar = true;
int nsites = 0;
std::array<int, max_sites> natoms{};
std::array<std::array<rvec3, max_site_atoms>, max_sites> site_xyz{};
// This table and the text tables below start as empty strings, unlike title or bz_label; their
// blank widths come from reset.
std::array<std::array<std::string, max_site_atoms>, max_sites> site_label;
std::array<std::array<std::string, max_site_atoms>, max_sites> site_op_text;
std::array<std::array<std::string, max_site_atoms>, max_sites> site_op_symbol;
std::array<std::string, symmetry_var::max_elements> gk_symbol;
std::array<std::string, symmetry_var::max_elements> gk_int_symbol;
std::array<std::string, symmetry_var::max_elements> gk_seitz;
std::array<int, symmetry_var::max_elements> gk_det{};
propagation_vectors::group_k_type group_k;
// Indexed by element of G_k first and atom second, whereas the site tables above go by site and
// atom. Entries are atom numbers counted from 1, so 0 means no image has been entered.
elem_atom_table site_image{};
std::array<std::array<rvec3, max_site_atoms>, symmetry_var::max_elements> site_return{};
std::array<std::array<double, max_site_atoms>, symmetry_var::max_elements> site_phase{};
std::array<imat3, symmetry_var::max_elements> vector_rep{};
std::array<double, symmetry_var::max_elements> chi_v{};
std::array<cplx, symmetry_var::max_elements> chi_p{};
std::array<int, symmetry_var::max_irreps> n_nu{};
std::array<int, symmetry_var::max_irreps> n_nu_perm{};

// Brings back the starting values, with the same text widths as the defaults of module_data. A
// variable added above needs its line here too, or its value survives the reset. A kovrep_state
// holds its own data and is not touched.
void reset() {
  title.assign(80, ' ');
  spgr_symbol.assign(20, ' ');
  gen_text.assign(120, ' ');
  kvec = {};
  bz_label.assign(5, ' ');
  polar = true;
  nsites = 0;
  natoms.fill(0);
  for (auto& s : site_xyz) s.fill(rvec3{});
  for (auto& s : site_label) s.fill(std::string(8, ' '));
  for (auto& s : site_op_text) s.fill(std::string(60, ' '));
  for (auto& s : site_op_symbol) s.fill(std::string(60, ' '));
  gk_symbol.fill(std::string(30, ' '));
  gk_int_symbol.fill(std::string(40, ' '));
  gk_seitz.fill(std::string(15, ' '));
  gk_det.fill(0);
  // Assigning a new object replaces the whole group at once, so nothing computed for an earlier k
  // remains in it.
  group_k = propagation_vectors::group_k_type();
  for (auto& row : site_image) row.fill(0);
  for (auto& row : site_return) row.fill(rvec3{});
  for (auto& row : site_phase) row.fill(0.0);
  vector_rep.fill(imat3{});
  chi_v.fill(0.0);
  chi_p.fill(cplx{});
  n_nu.fill(0);
  n_nu_perm.fill(0);
}

}  // namespace mod_kovrep
