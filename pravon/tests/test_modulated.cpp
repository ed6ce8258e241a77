// Modulated phases: the supercell size (the fraction cases, magnetic and
// opposite vectors, the stops), the structure factor against an explicit P 1
// supercell computed by stfac (its sums divided by the cells N and by Cen),
// a phase without modulation against stfac divided by m^2, the stored
// contribution, the run's first call.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "refinement_support.h"
#include "structure_factors_mod.h"

namespace {

using namespace refinement_test;
namespace sf = structure_factors_mod;
using rvec3 = std::array<float, 3>;
using cplx = std::complex<double>;


class Modulated : public pravon_test::scratch_test {};

std::array<int, 3> cell_of(const std::vector<rvec3>& k, std::vector<int> magnetic = {}) {
  fresh_run(1, 1);
  for (std::size_t j = 0; j < k.size(); ++j)
    for (int i = 0; i < 3; ++i) rs.phase[1].phase_kvectors[j + 1][static_cast<std::size_t>(i + 1)].value = k[j][static_cast<std::size_t>(i)];
  for (std::size_t j = 0; j < magnetic.size(); ++j) rs.phase[1].magnetic_k_flag[j + 1] = magnetic[j];
  std::array<int, 3> n{};
  sf::determ_multiple_cell(1, static_cast<int>(k.size()), n);
  return n;
}

TEST_F(Modulated, SupercellSize) {
  struct size_case {
    const char* what;
    std::vector<rvec3> k;
    std::vector<int> magnetic;
    std::array<int, 3> n;
  };
  const size_case cases[] = {
      {"1/2", {{0.5f, 0, 0}}, {}, {2, 1, 1}},
      {"0.4", {{0.4f, 0, 0}}, {}, {5, 1, 1}},
      {"1/3", {{0, 1.0f / 3, 0}}, {}, {1, 3, 1}},
      {"1/4 and 1/2 on two vectors", {{0.25f, 0, 0}, {0.5f, 0, 0}}, {}, {4, 1, 1}},
      {"0.9995: an integer", {{0.9995f, 0, 0}}, {}, {1, 1, 1}},
      {"negative and above 1", {{-0.5f, 1.5f, 2.0f / 3}}, {}, {2, 2, 3}},
      {"magnetic vector", {{0.5f, 0, 0}, {0, 0.25f, 0}}, {1, 0}, {1, 4, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_of(c.k, c.magnetic), c.n) << c.what;
  cell_of({{0.5f, 1.0f / 3, 0.75f}});
  EXPECT_EQ(sf::cell_multiple[1], (std::array<int, 3>{2, 3, 4}));
}

TEST_F(Modulated, SupercellStops) {
  struct stop_case {
    const char* what;
    std::vector<rvec3> k;
    std::vector<std::string> console;
  };
  const stop_case cases[] = {
      {"no fraction",
       {{0.5f, 0, 0}, {300.25f, 0, 0}},
       {" => No fraction p/q (p <= 500, q <= 1000) within 0.001 of component 1 of propagation vector 2 of phase 1:   300.25000",
        " => Supercell of a modulated phase not determined"}},
      {"one axis past 2^31 - 1",
       {{0.00124f, 0, 0}, {0.00235f, 0, 0}, {0.00272f, 0, 0}, {0.0042f, 0, 0}},
       {" => The supercell of phase 1 would hold 6938862801 x 1 x 1 basic cells",
        " => Supercell of a modulated phase too large"}},
      {"the product past 2^31 - 1",
       {{0.00124f, 0.00272f, 0}, {0.00235f, 0.0042f, 0}},
       {" => The supercell of phase 1 would hold 133653 x 51917 x 1 basic cells",
        " => Supercell of a modulated phase too large"}},
  };
  for (const auto& c : cases) {
    fortio::capture_output console;
    fortio::capture_output listing(7);
    EXPECT_THROW(cell_of(c.k), pravon_inout::program_stop) << c.what;
    EXPECT_EQ(console.lines(), c.console) << c.what;
  }
}

const std::array<float, 6> basic_cell = {5.1f, 6.3f, 7.2f, 90, 96, 90};

// Phase 1: the modulated structure of two atoms with k = (kx, 0, 0); phase 2
// is left for its explicit supercell.
void modulated_phase(const std::string& symbol, float kx, float dep_phase2) {
  fresh_run(1, 2);
  set_phase(1, symbol, basic_cell);
  set_modulation(1, kx, dep_phase2);
  two_modulated_atoms();
}

using mat3 = std::array<std::array<double, 3>, 3>;

// Phase 2: the supercell n x 1 x 1 of phase 1 as a P 1 phase of its atoms,
// displaced as determ_displacement says, and (Cen 2) the partners at -r
// displaced by the partner waves.
void explicit_supercell(int n) {
  const pp::phase_state& basic = rs.phase[1];
  std::array<float, 6> cell = basic_cell;
  cell[0] *= static_cast<float>(n);
  set_phase(2, "P 1", cell);
  const double ar[3] = {basic_cell[0], basic_cell[1], basic_cell[2]};
  auto add = [&](const pp::atom_state& at, const rvec3& frac, const mat3& beta_basic) {
    const int a = add_atom(2, at.label, at.Typ, {frac[0] / static_cast<float>(n), frac[1], frac[2]},
                           at.atom_param[4].value, at.atom_param[5].value);
    rs.atom[a].ff_entry[1] = at.ff_entry[1];
    // beta' = D^-1 beta D^-1 with D = diag(n, 1, 1)
    const double d[3] = {1.0 / n, 1.0, 1.0};
    set_betas(a, {static_cast<float>(beta_basic[0][0] * d[0] * d[0]), static_cast<float>(beta_basic[1][1]),
                  static_cast<float>(beta_basic[2][2]), static_cast<float>(beta_basic[0][1] * d[0]),
                  static_cast<float>(beta_basic[0][2] * d[0]), static_cast<float>(beta_basic[1][2])});
  };
  for (int i = 1; i <= 2; ++i) {
    const pp::atom_state at = rs.atom[i];
    const auto& prm = at.atom_param;
    const mat3 b = {{{prm[13].value, prm[16].value, prm[17].value},
                     {prm[16].value, prm[14].value, prm[18].value},
                     {prm[17].value, prm[18].value, prm[15].value}}};
    for (int s = 1; s <= basic.Nsym; ++s) {
      const auto& op = basic.phase_spacegroup.operators[static_cast<std::size_t>(s - 1)];
      mat3 bs{};  // R beta R^T
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) bs[p][q] += op.rot[p][k] * b[k][l] * op.rot[q][l];
      for (int t = 0; t < n; ++t) {
        rvec3 u{};
        sf::determ_displacement(u, i, 1, s, t, 0, 0);
        rvec3 r{};
        for (int p = 0; p < 3; ++p) {
          double v = op.tr[p];
          for (int k = 0; k < 3; ++k) v += op.rot[p][k] * prm[static_cast<std::size_t>(k + 1)].value;
          r[p] = static_cast<float>(v + (p == 0 ? t : 0) + u[p]);
        }
        add(at, r, bs);
        if (basic.Cen != 2) continue;
        // The partner at -(R r + t): waves at the phase 2 pi (Ph + shift - (kx + ky + kz)), negated.
        const auto& dm = basic.dep_matrix(s)[1];
        const auto& M = sf::standard_rotations[static_cast<std::size_t>(std::abs(dm.num) - 1)];
        const double sg = dm.num < 0 ? -1 : 1;
        const double kx = basic.phase_kvectors[1][1].value;
        rvec3 rp{};
        for (int p = 0; p < 3; ++p) {
          double v = -op.tr[p];
          for (int k = 0; k < 3; ++k) v -= op.rot[p][k] * prm[static_cast<std::size_t>(k + 1)].value;
          for (int w = 1; w <= at.Nki; ++w) {
            const int base = 19 + 7 * (w - 1);
            const double al = 2 * M_PI * (kx * t + prm[static_cast<std::size_t>(base + 6)].value + dm.Ph - kx);
            for (int c = 0; c < 3; ++c)
              v -= sg * M[p][c] *
                   (prm[static_cast<std::size_t>(base + c)].value * std::cos(al) +
                    prm[static_cast<std::size_t>(base + 3 + c)].value * std::sin(al)) / ar[c];
          }
          rp[p] = static_cast<float>(v + (p == 0 ? t : 0));
        }
        add(at, rp, bs);
      }
    }
  }
}

TEST_F(Modulated, EqualsTheExplicitSupercell) {
  struct super_case {
    const char* what;
    const char* symbol;
    int n;
    float dep_phase2;
  };
  const super_case cases[] = {
      {"2x1x1, P 1", "P 1", 2, 0.0f},
      {"3x1x1, P 1 2 1 with a phase shift", "P 1 2 1", 3, 0.25f},
      {"2x1x1, P -1", "P -1", 2, 0.0f},
      {"3x1x1, P 1 21/c 1", "P 1 21/c 1", 3, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    modulated_phase(c.symbol, 1.0f / c.n, c.dep_phase2);
    explicit_supercell(c.n);
    const pp::phase_state& ph = rs.phase[1];
    const pp::phase_state& sup = rs.phase[2];
    // The supercell sums over N cells and Cen; stfac's m A is the whole sum,
    // mod_stfac's m times the normalised one (m = Cen here).
    const double cells = c.n * (ph.Cen == 2 ? 2.0 : 1.0);
    fortio::capture_output listing(7);
    int r = 0;
    for (const rvec3& h : std::vector<rvec3>{{1.0f / c.n, 1, 2}, {1, 0, 1}, {-2.0f / c.n, 2, -1}, {2 + 1.0f / c.n, -1, 1}}) {
      ++r;
      const float s2 = s2_of(h);
      float f2_mod = 0, f2 = 0;
      sf::mod_stfac(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2_mod);
      const cplx F_mod(pp::ASFA(r, 1), pp::BSFA(r, 1));
      const rvec3 hs = {h[0] * static_cast<float>(c.n), h[1], h[2]};
      sf::stfac(1, r + 10, 2, sup.Nsym, sup.Nat, ph.Nat, sup.Cen, hs, s2, f2);
      const cplx F(pp::ASFA(r + 10, 1), pp::BSFA(r + 10, 1));
      EXPECT_NEAR(f2_mod * cells * cells, f2, 2e-5 * f2 + 1e-3) << h[0];
      EXPECT_NEAR(std::abs(F_mod * cells / static_cast<double>(ph.sym_factor) - F), 0.0, 2e-5 * std::abs(F) + 1e-3) << h[0];
    }
  }
}

TEST_F(Modulated, WithoutModulationTheSumOfTheOperators) {
  // C 1 2 1 (m = 2) with no waves and no structural vector: N = 1, and the
  // centring multiplier does not enter. The model atom's complex factor
  // (with the f'' of its element) is taken per operator, as stfac takes it.
  fresh_run(1, 1);
  set_phase(1, "C 1 2 1", basic_cell);
  rs.phase[1].Jbt = 15;
  set_species(1, 1, "fe", coef_fe, -1.179f, 3.204f);
  const int a = add_atom(1, "Fe1", "Fe", {0.11f, 0.23f, 0.31f}, 0.6f, 1.0f);
  rs.atom[a].ff_entry[1] = 1;
  const int m = add_atom(1, "Fe2", "SASH", {0.71f, 0.42f, 0.83f}, 0.4f, 1.0f, 4);
  rs.atom[m].ff_entry[1] = -1;
  rs.atom[m].Spc = add_harmonic_set("ylmp", {{0, 0, 1}, {1, 1, 1}});
  for (const auto& [k, v] : std::vector<std::pair<int, float>>{{19, 0.6f}, {20, 1.2f}, {21, 0.8f}, {22, -0.5f}})
    rs.atom[m].atom_param(k).value = v;
  const pp::phase_state& ph = rs.phase[1];
  for (const rvec3& h : std::vector<rvec3>{{1, 1, 2}, {2, 0, 1}, {-1, 3, 1}}) {
    float f2_mod = 0, f2 = 0;
    sf::mod_stfac(1, 1, 1, ph.Nsym, 2, 0, ph.Cen, h, s2_of(h), f2_mod);
    sf::stfac(1, 2, 1, ph.Nsym, 2, 0, ph.Cen, h, s2_of(h), f2);
    EXPECT_NEAR(f2_mod, f2 / ph.sym_factor2, 1e-5 * f2_mod);
    // Both keep m A, m B in ASFA, BSFA.
    EXPECT_NEAR(pp::ASFA(1, 1), pp::ASFA(2, 1), 1e-4);
    EXPECT_NEAR(pp::BSFA(1, 1), pp::BSFA(2, 1), 1e-4);
  }
}

TEST_F(Modulated, OppositeVectorsAndFirstCall) {
  modulated_phase("P 1", 0.5f, 0.0f);
  pp::phase_state& ph = rs.phase[1];
  ph.Nvk = 2;
  ph.nvk_negative = 'Y';
  ph.phase_kvectors[2][1].value = 1.0f / 3;  // the opposite vectors' half: not examined
  auto& mph = rs.atom[1].atom_param[12];
  mph.value = 1.75f;
  refine(mph, 1, 1.0f);
  rs.atom[2].atom_param[12].value = 1.75f;  // not refined
  const rvec3 h = {0.5f, 1, 1};
  float f2 = 0;
  {
    fortio::capture_output listing(7);
    sf::mod_stfac(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2_of(h), f2);
    sf::mod_stfac(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2_of(h), f2);
    EXPECT_EQ(listing.lines(), (std::vector<std::string>{" => Supercell of the modulated phase  1:     2 x     1 x     1 basic cells"}));
  }
  EXPECT_EQ(mph.value, 0.75f);
  EXPECT_EQ(rs.atom[2].atom_param[12].value, 1.75f);
  // The stored contribution: added (divided by m), kept, its imaginary part
  // into the sine sum; PHASEN untouched without Fou.
  const cplx F(pp::ASFA(1, 1), pp::BSFA(1, 1));
  const rvec3 mh = {-h[0], -h[1], -h[2]};
  float f2m = 0;
  sf::mod_stfac(1, 2, 1, ph.Nsym, ph.Nat, 0, ph.Cen, mh, s2_of(mh), f2m);
  const cplx Fm(pp::ASFA(2, 1), pp::BSFA(2, 1));
  rs.phase_pattern[1][1].Irf = 3;
  pp::ASFA(1, 1) = 3.5f;
  pp::BSFA(1, 1) = -1.25f;
  pp::PHASEN(1, 1) = -7.0f;
  sf::mod_stfac(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2_of(h), f2);
  const cplx S(3.5, -1.25);
  EXPECT_NEAR(f2, 0.5 * (std::norm(F + S) + std::norm(Fm + std::conj(S))), 1e-4 * f2);
  EXPECT_EQ(pp::ASFA(1, 1), 3.5f);
  EXPECT_EQ(pp::PHASEN(1, 1), -7.0f);
}

}  // namespace
