// Derivatives of the structure-factor routines against central differences
// (derivative_harness), over a table of (routine, phase kind, slots): every
// slot kind, both forms of F^2, multipliers other than +-1 and constrained
// pairs whose multipliers differ.
#include <gtest/gtest.h>

#include <functional>

#include "derivative_harness.h"
#include "refinement_support.h"
#include "structure_factors_mod.h"

namespace {

using namespace refinement_test;
namespace sf = structure_factors_mod;
namespace dh = derivative_harness;

using rvec3 = std::array<float, 3>;

// One refined parameter: the slots (atom, slot, multiplier) that follow it.
struct member {
  // Both count from 1: atom in the order the setup adds atoms, slot as the index given to
  // atom_param().
  int atom, slot;
  // Change of the slot per unit change of the parameter. In {{1, 1, 1.0f}, {2, 2, 0.5f}} a
  // parameter step of 1e-4 moves the first slot by 1e-4 and the second by 0.5e-4, so the
  // derivative is the sum of both contributions with these weights.
  float multiplier;
};
using group = std::vector<member>;


// Structures: an acentric one with an anomalous scatterer and an anisotropic
// atom; the same with single-crystal data or a stored contribution; a centric
// one; a C-centred one; form-factor models; modulated phases.
void plain(const std::string& group_symbol, const std::array<float, 6>& cell) {
  fresh_run(1, 1);
  set_phase(1, group_symbol, cell);
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  set_species(1, 2, "o", coef_o, 0.047f, 0.032f);
  set_species(1, 3, "s", coef_s, 0.319f, 0.557f);
  add_atom(1, "Fe1", "Fe", {0.1123f, 0.2471f, 0.3018f}, 0.62f, 0.8f);
  add_atom(1, "O1", "O", {0.3517f, 0.1022f, 0.7034f}, 0.91f, 1.0f);
  const int a = add_atom(1, "S1", "S", {0.8123f, 0.7011f, 0.4433f}, 0.0f, 0.9f);
  set_betas(a, {0.0071f, 0.0052f, 0.0043f, 0.0009f, -0.0011f, 0.0006f});
  // A positive entry names the species directly; model_atom() stores a negative one.
  for (int i = 1; i <= 3; ++i) rs.atom[i].ff_entry[1] = i;
}

void acentric() { plain("P 21 21 21", {7.1f, 8.3f, 9.5f, 90, 90, 90}); }
void single_crystal() {
  acentric();
  // Set after acentric(), which starts a fresh run and builds the phase this field belongs to.
  rs.phase_pattern[1][1].Irf = 4;
}
void stored() {
  acentric();
  rs.phase_pattern[1][1].Irf = 3;
  for (int r = 1; r <= 4; ++r) {
    // Filled by reflection number: A is 7, 5, 3, 1 and B is 1.5, 3, 4.5, 6. The test numbers its
    // reflections from 1 in each evaluation, so a case using this setup with more than four
    // reflections needs more entries here.
    pp::ASFA(r, 1) = 9.0f - 2.0f * r;
    pp::BSFA(r, 1) = 1.5f * r;
  }
}
void centric() { plain("P -1", {6.2f, 7.4f, 8.1f, 95, 104, 88}); }
// An atom started at zero occupancy (its derivative is defined there).
void vacant() {
  acentric();
  // Atom 2 is the O whose occupancy is refined in plain_groups with multiplier -0.5. A derivative
  // formed by dividing the atom's contribution by its occupancy would be 0/0 here.
  rs.atom[2].atom_param[5].value = 0.0f;
}
// C centring extinguishes reflections with h + k odd, which covers three of the four in hkl; the
// table therefore gives this setup its own list, with h + k even throughout.
void centred() { plain("C 1 2 1", {8.12f, 5.43f, 6.21f, 90, 104.7f, 90}); }

// Model atoms with the element of species 1 (Fe, with f'') or 2 (O).
int model_atom(const std::string& typ, int species, const rvec3& xyz, const std::vector<std::pair<int, float>>& slots) {
  // Returns the atom number so that the caller can attach a harmonic set. The label is the first
  // two letters of the type plus "1", so SPHS and SPHE atoms share "SP1"; refer to them by number,
  // not by label.
  const int a = add_atom(1, typ.substr(0, 2) + "1", typ, xyz, 0.5f, 1.0f, 4);
  rs.atom[a].ff_entry[1] = -species;
  for (const auto& [k, v] : slots) rs.atom[a].atom_param(k).value = v;
  return a;
}

// The order of the calls fixes the atom numbers that model_groups relies on. Add a new atom at the
// end, or renumber the groups.
void models() {
  fresh_run(1, 1);
  set_phase(1, "P 21 21 21", {7.1f, 8.3f, 9.5f, 90, 90, 90});
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  set_species(1, 2, "o", coef_o, 0.047f, 0.032f);
  model_atom("SPHS", 1, {0.11f, 0.23f, 0.31f}, {{19, 1.3f}, {20, 4.0f}});                            // atom 1
  model_atom("ANOM", 1, {0.37f, 0.12f, 0.68f}, {{19, -1.5f}, {20, 2.9f}});                           // atom 2
  model_atom("SPHE", 2, {0.61f, 0.43f, 0.17f}, {{19, 1.7f}, {20, 8.0f}, {21, 1.0f}});                // atom 3
  // Differs from atom 3 in slot 21 as well, 2 instead of 1. That slot stays fixed in both atoms;
  // the groups refine only their slots 19 and 20.
  model_atom("SPHE", 2, {0.82f, 0.71f, 0.44f}, {{19, 2.1f}, {20, 6.0f}, {21, 2.0f}});                // atom 4
  const int s1 = model_atom("SASH", 1, {0.27f, 0.55f, 0.91f}, {{19, 0.6f}, {20, 1.2f}, {21, 0.8f}, {22, 0.3f}, {23, -0.4f}});
  // Three harmonics go with the three values in slots 21 to 23; the two-harmonic set of atom 6
  // goes with slots 21 and 22.
  rs.atom[s1].Spc = add_harmonic_set("ylmp", {{0, 0, 1}, {1, 1, 1}, {2, 1, 0}});  // atom 5
  const int s2 = model_atom("SASH", 2, {0.49f, 0.06f, 0.39f}, {{19, 0.9f}, {20, 0.7f}, {21, 1.1f}, {22, 0.5f}});
  rs.atom[s2].Spc = add_harmonic_set("klj ", {{0, 1, 0}, {4, 1, 0}});  // atom 6
  model_atom("ELLI", 2, {0.05f, 0.35f, 0.75f},
             {{19, 1.1f}, {20, 1.6f}, {21, 2.2f}, {22, 0.6f}, {26, 0.4f}, {27, 1.1f}, {28, 0.3f},
              {29, 0.5f}, {30, 0.3f}, {31, 0.2f}});  // atom 7
  model_atom("CYLI", 2, {0.65f, 0.85f, 0.15f},
             {{19, 0.8f}, {20, 1.9f}, {21, 1.4f}, {26, 0.2f}, {27, 0.9f}, {28, -0.6f}, {29, 0.4f}, {30, 0.7f}});  // atom 8
  model_atom("PARA", 2, {0.95f, 0.25f, 0.55f},
             {{19, 0.7f}, {20, 1.1f}, {21, 0.5f}, {22, 0.3f}, {23, 0.4f}, {24, 0.9f}, {26, 0.7f}, {27, 0.5f},
              {28, 0.2f}, {29, 0.6f}, {30, 0.35f}});  // atom 9
}

// Modulated phases: P 1 (or P -1, P 1 2 1) with k = (kx, 0, 0), one atom
// with one wave, one anisotropic atom with two waves.
void modulated(const std::string& symbol, float kx) {
  fresh_run(1, 1);
  set_phase(1, symbol, {5.1f, 6.3f, 7.2f, 90, 96, 90});
  set_modulation(1, kx, 0.0f);
  // Adds atoms 1 and 2, which wave_groups addresses by number.
  two_modulated_atoms();
}

// A modulated phase holding a model atom (its parameters after its waves).
void modulated_models() {
  // Comes first so that the model atom added below is number 3, as the groups of its table row
  // expect.
  modulated("P 1 2 1", 0.5f);
  const int a = add_atom(1, "Fe2", "SASH", {0.71f, 0.42f, 0.83f}, 0.4f, 1.0f, 4);
  rs.atom[a].ff_entry[1] = -1;
  rs.atom[a].Spc = add_harmonic_set("ylmp", {{0, 0, 1}, {1, 1, 1}});
  for (const auto& [k, v] : std::vector<std::pair<int, float>>{{19, 0.6f}, {20, 1.2f}, {21, 0.8f}, {22, -0.5f}})
    rs.atom[a].atom_param(k).value = v;
}

// One row of the table: a structure, the routine to run on it, and the parameters whose
// derivatives are checked.
struct deriv_case {
  const char* what;
  // Must build the whole structure, since the test marks slots as refined only after this returns.
  std::function<void()> setup;
  enum { nuclear, reduced, supercell } routine;
  std::vector<rvec3> reflections;
  // The group at index k - 1 becomes parameter number k.
  std::vector<group> parameters;
  // Needs at least as many entries as parameters, because the test indexes it without a check.
  std::vector<double> steps;  // per parameter
};

const std::vector<rvec3> hkl = {{1, 2, 3}, {2, -1, 1}, {0, 3, 2}, {3, 1, -2}};
// For k = (0.5, 0, 0). In the doubled cell h becomes 1, 2, 3 and -5: three satellites and one main
// reflection.
const std::vector<rvec3> satellites = {{0.5f, 1, 2}, {1, 0, 1}, {1.5f, -2, 1}, {-2.5f, 1, 1}};
// For k = (1/3, 0, 0). In the tripled cell h becomes 1, 2, 3 and -4, the third being a main
// reflection.
const std::vector<rvec3> thirds = {{1.0f / 3, 1, 2}, {2.0f / 3, -1, 1}, {1, 0, 1}, {-4.0f / 3, 2, 1}};

// Slot groups shared by the plain kinds: x of Fe with a pair (y of O at
// half the multiplier), z of O, Biso, Occ, every beta of S, one beta pair.
const std::vector<group> plain_groups = {
    {{1, 1, 1.0f}, {2, 2, 0.5f}}, {{2, 3, -2.0f}}, {{1, 4, 1.5f}}, {{2, 5, -0.5f}}, {{1, 5, 2.0f}},
    {{3, 13, 0.5f}, {3, 14, -1.0f}}, {{3, 15, 2.0f}}, {{3, 16, 1.5f}}, {{3, 17, -0.5f}}, {{3, 18, 0.25f}},
    {{3, 1, 1.0f}, {3, 2, -1.5f}},
};
// In the order of plain_groups. The betas are only about 0.0006 to 0.007 in size and get the
// smallest step, 1e-5; Biso gets the largest, 1e-3.
const std::vector<double> plain_steps = {1e-4, 1e-4, 1e-3, 1e-4, 1e-4, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-4};

// Nearly every multiplier differs from 1, so a derivative that leaves it out is wrong by a visible
// factor. Each slot has its own group, so a failing parameter number points to one slot of one
// model.
const std::vector<group> model_groups = {
    {{1, 19, 0.5f}}, {{1, 20, -1.5f}}, {{1, 1, 2.0f}},                                    // SPHS
    {{2, 19, 1.5f}}, {{2, 20, -0.5f}},                                                   // ANOM
    {{3, 19, 0.5f}}, {{3, 20, 2.0f}}, {{4, 19, -1.5f}}, {{4, 20, 0.5f}},                 // SPHE 1, 2
    {{5, 19, 0.5f}}, {{5, 20, 1.5f}}, {{5, 21, -2.0f}}, {{5, 22, 0.5f}}, {{5, 23, 1.0f}},  // SASH ylmp
    {{6, 19, 2.0f}}, {{6, 20, -0.5f}}, {{6, 21, 0.5f}}, {{6, 22, 1.5f}}, {{6, 3, 1.0f}},   // SASH klj
    {{7, 19, 0.5f}}, {{7, 20, 1.5f}}, {{7, 21, -0.5f}}, {{7, 22, 2.0f}}, {{7, 26, 0.5f}}, {{7, 27, -1.5f}},
    {{7, 28, 2.0f}}, {{7, 29, 0.5f}}, {{7, 30, 1.5f}}, {{7, 31, -2.0f}},                  // ELLI
    {{8, 19, 0.5f}}, {{8, 20, 1.5f}}, {{8, 21, -0.5f}}, {{8, 26, 2.0f}}, {{8, 27, 0.5f}}, {{8, 28, -1.5f}},
    {{8, 29, 0.5f}}, {{8, 30, 2.0f}},                                                     // CYLI
    {{9, 19, 0.5f}}, {{9, 20, -1.5f}}, {{9, 21, 2.0f}}, {{9, 22, 0.5f}}, {{9, 23, 1.5f}}, {{9, 24, -0.5f}},
    {{9, 26, 0.5f}}, {{9, 27, 2.0f}}, {{9, 28, -1.5f}}, {{9, 29, 0.5f}}, {{9, 30, 1.5f}},  // PARA
};

// The pair ties slot 19 of atom 1 to slot 26 of atom 2, so one parameter drives waves on two atoms
// at once.
const std::vector<group> wave_groups = {
    {{1, 1, 1.5f}}, {{2, 2, -0.5f}}, {{1, 4, 2.0f}}, {{2, 5, 0.5f}}, {{2, 13, 1.5f}}, {{2, 17, -2.0f}},
    {{1, 19, 0.5f}, {2, 26, 1.5f}}, {{1, 20, -1.5f}}, {{1, 21, 2.0f}}, {{1, 22, 0.5f}}, {{1, 23, 1.5f}},
    {{1, 24, -0.5f}}, {{1, 25, 2.0f}}, {{2, 19, 1.5f}}, {{2, 24, -2.0f}}, {{2, 25, 0.5f}}, {{2, 32, -0.5f}},
};

// The first member alone decides: slots 1 to 3 are coordinates. With 1e-4 and 1e-3, {1, 1, 2.0f}
// gets 1e-4 and {1, 19, 0.5f} gets 1e-3. Groups must not be empty.
std::vector<double> steps_of(const std::vector<group>& groups, double position, double other) {
  std::vector<double> s;
  for (const group& g : groups) s.push_back(g[0].slot <= 3 ? position : other);
  return s;
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const deriv_case& c, std::ostream* os) { *os << c.what; }

class Derivatives : public pravon_test::scratch_test, public ::testing::WithParamInterface<deriv_case> {};

TEST_P(Derivatives, AgreeWithCentralDifferences) {
  const deriv_case& c = GetParam();
  c.setup();
  int n = 0;
  // Numbering starts at 1, as 0 marks an unrefined slot. All members of a group receive the same
  // number, which is what makes them a constraint.
  for (const group& g : c.parameters) {
    ++n;
    for (const member& m : g) refine(rs.atom[m.atom].atom_param(m.slot), n, m.multiplier);
  }
  const pp::phase_state& ph = rs.phase[1];
  // Recomputes the sum of F^2 over the reflections from the current slot values, so it can be
  // called again after a parameter is stepped. The counter r restarts at 1 each time, which keeps
  // reflections matched to the stored contributions.
  auto quantity = [&] {
    double sum = 0;
    int r = 0;
    for (const rvec3& h : c.reflections) {
      const float s2 = s2_of(h);
      float f2 = 0;
      sf::reset_form_objects();
      switch (c.routine) {
        case deriv_case::nuclear:
          sf::stfac(1, ++r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
          break;
        case deriv_case::reduced:
          sf::stfac_a(1, ++r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
          break;
        case deriv_case::supercell:
          sf::mod_stfac(1, ++r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
          break;
      }
      sum += f2;
    }
    return sum;
  };
  fortio::capture_output listing(7);
  for (int k = 1; k <= n; ++k) {
    const double step = c.steps[static_cast<std::size_t>(k - 1)];
    const dh::comparison cmp = dh::compare(quantity, k, step);
    // F^2 is single precision, so its rounding error, about 1e-7 of the value, is divided by the
    // step in the difference quotient. The last argument allows for that: a value of 1000 gives 2
    // at step 1e-4 and 20 at step 1e-5.
    EXPECT_TRUE(dh::agrees(cmp, 2e-3, 2e-7 * cmp.value / step));
  }
}

// Must stay below the reflection lists, groups and steps: objects at namespace scope are
// initialised in order of definition, and these rows copy those vectors.
const deriv_case cases[] = {
    {"stfac acentric", acentric, deriv_case::nuclear, hkl, plain_groups, plain_steps},
    {"stfac single crystal", single_crystal, deriv_case::nuclear, hkl, plain_groups, plain_steps},
    {"stfac stored contribution", stored, deriv_case::nuclear, hkl, plain_groups, plain_steps},
    {"stfac centric", centric, deriv_case::nuclear, hkl, plain_groups, plain_steps},
    {"stfac C centred", centred, deriv_case::nuclear, {{1, 1, 2}, {2, 0, 1}, {1, 3, -1}, {0, 2, 3}}, plain_groups,
     plain_steps},
    {"stfac zero occupancy", vacant, deriv_case::nuclear, hkl, plain_groups, plain_steps},
    {"stfac_a zero occupancy", vacant, deriv_case::reduced, hkl, plain_groups, plain_steps},
    {"stfac_a acentric", acentric, deriv_case::reduced, hkl, plain_groups, plain_steps},
    {"stfac_a single crystal", single_crystal, deriv_case::reduced, hkl, plain_groups, plain_steps},
    {"stfac_a stored contribution", stored, deriv_case::reduced, hkl, plain_groups, plain_steps},
    {"stfac_a centric", centric, deriv_case::reduced, hkl, plain_groups, plain_steps},
    {"stfac form-factor models", models, deriv_case::nuclear, hkl, model_groups, steps_of(model_groups, 1e-4, 1e-3)},
    {"stfac form-factor models single crystal",
     [] {
       models();
       rs.phase_pattern[1][1].Irf = 4;
     },
     deriv_case::nuclear, hkl, model_groups, steps_of(model_groups, 1e-4, 1e-3)},
    {"mod_stfac 2x1x1 acentric", [] { modulated("P 1", 0.5f); }, deriv_case::supercell, satellites, wave_groups,
     steps_of(wave_groups, 1e-4, 1e-4)},
    {"mod_stfac 3x1x1 centric", [] { modulated("P -1", 1.0f / 3); }, deriv_case::supercell, thirds, wave_groups,
     steps_of(wave_groups, 1e-4, 1e-4)},
    {"mod_stfac form-factor model", modulated_models, deriv_case::supercell, satellites,
     {{{3, 19, 0.5f}}, {{3, 20, -1.5f}}, {{3, 21, 2.0f}}, {{3, 22, 0.5f}}, {{3, 1, 1.5f}}, {{1, 19, 0.5f}}},
     {1e-3, 1e-3, 1e-3, 1e-3, 1e-4, 1e-4}},
    {"mod_stfac single crystal",
     [] {
       modulated("P -1", 0.5f);
       rs.phase_pattern[1][1].Irf = 4;
     },
     deriv_case::supercell, satellites, wave_groups, steps_of(wave_groups, 1e-4, 1e-4)},
};

INSTANTIATE_TEST_SUITE_P(Table, Derivatives, ::testing::ValuesIn(cases), pravon_test::case_name());

}  // namespace
