// The nuclear structure factor against direct summation by python3-cctbx and
// python3-gemmi (tools/make_structure_factors.py): the Friedel mean and
// |F(h)|^2, m A and m B, the phase angle, stfac_a where it serves; the
// operator ranges of single atoms, stored contributions, the unit
// scatterer and tabulated species.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "look_scatt.h"
#include "refinement_support.h"
#include "structure_factors_mod.h"

namespace {

using namespace refinement_test;
namespace sf = structure_factors_mod;
using cplx = std::complex<double>;

// One scatterer as listed in the fixture. biso counts only while aniso is false; otherwise the six
// beta values describe the displacement. For neutrons fp holds the scattering length and fpp is
// not used.
struct fixture_atom {
  std::string label, type;
  std::array<float, 3> xyz{};
  float biso = 0, occ = 0, fp = 0, fpp = 0;
  bool aniso = false;
  std::array<float, 6> beta{};
};
// fplus is F(h) and fminus is F(-h). Both are stored because f'' makes their moduli differ, so
// neither can be derived from the other.
struct fixture_refl {
  std::array<float, 3> h{};
  float s2 = 0;
  cplx fplus, fminus;
};
// radiation is compared with "neutron" only; any other word is handled as X-rays. oracle merely
// labels failure messages.
struct fixture_structure {
  std::string name, oracle, radiation, group;
  std::array<float, 6> cell{};
  std::vector<fixture_atom> atoms;
  std::vector<fixture_refl> refl;
};

// Reads one keyword record per line. A "structure" line opens a new entry and the lines after it
// fill the last entry, so it must precede its group, cell, atom and refl lines. An unreadable file
// is reported here but still returns an empty list; the caller's count check then ends the test.
std::vector<fixture_structure> load_structures() {
  std::vector<fixture_structure> out;
  std::ifstream in(std::string(TESS_DATA_DIR) + "/structure_factors/direct_sums.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "structure") {
      out.emplace_back();
      is >> out.back().name >> out.back().oracle >> out.back().radiation;
    } else if (kind == "group") {
      // The symbol contains spaces ("P 21 21 21"), so the rest of the line is taken whole after
      // skipping the leading blanks.
      std::getline(is >> std::ws, out.back().group);
    } else if (kind == "cell") {
      for (float& v : out.back().cell) is >> v;
    } else if (kind == "atom") {
      fixture_atom a;
      is >> a.label >> a.type >> a.xyz[0] >> a.xyz[1] >> a.xyz[2] >> a.biso >> a.occ >> a.fp >> a.fpp;
      // The betas are optional trailing columns: if a number follows f'', the atom is anisotropic
      // and five more are read. If none follows, beta stays zero.
      a.aniso = static_cast<bool>(is >> a.beta[0]);
      for (int k = 1; k < 6 && a.aniso; ++k) is >> a.beta[static_cast<std::size_t>(k)];
      out.back().atoms.push_back(a);
    } else if (kind == "refl") {
      fixture_refl r;
      double re, im, rem, imm;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> re >> im >> rem >> imm;
      r.fplus = {re, im};
      r.fminus = {rem, imm};
      out.back().refl.push_back(r);
    }
  }
  return out;
}

// The phase and its atoms in the state, the species looked up in the
// library's tables with the fixture's f' and f'' (X-rays).
void set_structure(const fixture_structure& s) {
  fresh_run(1, 1);
  set_phase(1, s.group, s.cell);
  for (const fixture_atom& fa : s.atoms) {
    // An anisotropic atom is given B = 0, so that its displacement is described by the betas alone
    // and not counted twice.
    const int a = add_atom(1, fa.label, fa.type, fa.xyz, fa.aniso ? 0.0f : fa.biso, fa.occ);
    if (fa.aniso) set_betas(a, fa.beta);
  }
  const bool neutron = s.radiation == "neutron";
  fortio::capture_output listing(7);
  look_scatt::lookup(1, 1, rs.phase[1].Nat, 0, 3, neutron ? 1 : 0);
  // The fixture counts atoms from 0, the state from 1. Atoms sharing a species entry write to the
  // same Dfp and Dfpp, so they need equal values in the fixture; otherwise the last atom would
  // win.
  for (std::size_t i = 0; i < s.atoms.size(); ++i) {
    pp::species_entry& sp = rs.pattern[1].species(rs.atom[i + 1].ff_entry[1]);
    if (neutron) {
      // For neutrons the tabulated length is checked against the fixture and left in place,
      // whereas for X-rays the fixture's f' and f'' replace what the lookup stored.
      EXPECT_NEAR(sp.Dfp, s.atoms[i].fp, 1e-6) << "scattering length of " << s.atoms[i].type;
    } else {
      sp.Dfp = s.atoms[i].fp;
      sp.Dfpp = s.atoms[i].fpp;
    }
  }
}

// Runs stfac_a when reduced is true, else stfac, on phase 1 for reflection slot r. The same call
// also fills ASFA and BSFA at (r, 1), which the test reads afterwards. f2 starts at -1, a value no
// squared modulus can take, so an output left unset shows up.
float call(bool reduced, int r, const std::array<float, 3>& h, float s2) {
  const pp::phase_state& ph = rs.phase[1];
  float f2 = -1;
  (reduced ? sf::stfac_a : sf::stfac)(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  return f2;
}

// Brings an angle difference into [-pi, pi]. PHASEN runs from 0 to 2 pi but std::arg from -pi to
// pi: 6.20 against -0.08 differs by 6.28, which wraps to about -0.003.
double wrapped(double a) { return std::remainder(a, 2 * M_PI); }

TEST(StructureFactor, AgreesWithDirectSummation) {
  const auto structures = load_structures();
  // Without this count a missing or shortened fixture would let the loop pass with little or
  // nothing compared.
  ASSERT_EQ(structures.size(), 19u);
  for (const fixture_structure& s : structures) {
    SCOPED_TRACE(s.name + " " + s.oracle);
    set_structure(s);
    rs.pattern[1].Fou = 1;
    double fmax = 0;
    for (const auto& r : s.refl) fmax = std::max(fmax, std::abs(r.fplus));
    // Tolerances scale with the strongest reflection, since rounding follows the size of the
    // summed terms and not that of a weak result. An error d in F changes |F|^2 by about 2|F|d,
    // hence the factor 4e-6: fmax = 100 gives 2e-4 and 0.04.
    const double tol_f = 2e-6 * fmax, tol_f2 = 4e-6 * fmax * fmax;
    int r = 0;
    for (const fixture_refl& ref : s.refl) {
      ++r;
      SCOPED_TRACE(std::to_string(static_cast<int>(ref.h[0])) + " " + std::to_string(static_cast<int>(ref.h[1])) +
                   " " + std::to_string(static_cast<int>(ref.h[2])));
      // std::norm is the squared modulus: F(h) = 3+4i and F(-h) = 3-2i give (25 + 13) / 2 = 19.
      const double friedel = 0.5 * (std::norm(ref.fplus) + std::norm(ref.fminus));
      const float f2 = call(false, r, ref.h, ref.s2);
      EXPECT_NEAR(f2, friedel, tol_f2);
      EXPECT_NEAR(pp::ASFA(r, 1), ref.fplus.real(), tol_f);
      EXPECT_NEAR(pp::BSFA(r, 1), ref.fplus.imag(), tol_f);
      // The phase of a nearly vanishing F is mostly rounding, so weak reflections are skipped. The
      // allowed angle error grows as 1/|F|, from 2e-5 at fmax to 0.02 rad at this threshold.
      if (std::abs(ref.fplus) > 1e-3 * fmax) {
        EXPECT_GE(pp::PHASEN(r, 1), 0.0f);
        EXPECT_LT(pp::PHASEN(r, 1), 2 * M_PI);
        EXPECT_NEAR(wrapped(pp::PHASEN(r, 1) - std::arg(ref.fplus)), 0.0, 2e-5 * fmax / std::abs(ref.fplus));
      }
      // stfac_a computes the same for these plain phases.
      EXPECT_NEAR(call(true, r, ref.h, ref.s2), f2, 1e-6 * std::max(1.0, static_cast<double>(f2)));
      // Single-crystal data: |F(h)|^2.
      rs.phase_pattern[1][1].Irf = 4;
      EXPECT_NEAR(call(false, r, ref.h, ref.s2), std::norm(ref.fplus), tol_f2);
      EXPECT_NEAR(call(true, r, ref.h, ref.s2), std::norm(ref.fplus), tol_f2);
      rs.phase[1].int_data_kind = 2;  // flipping-ratio data keep the Friedel mean
      EXPECT_NEAR(call(false, r, ref.h, ref.s2), friedel, tol_f2);
      // Both switches go back to 0 because the next reflection starts by expecting the Friedel
      // mean.
      rs.phase[1].int_data_kind = 0;
      rs.phase_pattern[1][1].Irf = 0;
    }
  }
}

// One acentric structure (P 21 21 21) with anomalous scattering, by hand.
class StructureFactorCases : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    pravon_test::scratch_test::SetUp();
    fresh_run(1, 1);
    set_phase(1, "P 21 21 21", {7.1f, 8.3f, 9.5f, 90, 90, 90});
    set_species(1, 1, "s   ", coef_s, 0.319f, 0.557f);
    set_species(1, 2, "o   ", coef_o, 0.047f, 0.032f);
    add_atom(1, "S1", "S", {0.1237f, 0.2876f, 0.0412f}, 1.25f, 1.0f);
    add_atom(1, "O1", "O", {0.8123f, 0.7011f, 0.4433f}, 2.1f, 0.9f);
    // Entry numbers equal atom numbers here; explicit_sum relies on this when it takes f'' from
    // species i + 1.
    rs.atom[1].ff_entry[1] = 1;
    rs.atom[2].ff_entry[1] = 2;
  }
  // F(h) of the atoms summed explicitly over the listed operators of each atom.
  cplx explicit_sum(const std::array<float, 3>& h, float s2, const std::vector<std::vector<int>>& ops,
                    const std::vector<double>& f_of_atom) {
    cplx F = 0;
    for (int i = 0; i < 2; ++i) {
      // Parameters 1 to 3 are the coordinates, 4 is B and 5 the occupancy. The weight w carries f0
      // + f' and v carries f'', both with the same damping and occupancy.
      const auto& prm = rs.atom[i + 1].atom_param;
      const pp::species_entry& sp = rs.pattern[1].species(i + 1);
      const double w = f_of_atom[static_cast<std::size_t>(i)] * std::exp(-prm[4].value * s2) * prm[5].value;
      const double v = sp.Dfpp * std::exp(-prm[4].value * s2) * prm[5].value;
      // Operators are numbered from 1; an empty list makes the atom contribute nothing.
      for (int o : ops[static_cast<std::size_t>(i)]) {
        const auto& op = rs.phase[1].phase_spacegroup.operators[static_cast<std::size_t>(o - 1)];
        double arg = 0;
        for (int j = 0; j < 3; ++j) {
          double hr = 0;
          // Uses h.(Rx + t) = (hR).x + h.t, so the index is rotated once per operator and the
          // coordinates stay as they are.
          for (int k = 0; k < 3; ++k) hr += h[static_cast<std::size_t>(k)] * op.rot[k][j];
          arg += hr * prm[static_cast<std::size_t>(j + 1)].value + h[static_cast<std::size_t>(j)] * op.tr[j];
        }
        // The f'' part stays +i v whatever the sign of h, so calling this with -h gives the true
        // F(-h) and not the conjugate of F(h).
        F += cplx(w, v) * std::exp(cplx(0, 2 * M_PI * arg));
      }
    }
    return F;
  }
  // Four Gaussians plus a constant, with coefficients counted from 1, and f' added; f'' is left to
  // explicit_sum.
  double f0(int s, float s2) {
    const auto& k = rs.pattern[1].species(s).species_coef;
    return k[1] * std::exp(-k[2] * s2) + k[3] * std::exp(-k[4] * s2) + k[5] * std::exp(-k[6] * s2) +
           k[7] * std::exp(-k[8] * s2) + k[9] + rs.pattern[1].species(s).Dfp;
  }
};

TEST_F(StructureFactorCases, OperatorRangesOfSingleAtoms) {
  struct range_case {
    int in, fin;
    std::vector<int> ops;
  };
  // In = 0 selects all operators whatever Fin is. Otherwise In to Fin are used together with the
  // identity, which counts once even if the range includes it: 3 to 4 gives 1, 3, 4 and 1 to 2
  // gives 1, 2. An inverted range such as 4 to 3 drops the atom entirely, identity included.
  const range_case cases[] = {{0, 0, {1, 2, 3, 4}}, {3, 4, {1, 3, 4}}, {1, 2, {1, 2}}, {2, 2, {1, 2}}, {0, 3, {1, 2, 3, 4}},
                              {4, 3, {}}};
  const std::array<float, 3> h = {1, 2, 3};
  const float s2 = 0.04f;
  rs.pattern[1].Fou = 0;
  for (const auto& c : cases) {
    rs.atom[1].In = c.in;
    rs.atom[1].Fin = c.fin;
    // Atom 2 keeps its full operator list, so the expected sum is nonzero even when atom 1 is
    // dropped.
    const cplx F = explicit_sum(h, s2, {c.ops, {1, 2, 3, 4}}, {f0(1, s2), f0(2, s2)});
    float f2 = 0;
    sf::stfac(1, 1, 1, 4, 2, 0, 1, h, s2, f2);
    EXPECT_NEAR(pp::ASFA(1, 1), F.real(), 2e-5 * std::abs(F) + 1e-5) << c.in << " " << c.fin;
    EXPECT_NEAR(pp::BSFA(1, 1), F.imag(), 2e-5 * std::abs(F) + 1e-5) << c.in << " " << c.fin;
  }
}

TEST_F(StructureFactorCases, StoredContributionIsAddedNotAccumulated) {
  const std::array<float, 3> h = {2, 1, 1};
  const float s2 = 0.05f;
  float f2 = 0;
  sf::stfac(1, 3, 1, 4, 2, 0, 1, h, s2, f2);
  // The bare F(h) must be copied now, because the loop below overwrites these same slots with the
  // stored contribution.
  const cplx F(pp::ASFA(3, 1), pp::BSFA(3, 1));
  const cplx stored(12.5, -4.0);  // m A, m B of the reflection list (m = 1 here)
  rs.pattern[1].Fou = 1;
  for (int irf : {3, -4}) {
    rs.phase_pattern[1][1].Irf = irf;
    pp::ASFA(3, 1) = static_cast<float>(stored.real());
    pp::BSFA(3, 1) = static_cast<float>(stored.imag());
    // The second pass would start from a larger stored value if either routine wrote its total
    // back.
    for (int repeat = 0; repeat < 2; ++repeat) {
      // stfac adds the stored imaginary part as an anomalous term (to Vc),
      // stfac_a as a part of F(h) (to Ws); both keep ASFA and BSFA.
      float a = 0, b = 0;
      sf::stfac(1, 3, 1, 4, 2, 0, 1, h, s2, a);
      sf::stfac_a(1, 3, 1, 4, 2, 0, 1, h, s2, b);
      EXPECT_EQ(pp::ASFA(3, 1), static_cast<float>(stored.real()));
      EXPECT_EQ(pp::BSFA(3, 1), static_cast<float>(stored.imag()));
      // |F(h) + stored|^2 and |F(-h) + ...|^2 with the stored part kept or conjugated
      const cplx Fm = explicit_sum({-h[0], -h[1], -h[2]}, s2, {{1, 2, 3, 4}, {1, 2, 3, 4}}, {f0(1, s2), f0(2, s2)});
      // Irf -4 (int_data_kind 0): single-crystal data, |F(h) + stored|^2.
      const double single = std::norm(F + stored);
      // At -h the anomalous reading keeps 12.5 - 4i, while the structural reading below conjugates
      // it to 12.5 + 4i. The two differ only in the Friedel mean; for Irf -4 only F(h) enters.
      const double as_anomalous = irf == 3 ? 0.5 * (single + std::norm(Fm + stored)) : single;
      const double as_structure = irf == 3 ? 0.5 * (single + std::norm(Fm + std::conj(stored))) : single;
      EXPECT_NEAR(a, as_anomalous, 1e-4 * as_anomalous) << irf;
      EXPECT_NEAR(b, as_structure, 1e-4 * as_structure) << irf;
      // The phase belongs to the total F + stored, although ASFA and BSFA still hold the stored
      // part alone.
      EXPECT_NEAR(std::remainder(pp::PHASEN(3, 1) - std::arg(F + stored), 2 * M_PI), 0.0, 1e-4);
    }
  }
}

TEST_F(StructureFactorCases, UnitScattererAndTabulatedSpecies) {
  const std::array<float, 3> h = {1, 1, 2};
  const float s2 = 0.0625f;  // sin(theta)/lambda = 0.25: x = 500
  rs.pattern[1].Fou = 0;
  // Species 2 as a tabulated curve: 10 at x = 400, 6 at x = 600 -> 8.
  rs.pattern[1].Nsc = -2;
  set_tabulated(1, 2, {{400, 10}, {600, 6}});
  // f' is added to the interpolated curve as well: 8 + 0.5 is the 8.5 given to explicit_sum.
  rs.pattern[1].species[2].Dfp = 0.5f;
  rs.atom[1].ff_entry[1] = 0;  // unit scatterer: f = 1, no f''
  rs.pattern[1].species[1].Dfpp = 0;
  cplx F = explicit_sum(h, s2, {{1, 2, 3, 4}, {1, 2, 3, 4}}, {1.0, 8.5});
  // explicit_sum takes f'' from the species: the unit scatterer has none
  float f2 = 0;
  sf::stfac(1, 1, 1, 4, 2, 0, 1, h, s2, f2);
  EXPECT_NEAR(pp::ASFA(1, 1), F.real(), 1e-4 * std::abs(F));
  EXPECT_NEAR(pp::BSFA(1, 1), F.imag(), 1e-4 * std::abs(F));
  // stfac_a sends such a phase to stfac.
  float f2a = 0;
  sf::stfac_a(1, 1, 1, 4, 2, 0, 1, h, s2, f2a);
  EXPECT_EQ(f2a, f2);
}

TEST_F(StructureFactorCases, EmptyPhaseAndNoDerivativesWithoutRefinement) {
  const std::array<float, 3> h = {1, 0, 0};
  float f2 = -1;
  // Nonzero starting values show that a call with zero atoms clears the slots and does not just
  // leave them.
  pp::ASFA(2, 1) = 7;
  pp::BSFA(2, 1) = 7;
  sf::stfac(1, 2, 1, 4, 0, 0, 1, h, 0.01f, f2);
  EXPECT_EQ(f2, 0.0f);
  EXPECT_EQ(pp::ASFA(2, 1), 0.0f);
  EXPECT_EQ(pp::BSFA(2, 1), 0.0f);
  // Refined slots but n_refined = 0, or |Cry| = 2: DERIV untouched.
  refine(rs.atom[1].atom_param[1], 1, 1.0f);
  for (int cry : {0, 2}) {
    // Each pass has a single reason to skip derivatives: no refined parameters with Cry 0, or Cry
    // 2 with one refined parameter.
    rs.n_refined = cry == 0 ? 0 : 1;
    rs.Cry = cry;
    pp::DERIV(1) = 0;
    sf::stfac(1, 2, 1, 4, 2, 0, 1, h, 0.01f, f2);
    EXPECT_EQ(pp::DERIV(1), 0.0f) << cry;
    EXPECT_GT(f2, 0.0f);
  }
}

}  // namespace
