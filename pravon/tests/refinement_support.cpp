// Test support for the calculation core of the refinement program: the bodies.
#include "refinement_support.h"

#include <algorithm>

namespace refinement_test {

// The dimensions are set before allocate_arrays, which comes last. The switches and phase settings
// follow init_val so that they hold whatever defaults it puts there. Pat_Use and W_PAT are set for
// every pattern up to pp::NPATT, contrib only for the npatt patterns and nph phases of the run.
void fresh_run(int npatt, int nph, int maxparam, int maxreflt) {
  pravon_test::reset_program_state();
  rs.NPATT = npatt;
  rs.MaxPOINT = 16;
  rs.MaxREFLT = maxreflt;
  rs.MaxPARAM = maxparam;
  rs.MaxOVERL = 8;
  for (int p = 1; p <= pp::NPATT; ++p) {
    rs.pattern[p].Pat_Use = 1;
    rs.pattern[p].W_PAT = 1.0f;
  }
  pravon_init::init_val();
  rs.Aut = rs.Opt = 0;
  rs.codes_treated = 0;
  rs.current_cycle = 0;
  rs.Nph = nph;
  for (int ph = 1; ph <= nph; ++ph) {
    rs.phase[ph].Nat = 0;
    for (int p = 1; p <= npatt; ++p) rs.phase_pattern[ph][p].contrib = 1;
  }
  pp::allocate_arrays();
}

// Call after fresh_run. The ASSERT checks leave only this function, so after a failed symbol the
// caller goes on with a phase that is partly set.
void set_phase(int ph, const std::string& symbol, const std::array<float, 6>& cell) {
  namespace cs = crystallographic_symmetry;
  pp::phase_state& phase = rs.phase[ph];
  cs::spacegroup_type g;
  cs::set_spacegroup(symbol, g);
  ASSERT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
  phase.phase_spacegroup = g;
  phase.Cen = std::max(1, g.centre_kind);
  std::vector<pp::phase_symop_type> kept;
  for (int i = 0; i < g.multiplicity; ++i) {
    const cs::symop_type& op = g.operators[static_cast<std::size_t>(i)];
    int num = 0;
    // Rotations are looked up among numbers 25 to 36 for a hexagonal group and 1 to 24 otherwise;
    // num still 0 means the rotation was not found.
    cs::searchop(op.rot, g.hexagonal ? 25 : 1, g.hexagonal ? 36 : 24, num);
    ASSERT_NE(num, 0) << symbol;
    bool duplicate = false;
    for (const auto& k : kept) {
      if (k.num != num || g.num_lattice_points < 2) continue;
      // An operator is a centring copy if a kept one with the same rotation, moved by a centring
      // vector, gives its translation. With the vector (1/2, 1/2, 1/2), a kept (1/2, 0, 0) becomes
      // (1, 1/2, 1/2), is wrapped to (0, 1/2, 1/2), and an operator with that translation is
      // dropped. The tolerance 1e-4 applies to the sum of the three differences.
      for (int c = 0; c < g.num_lattice_points && !duplicate; ++c) {
        float diff = 0;
        for (int j = 0; j < 3; ++j) {
          float t = k.tr[static_cast<std::size_t>(j)] + g.centring_vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
          if (t >= 1.0f) t -= 1.0f;
          diff += std::fabs(t - op.tr[static_cast<std::size_t>(j)]);
        }
        duplicate = diff < 1e-4f;
      }
    }
    if (!duplicate) kept.push_back({num, op.tr});
  }
  phase.Nsym = 0;
  // With Cen = 2 only positive rotation numbers stay: kept numbers 1, 2, -1, -2 give Nsym 2. The
  // table is filled from index 1.
  for (const auto& k : kept)
    if (phase.Cen != 2 || k.num > 0) phase.phase_symop(++phase.Nsym) = k;
  // The factor makes up for the operators left out above: two lattice points with Cen = 2 give 4,
  // and sym_factor2 is 16.
  phase.sym_factor = static_cast<float>(g.num_lattice_points * (phase.Cen == 2 ? 2 : 1));
  phase.sym_factor2 = static_cast<int>(phase.sym_factor * phase.sym_factor);
  crystal_types::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase.phase_cell, "A");
  for (int p = 1; p <= pp::NPATT; ++p)
    for (int k = 0; k < 6; ++k) rs.phase_pattern[ph][p].cell_param(k + 1) = cell[static_cast<std::size_t>(k)];
}

int add_atom(int ph, const std::string& label, const std::string& typ, const std::array<float, 3>& xyz,
             float biso, float occ, int n_t) {
  // The number is taken before Nat rises: with an offset of 0 and two atoms present, the new one
  // is 3.
  int a = pp::atom_offset(ph) + rs.phase[ph].Nat + 1;
  ++rs.phase[ph].Nat;
  pp::atom_state& at = rs.atom[a];
  at = pp::atom_state{};
  at.label = fortio::fixlen(label, 4);
  at.Typ = fortio::fixlen(typ, 4);
  for (int k = 0; k < 3; ++k) at.atom_param(k + 1).value = xyz[static_cast<std::size_t>(k)];
  at.atom_param[4].value = biso;
  at.atom_param[5].value = occ;
  at.N_t = n_t;
  return a;
}

// The coefficients go to slots 13 to 18. N_t is only raised, so an atom already above 2 keeps its
// kind.
void set_betas(int a, const std::array<float, 6>& b) {
  for (int k = 0; k < 6; ++k) rs.atom[a].atom_param(13 + k).value = b[static_cast<std::size_t>(k)];
  if (rs.atom[a].N_t < 2) rs.atom[a].N_t = 2;
}

// Here the code holds just the multiplier, without the parameter number, and codes_treated marks
// the codes as already converted. The slot's value is left alone.
void refine(pp::coded_value& slot, int n, float m) {
  slot.number = n;
  slot.multiplier = m;
  slot.code = m;
  rs.codes_treated = 1;
  rs.n_refined = std::max(rs.n_refined, n);
}

// The whole entry is reset first, which also clears a tabulated curve, so set_tabulated has to
// come after this call.
void set_species(int p, int s, const std::string& name, const std::array<float, 9>& coef, float fp,
                 float fpp) {
  pp::species_entry& sp = rs.pattern[p].species(s);
  sp = pp::species_entry{};
  sp.species_name = fortio::fixlen(name, 4);
  for (int k = 0; k < 9; ++k) sp.species_coef(k + 1) = coef[static_cast<std::size_t>(k)];
  sp.Dfp = fp;
  sp.Dfpp = fpp;
  rs.pattern[p].n_species = std::max(rs.pattern[p].n_species, s);
}

// The ordinates go into species_coef and overwrite the Gaussian coefficients from the first one
// on; sc_npoints tells how many pairs are held. n_species is not changed here.
void set_tabulated(int p, int s, const std::vector<std::array<float, 2>>& points) {
  pp::species_entry& sp = rs.pattern[p].species(s);
  sp.sc_npoints = static_cast<int>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    sp.sc_abscissa[i + 1] = points[i][0];
    sp.species_coef[i + 1] = points[i][1];
  }
}

// Call after set_phase: the loop runs over its Nsym operators and copies their rotation numbers.
void set_modulation(int ph, float kx, float dep_phase) {
  pp::phase_state& phase = rs.phase[ph];
  phase.Jbt = 15;
  phase.Nvk = 1;
  phase.phase_kvectors[1][1].value = kx;
  phase.DepMat = 1;
  for (int s = 1; s <= phase.Nsym; ++s) {
    phase.dep_matrix(s)[1].num = phase.phase_symop(s).num;
    phase.dep_matrix(s)[1].Ph = s == 1 ? 0.0f : dep_phase;
  }
}

void add_wave(int a, int w, const std::array<float, 7>& v) {
  pp::atom_state& at = rs.atom[a];
  at.Nki = std::max(at.Nki, w);
  at.Mag(w) = 1;
  at.Vek(w) = 1;
  // Each wave takes seven slots: wave 1 fills 19 to 25, wave 2 fills 26 to 32.
  for (int k = 0; k < 7; ++k) at.atom_param(19 + 7 * (w - 1) + k).value = v[static_cast<std::size_t>(k)];
}

// Sets only species, atoms and waves; the vector and matrices the waves refer to come from
// set_modulation. ff_entry[1] ties each atom to its species in pattern 1. Phase 1 should have no
// atoms yet, as these are appended.
void two_modulated_atoms() {
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  set_species(1, 2, "o", coef_o, 0.047f, 0.032f);
  const int a1 = add_atom(1, "Fe1", "Fe", {0.11f, 0.23f, 0.31f}, 0.6f, 1.0f);
  const int a2 = add_atom(1, "O1", "O", {0.37f, 0.62f, 0.18f}, 0.3f, 0.8f);
  set_betas(a2, {0.012f, 0.009f, 0.007f, 0.002f, -0.001f, 0.0015f});
  rs.atom[a1].ff_entry[1] = 1;
  rs.atom[a2].ff_entry[1] = 2;
  add_wave(a1, 1, {0.12f, -0.05f, 0.08f, 0.03f, 0.07f, -0.04f, 0.1f});
  add_wave(a2, 1, {-0.06f, 0.09f, 0.02f, 0.05f, -0.03f, 0.06f, 0.35f});
  add_wave(a2, 2, {0.04f, 0.02f, -0.07f, -0.02f, 0.05f, 0.01f, 0.6f});
}

float s2_of(const std::array<float, 3>& h, int ph) {
  const float s = reflections_utilities::hs(h, rs.phase[ph].phase_cell);
  return s * s;
}

int add_harmonic_set(const std::string& type, const std::vector<std::array<int, 3>>& terms) {
  pp::sash_model_type set;
  set.type = type;
  set.n_terms = static_cast<int>(terms.size());
  for (std::size_t j = 0; j < terms.size(); ++j) set.index[j + 1] = terms[j];
  rs.sash_model.push_back(set);
  // The number is the zero-based position in sash_model, so the first set of an empty list is 0,
  // while the terms inside a set count from 1.
  return static_cast<int>(rs.sash_model.size()) - 1;
}

}  // namespace refinement_test
