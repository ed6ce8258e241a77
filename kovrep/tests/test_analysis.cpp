// The per-site analysis in process: published decompositions, the
// space-group line of the blocks, the refusals (an image that is no atom of
// the site, a representation beyond the capacity of the tables), one
// integer tolerance whatever ran before, the scaling of basis vectors and
// the independence test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "TSLB_math_gen.h"
#include "fortio.h"
#include "karep_proc.h"
#include "kovrep_output_reader.h"
#include "kovrep_run.h"
#include "kovrep_span.h"
#include "mod_kovrep.h"
#include "symmetry_var.h"

namespace {

// The state of the test's last run, fresh for each run.
kovrep::kovrep_state ks;

namespace mk = mod_kovrep;
using kovrep_test::cplx;

struct outcome {
  int status = 0;
  std::vector<std::string> out, listing, block;
};

outcome run_input(const std::string& text) {
  std::ofstream("job.smb") << text;
  std::filesystem::remove("job.bsr");
  std::filesystem::remove("job.pn");
  outcome o;
  fortio::capture_output cap;
  ks = kovrep::kovrep_state();
  o.status = kovrep::run(ks, std::vector<std::string>{"job"});
  o.out = cap.lines();
  o.listing = kovrep_test::read_lines("job.bsr");
  o.block = kovrep_test::read_lines("job.pn");
  return o;
}

bool has_line(const std::vector<std::string>& v, const std::string& l) {
  return std::find(v.begin(), v.end(), l) != v.end();
}

// N_nu of every site from the " -> GAMMA: " text of the listing.
std::vector<std::vector<int>> multiplicities(const std::vector<std::string>& listing) {
  std::vector<std::vector<int>> sites;
  std::string text;
  bool in = false;
  for (const auto& l : listing) {
    if (kovrep_test::starts(l, " -> GAMMA: ")) {
      in = true;
      text = l.substr(11);
    } else if (in && kovrep_test::starts(l, std::string(11, ' '))) {
      text += l.substr(11);
    } else if (in) {
      in = false;
      std::vector<int> n;
      const std::regex term(R"(\+ *(\d+) Irep_k\( *\d+\))");
      for (std::sregex_iterator it(text.begin(), text.end(), term), end; it != end; ++it)
        n.push_back(std::stoi((*it)[1]));
      sites.push_back(n);
    }
  }
  return sites;
}

// The element of G_k with the rotation, 0-based; -1 when none.
int element(const mk::imat3& r) {
  for (int g = 0; g < ks.sym.ngk; ++g)
    if (ks.rep.gk_rot[g] == r) return g;
  return -1;
}

double character(int nu, int g) { return ks.sym.char_mod[nu][g]; }

TEST(Analysis, PublishedDecompositions) {
  // Bertaut, Acta Cryst. A24 (1968) 217; Izyumov, Naish and Ozerov, Neutron
  // Diffraction of Magnetic Materials (1991). The irreps are told apart by
  // their characters, the numbering of the tables aside.
  const mk::imat3 inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const mk::imat3 mirror_y = {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  using rule = std::function<int(int nu)>;
  struct row {
    std::string name, input;
    std::vector<rule> sites;
  };
  const std::string pnma = "SPGR P n m a\nKVEC 0 0 0 GM\nKOVRE AXIAL\n";
  const row rows[] = {
      // Hematite, Fe on 12c: every one-dimensional irrep once, every
      // two-dimensional one twice.
      {"R -3 c, 12c",
       "SPGR R -3 c\nKVEC 0 0 0 GM\nKOVRE AXIAL\nATOM Fe Fe 0 0 0.3553\n",
       {[](int nu) { return ks.rep.irrep_dim[nu] == 1 ? 1 : 2; }}},
      // Orthoferrite rare earth on 4c (site symmetry .m.): the irreps odd
      // under m_y twice, the others once.
      {"P n m a, 4c", pnma + "ATOM R R 0.05 0.25 0.99\n", {[&](int nu) {
         return character(nu, element(mirror_y)) < 0 ? 2 : 1;
       }}},
      // Orthoferrite iron on 4b (a centre of symmetry): the irreps even
      // under the inversion three times, the others never.
      {"P n m a, 4b", pnma + "ATOM Fe Fe 0 0 0.5\n", {[&](int nu) {
         return character(nu, element(inversion)) > 0 ? 3 : 0;
       }}},
      // MnSi, the helix along [111] (k = (d,d,d)): 4a splits into the atom on
      // the threefold axis, with each irrep of G_k = 3 once, and the other
      // three atoms, with each three times.
      {"P 21 3, 4a, k = (d,d,d)",
       "SPGR P 21 3\nKVEC 0.0144 0.0144 0.0144 LD\nKOVRE AXIAL\nATOM Mn Mn 0.138 0.138 0.138\n",
       {[](int) { return 1; }, [](int) { return 3; }}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const outcome o = run_input(r.input);
    ASSERT_EQ(o.status, 0);
    const auto n = multiplicities(o.listing);
    ASSERT_EQ(n.size(), r.sites.size());
    for (std::size_t s = 0; s < n.size(); ++s) {
      ASSERT_EQ(static_cast<int>(n[s].size()), ks.sym.nirr);
      for (int nu = 0; nu < ks.sym.nirr; ++nu)
        EXPECT_EQ(n[s][static_cast<std::size_t>(nu)], r.sites[s](nu)) << "site " << s + 1 << " irrep " << nu + 1;
    }
    EXPECT_TRUE(std::none_of(o.out.begin(), o.out.end(),
                             [](const std::string& l) { return l.find("Warning") != std::string::npos; }));
  }
}

TEST(Analysis, SpaceGroupLineOfTheBlockCarriesTheLatticeOfTheGroup) {
  // The refinement program takes the centring from the symbol's first
  // letter and builds the group from the SYMM lines: the line holds the
  // lattice of the group as built, whatever form the input gave it in.
  struct row {
    std::string group, line;
  };
  const row rows[] = {
      {"SPGR P n m a", "P -1"},
      {"SPGR 62", "P -1"},                                  // a number
      {"SPGR -P 2ac 2n", "P -1"},                           // a Hall symbol
      {"GEN  -x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z", "P -1"},  // generators only
      {"SPGR I a -3 d", "I -1"},
      {"SPGR R -3 c", "R -1"},                              // hexagonal axes
      {"SPGR R -3 c:R", "P -1"},                            // rhombohedral axes: primitive
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.group);
    const outcome o = run_input("TITLE t\n" + r.group + "\nKVEC 0 0 0 GM\nATOM A A 0.1 0.2 0.3\n");
    ASSERT_EQ(o.status, 0);
    const auto blocks = kovrep_test::read_pn("job.pn");
    ASSERT_FALSE(blocks.empty());
    for (const auto& b : blocks)
      EXPECT_EQ(b.group_line, fortio::fixlen(r.line, 20) + "     <--Space group symbol for hkl generation");
  }
}

TEST(Analysis, AnImageThatIsNoAtomOfTheSiteStopsTheRun) {
  // Two of the four 4b atoms of Pnma: the identity and the 2_1 along z reach
  // them, the 2_1 along y carries the first onto an atom that is not listed.
  const outcome o = run_input("SPGR P n m a\nKVEC 0 0 0 GM\nSUBL Fe 2\n    0 0 0.5\n    0.5 0 0\n");
  EXPECT_EQ(o.status, 1);
  const std::string message = " => No returning vector: the image (  0.0000  0.5000 -0.5000) of atom  1 of site  1"
                              " by SYMM_K( 3) -x,y+1/2,-z is no atom of the site";
  EXPECT_TRUE(has_line(o.out, message));
  EXPECT_TRUE(has_line(o.listing, message));
  EXPECT_TRUE(has_line(o.listing, " => Check the list of atoms in your input file!"));
  EXPECT_EQ(o.out.back(), " => The program has finished with errors!");
  EXPECT_FALSE(has_line(o.listing, " => Decomposition of the Magnetic/Mechanic representation:"));
}

TEST(Analysis, RepresentationBeyondTheCapacityIsRefusedWithTheLimit) {
  // I a -3 d at H, a general position of 48 atoms: the six-dimensional irrep
  // needs 108 basis functions, more than the 36 coefficient letters; the
  // two-dimensional ones get their 12, the most the refinement program
  // takes.
  const outcome o = run_input("SPGR I a -3 d\nKVEC 0 0 1 H\nKOVRE AXIAL\nATOM Fe Fe 0.11 0.23 0.37\n");
  ASSERT_EQ(o.status, 0);
  const std::string refusal = " => IRrep( 4) of site  1: more than 36 basis functions are needed: the limit is 36"
                              " (one coefficient letter each); its basis functions are not given";
  for (const auto* v : {&o.out, &o.listing, &o.block}) EXPECT_TRUE(has_line(*v, refusal));
  const auto blocks = kovrep_test::read_pn("job.pn");
  ASSERT_EQ(blocks.size(), 3u);
  for (const auto& b : blocks) {
    EXPECT_NE(b.irrep, 4);
    EXPECT_EQ(b.n_bas(), 12);
    EXPECT_TRUE(b.errors.empty());
  }
  EXPECT_EQ(o.out.back(), " => Normal End ... Results in file: job.bsr");

  // k = 0: three-dimensional irreps with 27 basis functions get their whole
  // block, and the warning that the refinement program takes at most 12.
  const outcome g = run_input("SPGR I a -3 d\nKVEC 0 0 0 GM\nKOVRE AXIAL\nATOM Fe Fe 0.11 0.23 0.37\n");
  ASSERT_EQ(g.status, 0);
  const std::string warning =
      " => Warning! 27 basis functions: the refinement program takes at most 12 per representation";
  EXPECT_EQ(std::count(g.out.begin(), g.out.end(), warning), 4);
  EXPECT_EQ(std::count(g.block.begin(), g.block.end(), warning), 4);
  for (const auto& b : kovrep_test::read_pn("job.pn")) EXPECT_TRUE(b.errors.empty()) << b.irrep;
}

TEST(Analysis, OneIntegerToleranceWhateverRanBefore) {
  // The multiplicities of Pnma 4b with the character of irrep 1 at the
  // identity moved off its value, so that N_1 is off an integer by 0.0015
  // (within the analysis tolerance 0.002) or by 0.0030 (beyond it). The
  // verdict does not depend on the tolerance an earlier step left in force.
  for (const float shift : {0.0010f, 0.0020f}) {
    for (const float left : {0.0005f, 0.001f, 0.002f, 0.01f}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + " tolerance left " + std::to_string(left));
      ASSERT_EQ(run_input("SPGR P n m a\nKVEC 0 0 0 GM\nKOVRE AXIAL\nATOM Fe Fe 0 0 0.5\n").status, 0);
      ks.sym.char_mod[0][0] += shift;
      math_gen::set_epsg(left);
      fortio::capture_output cap;
      std::ostringstream listing;
      fortio::redirect_unit(mk::listing_unit, listing);
      mk::trans(ks, 1);
      mk::decomp(ks);
      fortio::restore_unit(mk::listing_unit);
      const auto out = cap.lines();
      const bool warned = std::any_of(out.begin(), out.end(), [](const std::string& l) {
        return kovrep_test::starts(l, " => Warning! Non-integer N_nu! ->");
      });
      EXPECT_EQ(warned, shift > 0.0015f);
    }
  }
}

TEST(Analysis, ScalingOfBasisVectors) {
  // One atom; the parts of the vector, what it becomes and the constants.
  struct row {
    std::string name;
    std::vector<cplx> in, out;
    std::vector<double> constants;
  };
  const double s3 = std::sqrt(3.0) / 2.0;
  const row rows[] = {
      {"rational, by its smallest part", {0.3333333, -0.6666667, 0}, {1, -2, 0}, {}},
      {"rational, imaginary", {0, cplx(0, 0.5), 0}, {0, cplx(0, 1), 0}, {}},
      {"not rational: kept, two constants", {0.5, -0.25, 0}, {0.5, -0.25, 0}, {0.5, 0.25}},
      {"largest integral part below 1", {s3, 0.5, 0}, {s3, 0.5, 0}, {s3, 0.5}},
      {"by its largest integral part", {2, 2 * s3, 0}, {1, s3, 0}, {s3}},
      // 0.5 and 1/3 give 1.5 and 1: the 1.5 is named, so that the text of
      // the coefficient carries it.
      {"rational with a part left over", {0.5, 0.3333333, 0}, {1.5, 1, 0}, {1.5}},
      {"constants equal within 0.001", {cplx(0.5, 0.5004), cplx(0.8660254, -0.5), 0},
       {cplx(0.5, 0.5004), cplx(0.8660254, -0.5), 0}, {0.5, s3}},
  };
  math_gen::set_epsg(mk::analysis_tolerance);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    mk::basis_vectors b = {r.in};
    std::vector<double> constants;
    mk::scale_basis(b, constants);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(std::abs(b[0][k] - r.out[k]), 1e-6) << k;
    ASSERT_EQ(constants.size(), r.constants.size());
    for (std::size_t k = 0; k < constants.size(); ++k) EXPECT_NEAR(constants[k], r.constants[k], 1e-6);
  }
  // Constants are shared by the vectors of one representation.
  mk::basis_vectors two = {{0.5, 0, 0}, {0, 0.5004, s3}};
  std::vector<double> constants;
  mk::scale_basis(two, constants);
  EXPECT_EQ(constants.size(), 2u);
  EXPECT_EQ(mk::constant_name(0), "r0");
  EXPECT_EQ(mk::constant_name(10), "p0");
  EXPECT_EQ(mk::constant_name(49), "t9");
}

TEST(Analysis, IndependenceIsRelativeToTheLengthOfTheVectors) {
  using v = std::vector<cplx>;
  const double noise = 1e-7;  // the rounding of single-precision matrices
  struct row {
    std::string name;
    std::vector<v> accepted;
    v candidate;
    bool independent;
  };
  const row rows[] = {
      {"a complex multiple", {{1, cplx(0, 1), 0}}, {cplx(0, 2), -2, 0}, false},
      {"a large multiple with rounding", {{48, 24, 0, 0}},
       {48 * (1 + noise), 24 * (1 - noise), 48 * noise, 0}, false},
      {"a combination with rounding", {{1, 0, 1}, {0, 1, -1}}, {3 + noise, 2, 1 - noise}, false},
      {"a small independent vector", {{1, 0, 0}}, {1e-7, 1e-7, 0}, true},
      {"the zero vector", {}, {0, 0, 0}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    kovrep::span_builder s;
    for (const auto& a : r.accepted) ASSERT_TRUE(s.add(a));
    EXPECT_EQ(s.add(r.candidate), r.independent);
    EXPECT_EQ(s.size(), static_cast<int>(r.accepted.size()) + (r.independent ? 1 : 0));
  }
}

}  // namespace
