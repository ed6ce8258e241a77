// The analysis of a site against an independent computation
// (tools/make_kovrep_modes.py: GAP characters, cctbx cosets, numpy): for a
// table of groups, propagation vectors and sites, the multiplicities of the
// irreducible representations in GAMMA and in the permutation
// representation, and the basis functions of every block of the .pn file:
// d N_nu of them, independent, each in the range of the oracle's projector
// of its representation. Each coefficient expression of the listing,
// evaluated with the listed constants, gives the block's numbers.
#include <gtest/gtest.h>

#include "kovrep_irreps_harness.h"
#include "kovrep_output_reader.h"
#include "kovrep_run.h"
#include "kovrep_span.h"

namespace {

// The state of the test's last run, fresh for each run.
kovrep::kovrep_state ks;

using kovrep_test::cplx;

struct mode_irrep {
  int d = 0, n = 0, n_perm = 0, rank = 0;
  std::vector<cplx> chi;
  std::vector<std::vector<cplx>> span;  // orthonormal basis of the projector's range
};

struct mode_case {
  std::string title;
  int group = 0;
  kovrep_test::rvec3 k{};
  bool axial = false;
  std::vector<std::array<double, 3>> atoms;
  std::vector<kovrep_test::imat3> rot;
  std::vector<std::array<int, 3>> t24;
  std::vector<mode_irrep> irreps;
};

std::vector<mode_case> load() {
  std::vector<mode_case> cases;
  for (const auto& line : kovrep_test::read_lines(std::string(TESS_DATA_DIR) + "/kovrep/modes.txt")) {
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "case") {
      mode_case c;
      c.title = line;
      std::string k[3], word, x, y, z, vectors;
      is >> c.group >> k[0] >> k[1] >> k[2] >> word >> x >> y >> z >> vectors;
      c.k = {kovrep_test::fraction(k[0]), kovrep_test::fraction(k[1]), kovrep_test::fraction(k[2])};
      c.axial = vectors == "axial";
      cases.push_back(c);
    } else if (kind == "atom") {
      std::array<double, 3> a{};
      is >> a[0] >> a[1] >> a[2];
      cases.back().atoms.push_back(a);
    } else if (kind == "elem") {
      kovrep_test::read_operator(is, cases.back().rot, cases.back().t24);
    } else if (kind == "irrep") {
      mode_irrep ir;
      is >> ir.d >> ir.n >> ir.n_perm >> ir.rank;
      for (double re, im; is >> re >> im;) ir.chi.emplace_back(re, im);
      cases.back().irreps.push_back(ir);
    } else if (kind == "span") {
      std::vector<cplx> v;
      for (double re, im; is >> re >> im;) v.emplace_back(re, im);
      cases.back().irreps.back().span.push_back(v);
    }
  }
  return cases;
}

// |psi - Q Q^H psi| / |psi| for the orthonormal columns Q.
double outside(const std::vector<cplx>& psi, const std::vector<std::vector<cplx>>& q) {
  std::vector<cplx> r = psi;
  for (const auto& col : q) {
    cplx c{};
    for (std::size_t k = 0; k < r.size(); ++k) c += std::conj(col[k]) * psi[k];
    for (std::size_t k = 0; k < r.size(); ++k) r[k] -= c * col[k];
  }
  double a = 0.0, b = 0.0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    a += std::norm(r[k]);
    b += std::norm(psi[k]);
  }
  return std::sqrt(a / b);
}

// The case as a job whose site is the oracle's orbit, in its order.
void write_job(const mode_case& c) {
  std::ofstream f("modes.smb");
  f << "TITLE " << c.title << "\nSPGR " << c.group << "\n";
  f << "KVEC " << fortio::write_str("(3f10.6)", c.k) << " GP\n";
  f << (c.axial ? "KOVRE AXIAL\n" : "KOVRE\n");
  f << "SUBL S " << c.atoms.size() << "\n";
  for (const auto& a : c.atoms) f << "    " << fortio::write_str("(3f10.6)", a) << "\n";
}

TEST(ModesOracle, DecompositionAndBasisFunctionsOfEverySite) {
  const auto cases = load();
  ASSERT_GE(cases.size(), 15u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    write_job(c);
    int status = 0;
    std::vector<std::string> out;
    {
      fortio::capture_output cap;
      ks = kovrep::kovrep_state();
      status = kovrep::run(ks, std::vector<std::string>{"modes"});
      out = cap.lines();
    }
    ASSERT_EQ(status, 0);
    // No multiplicity off an integer, no count of basis functions off d N_nu.
    for (const auto& l : out)
      EXPECT_TRUE(l.find("N_nu") == std::string::npos && l.find("basis functions than") == std::string::npos) << l;

    const auto elems = kovrep_test::snapshot(ks);
    const auto match =
        kovrep_test::match_irreps(kovrep_test::run_characters(ks), elems, c.k, c.rot, c.t24, [&] {
          std::vector<std::vector<cplx>> chi;
          for (const auto& ir : c.irreps) chi.push_back(ir.chi);
          return chi;
        }());
    int contained = 0;
    for (int nu = 0; nu < ks.sym.nirr; ++nu) {
      ASSERT_GE(match[nu], 0) << "irrep " << nu + 1;
      const auto& ir = c.irreps[static_cast<std::size_t>(match[nu])];
      EXPECT_EQ(ks.kov.n_nu[nu], ir.n) << "N_nu of irrep " << nu + 1;
      EXPECT_EQ(ks.kov.n_nu_perm[nu], ir.n_perm) << "N_nu(Perm) of irrep " << nu + 1;
      if (ir.n > 0) ++contained;
    }

    const auto blocks = kovrep_test::read_pn("modes.pn");
    const auto sections = kovrep_test::read_sections("modes.bsr");
    ASSERT_EQ(static_cast<int>(blocks.size()), contained);
    ASSERT_EQ(sections.size(), blocks.size());
    for (std::size_t ib = 0; ib < blocks.size(); ++ib) {
      const auto& b = blocks[ib];
      SCOPED_TRACE("block of irrep " + std::to_string(b.irrep));
      EXPECT_TRUE(b.errors.empty()) << b.errors.front();
      const auto& ir = c.irreps[static_cast<std::size_t>(match[b.irrep - 1])];
      EXPECT_EQ(b.n_bas(), ir.d * ir.n);
      EXPECT_EQ(b.counts[0], static_cast<int>(c.atoms.size()));
      kovrep::span_builder independent(1e-3);
      for (int v = 0; v < b.n_bas(); ++v) {
        const auto psi = b.vector(v);
        EXPECT_LT(outside(psi, ir.span), 1e-3) << "basis function " << v + 1;
        EXPECT_TRUE(independent.add(psi)) << "basis function " << v + 1;
      }
      // The coefficient expressions give the same numbers.
      const auto& sec = sections[ib];
      ASSERT_EQ(sec.irrep, b.irrep);
      ASSERT_EQ(sec.sk.size(), c.atoms.size());
      for (std::size_t a = 0; a < sec.sk.size(); ++a) {
        const kovrep_test::sk_value sk(sec.sk[a], sec.constants);
        ASSERT_TRUE(sk.ok()) << sec.sk[a];
        for (int v = 0; v < b.n_bas(); ++v) {
          const auto val = sk.of(mod_kovrep::coefficient_letters[static_cast<std::size_t>(v)]);
          for (int comp = 0; comp < 3; ++comp)
            EXPECT_LT(std::abs(val[comp] - b.components[a][static_cast<std::size_t>(3 * v + comp)]), 2e-3)
                << "Sk(" << a + 1 << ") = " << sec.sk[a] << ", letter " << v + 1 << ", component " << comp + 1;
        }
      }
    }
  }
}

}  // namespace
