// Test support for the magnetic form-factor models: the bodies.
#include "flipr_test_support.h"
#include "look_scatt.h"

namespace flipr_test {

// Appends the atom and its model together and links them through Spc, which local_direction later
// uses to find the frame. The label is the first two characters of typ and the next atom number of
// the phase.
int add_model_atom(int ph, const std::string& typ, const rvec3& xyz, float occ,
                   const std::vector<std::pair<int, float>>& params, const std::array<int, 6>& exponents,
                   float angle, const rvec3& axis) {
  const int a = refinement_test::add_atom(ph, typ.substr(0, 2) + std::to_string(rs.phase[ph].Nat + 1), typ, xyz, 0.0f,
                                          occ, 4);
  for (const auto& [k, v] : params) rs.atom[a].atom_param(k).value = v;
  pp::mag_ff_model_type m;
  for (int i = 0; i < 6; ++i) m.slater(i + 1) = exponents[static_cast<std::size_t>(i)];
  m.angle = angle;
  m.axis = axis;
  // The matrix is applied to vectors, so turning by minus angle gives their components in a frame
  // turned by plus angle.
  m.local_rotation = crystal_types::rot_matrix(axis, -angle, &rs.phase[ph].phase_cell);
  rs.mag_ff_model.push_back(m);
  // Spc is the zero-based index of the model just appended: the first model gives 0.
  rs.atom[a].Spc = static_cast<int>(rs.mag_ff_model.size()) - 1;
  rs.atom[a].ff_entry[1] = -1;  // a model atom, its nuclear amplitude in species 1
  return a;
}

void set_magnetic_species(int p, int s, const std::string& symbol) {
  namespace sct = scattering_chemical_tables;
  sct::set_magnetic_form();
  int e = 0;
  for (int i = 1; i <= sct::magnetic_form_entries && e == 0; ++i)
    if (sct::Magnetic_Form(i).symb == symbol) e = i;
  // An unknown symbol leaves e at 0 and ends this function before the species is touched; the
  // caller still runs on.
  ASSERT_NE(e, 0) << symbol;
  pp::species_entry& sp = rs.pattern[p].species(s);
  sp.species_name = symbol;
  look_scatt::fill_magnetic(sp, e);
  // The count can only grow, so species may be set in any order.
  rs.pattern[p].n_species = std::max(rs.pattern[p].n_species, s);
}

rvec3 local_direction(int ph, int a, const rvec3& h) {
  const rvec3 c = reflections_utilities::unit_cart_hklr(h, rs.phase[ph].phase_cell);
  const auto& L = rs.mag_ff_model[static_cast<std::size_t>(rs.atom[a].Spc)].local_rotation;
  double v[3], n = 0;
  for (int i = 0; i < 3; ++i) {
    v[i] = L[i][0] * c[0] + L[i][1] * c[1] + L[i][2] * c[2];
    n += v[i] * v[i];
  }
  // Normalising again removes the rounding that the single-precision matrix and vector bring into
  // the length.
  n = std::sqrt(n);
  return {static_cast<float>(v[0] / n), static_cast<float>(v[1] / n), static_cast<float>(v[2] / n)};
}

}  // namespace flipr_test
