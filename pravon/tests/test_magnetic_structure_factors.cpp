// The rules of the magnetic structure factors that the reference sums do not
// show by themselves: basis-function descriptions equal to the direct ones,
// the once-per-cycle set-up, the refusals of unusable descriptions, the half
// factor and the atom selection, form-factor sources, and the edge cases of
// helices and cones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "magnetic_support.h"
#include "pravon_inout.h"

namespace {

using namespace magnetic_test;

// All rows of the case's routine, or of calmag_bas.
std::vector<double> values(const mag_case& c, bool basis = false) {
  std::vector<double> v;
  const pp::phase_state& ph = rs.phase[1];
  for (int r = 1; r <= static_cast<int>(c.refl.size()); ++r) {
    if (basis) {
      float x = 0;
      calmag_bas(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, c.refl[static_cast<std::size_t>(r - 1)].H,
                 c.refl[static_cast<std::size_t>(r - 1)].s2, x);
      v.push_back(x);
    } else {
      v.push_back(evaluate(c, r));
    }
  }
  return v;
}

double largest(const mag_case& c) {
  double m = 0;
  for (const refl_row& r : c.refl) m = std::max(m, r.value);
  return m;
}

void expect_reference(const mag_case& c, const std::vector<double>& v, const std::string& what) {
  for (std::size_t r = 0; r < v.size(); ++r)
    EXPECT_NEAR(v[r], c.refl[r].value, 2e-6 * largest(c) + 1e-5 * c.refl[r].value) << what << ", row " << r + 1;
}

class Magnetic : public pravon_test::scratch_test {};

// ------------------------------------------------------------ basis functions

// Every commensurate reference structure, written with basis functions (real
// coefficients; then the imaginary components as imaginary coefficients for
// the +k satellites), gives the intensities of its direct description. (The
// basis-function form has no anisotropic displacements: the structures with
// betas are left out.)
TEST_F(Magnetic, BasisFunctionDescriptionsGiveTheDirectIntensities) {
  for (const mag_case& c : load_cases()) {
    bool betas = false;
    for (const atom_row& a : c.atoms) betas = betas || !a.beta.empty();
    if (c.routine != "calmag" || c.Jbt < 0 || betas) continue;
    set_up(c);
    to_basis();
    expect_reference(c, values(c, true), c.what + " (real coefficients)");
    bool plus_k_only = true;
    for (const refl_row& r : c.refl) plus_k_only = plus_k_only && !r.opposite && (c.kminus != 'Y' || r.ihkl <= c.Nvk / 2);
    if (!plus_k_only) continue;
    set_up(c);
    to_basis(true);
    expect_reference(c, values(c, true), c.what + " (imaginary coefficients)");
  }
}

// Representation slots count over the phases: the atoms of a second phase
// with Mag 1, after a phase of two representations, use slot 3.
TEST_F(Magnetic, BasisFunctionsOfASecondPhaseStartAfterTheFirstPhasesRepresentations) {
  const mag_case c = find_case("P 21 21 21, k = 0 0 1/4, magnetic phases");
  set_up(c);
  to_basis();
  rs.phase[2] = rs.phase[1];
  rs.phase_pattern[2][1] = rs.phase_pattern[1][1];
  rs.phase[1] = pp::phase_state{};
  rs.phase[1].Isy = -2;
  rs.phase[1].MagMat = 2;
  rs.Nph = 2;
  for (int s = 1; s <= rs.phase[2].Nsym; ++s) {
    auto& bv = rs.basis_vectors(s);
    bv[3] = bv[1];
    for (auto& b : bv[1])
      for (auto& x : b) x = {7.0f, -3.0f};
  }
  const pp::phase_state& ph = rs.phase[2];
  for (int r = 1; r <= static_cast<int>(c.refl.size()); ++r) {
    const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
    float v = 0;
    calmag_bas(1, r, 2, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v);
    EXPECT_NEAR(v, row.value, 2e-6 * largest(c) + 1e-5 * row.value) << r;
  }
}

// An atom whose coefficients are all zero contributes nothing, yet its
// coefficient derivatives are formed.
TEST_F(Magnetic, ZeroCoefficientsStillHaveTheirDerivatives) {
  const mag_case c = find_case("sine wave in P 1, general k");
  const refl_row& row = c.refl[0];
  set_up(c);
  to_basis();
  rs.phase[1].Nat = 1;
  float alone = 0;
  calmag_bas(1, 1, 1, 1, 1, 0, 1, row.H, row.s2, alone);

  set_up(c);
  to_basis();
  for (int k = 6; k <= 11; ++k) rs.atom[2].atom_param(k).value = 0.0f;
  refinement_test::refine(rs.atom[2].atom_param[6], 1, 1.0f);
  pp::DERIV(1) = 0.0f;
  float v = 0;
  calmag_bas(1, 1, 1, 1, 2, 0, 1, row.H, row.s2, v);
  EXPECT_FLOAT_EQ(v, alone);
  EXPECT_NE(pp::DERIV(1), 0.0f);
}

// ------------------------------------------------------------------ set-up

// A refined phase column is reduced to its fractional part at the set-up, an
// unrefined one never: MagPh of calmag, calmag_bas and calmag_helix, Phase of
// magmod.
TEST_F(Magnetic, RefinedPhasesAreReducedAtTheSetUp) {
  struct row {
    const char* what;
    std::string base;
    std::function<void()> change;
    int column;
  };
  const row rows[] = {
      {"calmag", "sine wave in P 1, general k", nullptr, 12},
      {"calmag_bas", "sine wave in P 1, general k", [] { to_basis(); }, 12},
      {"calmag_helix", "circular helix about c", nullptr, 12},
      {"magmod", "cone, fundamentals and satellites", nullptr, 8},
  };
  for (const row& w : rows) {
    const mag_case c = find_case(w.base);
    for (const auto& [start, refined, after] : {std::tuple{1.25f, true, 0.25f}, std::tuple{-1.25f, true, -0.25f},
                                                 std::tuple{1.25f, false, 1.25f}}) {
      set_up(c);
      if (w.change) w.change();
      auto& col = rs.atom[1].atom_param(w.column);
      col.value = start;
      if (refined) refinement_test::refine(col, 1, 1.0f);
      const refl_row& r = c.refl.back();
      float v = 0;
      const pp::phase_state& ph = rs.phase[1];
      if (std::string(w.what) == "calmag_bas")
        calmag_bas(1, static_cast<int>(c.refl.size()), 1, ph.Nsym, ph.Nat, 0, ph.Cen, r.H, r.s2, v);
      else
        evaluate(c, static_cast<int>(c.refl.size()));
      EXPECT_FLOAT_EQ(col.value, after) << w.what << " from " << start;
      EXPECT_EQ(rs.phase[1].phase_cycle_flags, 1) << w.what;
    }
  }
}

// The moments are set up once per cycle: a changed moment is seen only after
// the flag is cleared, and the cell the moments are converted with is the
// phase's current one (a refined cell after its refresh).
TEST_F(Magnetic, MomentsFollowTheParametersOncePerCycle) {
  const mag_case c = find_case("sine wave, spherical components, triclinic cell");
  set_up(c);
  const double before = evaluate(c, 1);
  rs.atom[1].atom_param[6].value *= 1.5f;
  EXPECT_EQ(evaluate(c, 1), before);
  rs.phase[1].phase_cycle_flags = 0;
  const double bigger = evaluate(c, 1);
  EXPECT_NE(bigger, before);

  // A stretched cell: the moments change with it, as a fresh set-up in that
  // cell gives them.
  mag_case stretched = c;
  stretched.cell[0] *= 1.05f;
  stretched.cell[4] += 3.0f;
  set_up(c);
  evaluate(c, 1);
  crystal_types::set_crystal_cell({stretched.cell[0], stretched.cell[1], stretched.cell[2]},
                                  {stretched.cell[3], stretched.cell[4], stretched.cell[5]}, rs.phase[1].phase_cell, "A");
  for (int k = 0; k < 6; ++k) rs.phase_pattern[1][1].cell_param(k + 1) = stretched.cell[static_cast<std::size_t>(k)];
  rs.phase[1].phase_cycle_flags = 0;
  const auto moved = rs.atom[1].mag_moment_cache.Mr;
  evaluate(c, 1);
  const auto refreshed = rs.atom[1].mag_moment_cache.Mr;
  set_up(stretched);
  evaluate(stretched, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(refreshed[static_cast<std::size_t>(k)], rs.atom[1].mag_moment_cache.Mr[static_cast<std::size_t>(k)]);
    EXPECT_NE(refreshed[static_cast<std::size_t>(k)], moved[static_cast<std::size_t>(k)]);
  }
}

// A spherical moment keeps its length in crystallographic components of an
// oblique cell: |sum u_i e_i| = Rm, e_i the unit cell vectors.
TEST_F(Magnetic, SphericalMomentsKeepTheirLengthInAnObliqueCell) {
  const mag_case c = find_case("sine wave, spherical components, triclinic cell");
  set_up(c);
  evaluate(c, 1);
  const auto& cell = rs.phase[1].phase_cell;
  const auto& u = rs.atom[1].mag_moment_cache.Mr;
  std::array<double, 3> v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      v[static_cast<std::size_t>(i)] += cell.Cr_Orth_cel[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                                        u[static_cast<std::size_t>(j)] / cell.cell[static_cast<std::size_t>(j)];
  EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), rs.atom[1].atom_param[6].value, 1e-5);
}

// ----------------------------------------------------------------- refusals

struct refusal {
  const char* what;
  std::string base;
  std::function<void()> change;
  std::string routine;
  const char* message;
};

class Refusals : public pravon_test::scratch_test, public ::testing::WithParamInterface<refusal> {};
void PrintTo(const refusal& r, std::ostream* os) { *os << r.what; }

TEST_P(Refusals, StopTheRunNamingTheDescription) {
  const refusal& w = GetParam();
  const mag_case c = find_case(w.base);
  set_up(c);
  w.change();
  fortio::capture_output console;
  fortio::capture_output listing(7);
  const pp::phase_state& ph = rs.phase[1];
  const refl_row& r = c.refl[0];
  float v = 0;
  if (w.routine == "calmag_bas") {
    EXPECT_THROW(calmag_bas(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, r.H, r.s2, v), pravon_inout::program_stop);
  } else {
    EXPECT_THROW(evaluate(c, 1), pravon_inout::program_stop);
  }
  EXPECT_NE(console.text().find(w.message), std::string::npos) << console.text();
}

const refusal refusals[] = {
    {"calmag matrix code 0", "P 21 21 21, k = 0, magnetic matrices", [] { rs.phase[1].mag_matrix[3][2].num = 0; },
     "calmag", " => Phase  1: the magnetic matrix of operator  3, set 2 is not one of the standard rotations (code 0)"},
    {"calmag set outside MagMat", "P 21 21 21, k = 0, magnetic matrices", [] { rs.atom[2].Mag[0] = 3; }, "calmag",
     " => Phase  1, atom Ni2: magnetic-matrix set 3 outside 1..2"},
    {"calmag_helix matrix code 0", "circular helix about c", [] { rs.phase[1].mag_matrix[1][1].num = 0; },
     "calmag_helix", "operator  1, set 1 is not one of the standard rotations (code 0)"},
    {"calmag_bas ten basis functions", "sine wave in P 1, general k",
     [] {
       to_basis();
       rs.phase[1].N_Bas = 10;
     },
     "calmag_bas", " => Phase  1: 10 basis functions per representation, but an atom holds at most 9 coefficients"},
    {"calmag_bas representation outside Ireps", "sine wave in P 1, general k",
     [] {
       to_basis();
       rs.atom[1].Mag[0] = 2;
     },
     "calmag_bas", " => Phase  1, atom Co1: irreducible representation 2 outside 1..1"},
};
INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(refusals), pravon_test::case_name());

// ------------------------------------------------- half factor and selection

// The half factor: 1 for a vector equivalent to its opposite (and for a
// reflection without vector), 0.5 otherwise and whenever Hel = 1.
TEST_F(Magnetic, HalfFactorOfTheReflection) {
  const mag_case c = find_case("MnO antiferromagnet, k = 1/2 1/2 1/2");
  set_up(c);
  const std::vector<double> whole = values(c);
  struct row {
    const char* what;
    std::function<void()> change;
    double factor;
  };
  const row rows[] = {
      {"vector not equivalent", [] { rs.phase[1].k_equiv_minus_k[1] = 0; }, 0.25},
      {"Hel = 1", [] { rs.phase[1].Hel = 1; }, 0.25},
      {"reflection without vector", [] { for (int r = 1; r <= 9; ++r) pp::IHKL(r, 1) = 0; }, 1.0},
  };
  for (const row& w : rows) {
    set_up(c);
    w.change();
    const std::vector<double> v = values(c);
    for (std::size_t r = 0; r < v.size(); ++r) EXPECT_NEAR(v[r], w.factor * whole[r], 1e-6 * whole[r]) << w.what;
  }
}

// Atoms of N_type 0 and 2 contribute nothing; a phase without atoms gives 0
// and no derivative; a moment along the scattering vector is not seen; a
// refined beta gets no derivative.
TEST_F(Magnetic, WhatContributesNothing) {
  const mag_case c = find_case("Vek rules, two vectors");
  set_up(c);
  const std::vector<double> all = values(c);
  for (int nt : {0, 2}) {
    set_up(c);
    rs.atom[3].N_t = nt;
    const std::vector<double> without = values(c);
    set_up(c);
    rs.atom[3].atom_param[5].value = 0.0f;
    EXPECT_EQ(values(c), without) << "N_type " << nt;
    EXPECT_NE(without, all);
  }

  set_up(c);
  rs.phase[1].Nat = 0;
  refinement_test::refine(rs.atom[1].atom_param[1], 1, 1.0f);
  pp::DERIV(1) = 0.0f;
  for (double v : values(c)) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(pp::DERIV(1), 0.0f);

  const mag_case bcc = find_case("bcc Fe ferromagnet, components");
  set_up(bcc);
  auto& prm = rs.atom[1].atom_param;
  prm[6].value = prm[7].value = 0.0f;
  prm[8].value = 2.2f;
  float along = 1.0f, across = 0.0f;
  calmag(1, 1, 1, 1, 1, 0, 1, {0, 0, 2}, 0.12170155f, along);
  calmag(1, 1, 1, 1, 1, 0, 1, {2, 0, 0}, 0.12170155f, across);
  EXPECT_NEAR(along, 0.0f, 1e-7f);
  EXPECT_GT(across, 0.1f);

  set_up(find_case("sine wave in P 1, general k"));
  refinement_test::refine(rs.atom[1].atom_param[13], 1, 1.0f);
  pp::DERIV(1) = 0.0f;
  float v = 0;
  calmag(1, 1, 1, 1, 2, 0, 1, {1, 0.3f, 0}, 0.04f, v);
  EXPECT_GT(v, 0.0f);
  EXPECT_EQ(pp::DERIV(1), 0.0f);
}

// Form factors: with Nsc = -2 entries 1 and 2 are tables (here of the
// constant 0.5) and entry 3 its coefficients; the routines without
// derivatives read the table that set_formfactors leaves in Y.
TEST_F(Magnetic, FormFactorSources) {
  const mag_case c = find_case("Vek rules, two vectors");
  auto with_entries = [&](bool tabulated) {
    set_up(c);
    for (int e = 1; e <= 3; ++e) {
      pp::species_entry& sp = rs.pattern[1].species(e);
      sp = rs.pattern[1].species[1];
      if (e <= 2) {
        for (int k = 1; k <= 6; ++k) sp.species_coef(k) = 0.0f;
        sp.species_coef[7] = 0.5f;
      }
    }
    rs.pattern[1].n_species = 3;
    for (int i = 1; i <= 4; ++i) rs.atom[i].mag_ff_entry[1] = std::min(i, 3);
    if (tabulated) {
      rs.pattern[1].Nsc = -2;
      for (int e = 1; e <= 2; ++e) refinement_test::set_tabulated(1, e, {{0.0f, 0.5f}, {2000.0f, 0.5f}});
    }
    return values(c);
  };
  const std::vector<double> coefficients = with_entries(false);
  const std::vector<double> tables = with_entries(true);
  for (std::size_t r = 0; r < tables.size(); ++r) EXPECT_NEAR(tables[r], coefficients[r], 1e-6 * coefficients[r]);

  // calmag_nd and calmag_basnd: form factor of atom i at Y(Nat (n - r) + i, 2)
  // (Y as the annealing sizes it).
  set_up(c);
  rs.MaxPOINT = 64;
  pp::reallocate_y();
  const std::vector<double> direct = values(c);
  const int n = static_cast<int>(c.refl.size());
  const pp::phase_state& ph = rs.phase[1];
  for (int r = 1; r <= n; ++r) {
    const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
    const auto& k = rs.pattern[1].species[1].species_coef;
    const float f = k[1] * std::exp(-k[2] * row.s2) + k[3] * std::exp(-k[4] * row.s2) + k[5] * std::exp(-k[6] * row.s2) + k[7];
    for (int i = 1; i <= ph.Nat; ++i) pp::Y(ph.Nat * (n - r) + i, 2) = f;
  }
  for (int r = 1; r <= n; ++r) {
    const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
    float v = 0;
    calmag_nd(1, n, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v);
    EXPECT_NEAR(v, direct[static_cast<std::size_t>(r - 1)], 1e-6 * direct[static_cast<std::size_t>(r - 1)]) << r;
  }
  to_basis();
  rs.phase[1].phase_cycle_flags = 0;
  const std::vector<double> basis = values(c, true);
  for (int r = 1; r <= n; ++r) {
    const refl_row& row = c.refl[static_cast<std::size_t>(r - 1)];
    float v = 0;
    calmag_basnd(1, n, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, row.H, row.s2, v);
    EXPECT_NEAR(v, basis[static_cast<std::size_t>(r - 1)], 1e-6 * basis[static_cast<std::size_t>(r - 1)]) << r;
  }
}

// ------------------------------------------------------------------ helices

TEST_F(Magnetic, HelixEdgeCases) {
  const mag_case c = find_case("circular helix about c");
  set_up(c);
  evaluate(c, 1);
  // Chi = Phi = Theta = 0: e1 = x, e2 = y (an orthogonal cell: the
  // components are the Cartesian ones).
  const pp::helix_moment_type& h = rs.phase[1].helix_moment_cache[1];
  EXPECT_NEAR(h.mR[0], 3.0f, 1e-6f);
  EXPECT_NEAR(h.mR[1], 0.0f, 1e-6f);
  EXPECT_NEAR(h.mI[1], 3.0f, 1e-6f);
  EXPECT_NEAR(h.mI[0], 0.0f, 1e-6f);

  // Along the axis twice the intensity across it, for one |H|.
  mag_case cubic = c;
  cubic.cell = {5.0f, 5.0f, 5.0f, 90, 90, 90};
  set_up(cubic);
  float along = 0, across = 0;
  calmag_helix(1, 1, 1, 1, 1, 0, 1, {0, 0, 1.2f}, 0.0144f, along);
  calmag_helix(1, 1, 1, 1, 1, 0, 1, {1.2f, 0, 0}, 0.0144f, across);
  EXPECT_NEAR(along, 2.0f * across, 1e-6f * along);

  // With the implied centre only the real moment is seen.
  set_up(c);
  rs.phase[1].Cen = 2;
  const double centric = evaluate(c, 2);
  set_up(c);
  rs.phase[1].Cen = 2;
  rs.atom[1].atom_param[7].value = 0.0f;
  EXPECT_DOUBLE_EQ(evaluate(c, 2), centric);
}

// -------------------------------------------------------------------- cones

TEST_F(Magnetic, ConeEdgeCases) {
  const mag_case c = find_case("cone, fundamentals and satellites");
  // One atom, axis along c, orthogonal cell.
  auto one_atom = [&](float phic) {
    set_up(c);
    rs.phase[1].Nat = 1;
    auto& prm = rs.atom[1].atom_param;
    prm[7].value = phic;
    prm[9].value = 0.0f;
    prm[10].value = 0.0f;
  };
  auto magmod_at = [](const std::array<int, 3>& hkl, const rvec3& H, int ihkl) {
    pp::IHKL(1, 1) = ihkl;
    const auto& cell = rs.phase[1].phase_cell;
    const float s = reflections_utilities::hs(H, cell);
    float v = 0;
    magmod(1, 1, 1, 0, rs.phase[1].Nat, 0, 1, hkl, H, s * s, v);
    return v;
  };
  one_atom(40.0f);
  const float f_along = magmod_at({0, 0, 1}, {0, 0, 1}, 0);
  EXPECT_NEAR(f_along, 0.0f, 1e-7f);
  const float f_across = magmod_at({1, 0, 0}, {1, 0, 0}, 0);
  // Q = 1: the whole axial moment, Mom cos(Phic) W.
  const auto& prm = rs.atom[1].atom_param;
  const float s2 = 1.0f / (4 * 5.12f * 5.12f);
  const auto& k = rs.pattern[1].species[1].species_coef;
  const double f = k[1] * std::exp(-k[2] * s2) + k[3] * std::exp(-k[4] * s2) + k[5] * std::exp(-k[6] * s2) + k[7];
  const double w = 0.2696 * f * std::exp(-prm[4].value * s2) * prm[5].value * prm[6].value * std::cos(40.0 * M_PI / 180);
  EXPECT_NEAR(f_across, w * w, 1e-5 * w * w);
  // Satellites of one |H|: 0.25 across, 0.5 along the axis (ratio 2).
  const float s_across = magmod_at({0, 0, 0}, {0.3f * 5.12f / 7.04f, 0, 0}, 1);
  const float s_along = magmod_at({0, 0, 0}, {0, 0, 0.3f}, 1);
  EXPECT_NEAR(s_along, 2.0f * s_across, 1e-5f * s_along);
  // Phic 0: no satellite; Phic 90: no fundamental.
  one_atom(0.0f);
  EXPECT_NEAR(magmod_at({1, 0, 0}, {1, 0, 0.2f}, 1), 0.0f, 1e-9f);
  one_atom(90.0f);
  EXPECT_NEAR(magmod_at({1, 0, 0}, {1, 0, 0}, 0), 0.0f, 1e-9f);

  // The axis of a later atom plays no part, refined or not.
  set_up(c);
  const std::vector<double> v = values(c);
  set_up(c);
  rs.atom[2].atom_param[9].value = 77.0f;
  rs.atom[2].atom_param[10].value = 33.0f;
  refinement_test::refine(rs.atom[2].atom_param[9], 1, 1.0f);
  pp::DERIV(1) = 0.0f;
  EXPECT_EQ(values(c), v);
  EXPECT_EQ(pp::DERIV(1), 0.0f);
}

// A conical phase not written in P 1 warns once per cycle on the listing.
TEST(MagneticCone, WarnsOncePerCycleWhenNotInP1) {
  const mag_case c = find_case("cone, fundamentals and satellites");
  set_up(c);
  fortio::capture_output listing(7);
  float v = 0;
  const refl_row& r = c.refl[0];
  magmod(1, 1, 1, 1, 2, 0, 2, r.hkl, r.H, r.s2, v);
  magmod(1, 1, 1, 1, 2, 0, 2, r.hkl, r.H, r.s2, v);
  EXPECT_EQ(listing.lines(),
            (std::vector<std::string>{" Warning! ICENT should be equal to 1", " Warning! NSYM should be equal to 0"}));
  rs.phase[1].phase_cycle_flags = 0;
  magmod(1, 1, 1, 0, 2, 0, 1, r.hkl, r.H, r.s2, v);
  EXPECT_EQ(listing.lines().size(), 2u);
  pravon_test::reset_program_state();
}

}  // namespace
