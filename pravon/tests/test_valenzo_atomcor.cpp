// The structure file and bond-valence run (valenzo) and the atom coordinate
// file (atomcor) of a phase: the corundum job of the bundled example set up
// in process, against python3-gemmi's orbits and distances
// (tools/make_atm_orbits.py, tools/make_valenzo_reference.py); small phases
// built by hand for the layouts and the reduction rules.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "TSLB_atom_mod.h"
#include "TSLB_form_cif.h"
#include "fexpu_valenzo.h"
#include "corundum_job_support.h"
#include "crystal_components_fixture.h"
#include "pnutil.h"

namespace {

using namespace pravon_test;
namespace pp = pravon_params;
using rvec3 = std::array<float, 3>;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "structure_files";

std::vector<std::vector<std::string>> rows(const fs::path& path) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : file_lines(path)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::vector<std::string> r;
    for (std::string w; in >> w;) r.push_back(w);
    out.push_back(r);
  }
  return out;
}

bool same_mod1(const rvec3& a, const rvec3& b, float tol = 2e-4f) {
  for (int i = 0; i < 3; ++i) {
    float d = std::fabs(a[i] - b[i]);
    d = std::min(d, 1.0f - d);
    if (d > tol) return false;
  }
  return true;
}

// The bond-valence request of the corundum phase: Al+3 and O-2.
void ask_bond_valence(pp::phase_state& ph) {
  ph.BVS_flag = "BVS";
  ph.N_cations = 1;
  ph.N_anions = 1;
  ph.Tolerance = 20.0f;
  ph.cation_names[1] = "AL+3";
  ph.anion_names[1] = "O-2";
}

class Corundum : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    corundum_job::set_up("cor");
  }
  void TearDown() override {
    fortio::close(7);
    scratch_test::TearDown();
  }
};

// Every image of the short layout, as a set modulo 1, is gemmi's orbit; the
// phase's operator table is the same after the call.
TEST_F(Corundum, AtomFileHoldsTheOrbitsOfEveryAtom) {
  auto& ph = pp::refinement_state.phase[1];
  ph.Jdi = 2;  // the inversion and centring images complete the cell
  const auto ops_before = ph.phase_symop;
  const int nsym_before = ph.Nsym;
  EXPECT_EQ(atomcor(1, 0), 0);
  EXPECT_EQ(ph.Nsym, nsym_before);
  for (int s = 1; s <= nsym_before; ++s) {
    EXPECT_EQ(ph.phase_symop[s].num, ops_before[s].num);
    EXPECT_EQ(ph.phase_symop[s].tr, ops_before[s].tr);
  }
  const auto lines = file_lines("cor1.atm");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
  EXPECT_EQ(lines[1], "CELL    4.760200   4.760200  12.993300  90.000000  90.000000 120.000000");
  EXPECT_EQ(lines[2], "SPGR R -3 c              ");
  std::map<std::string, std::vector<rvec3>> got;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string label;
    rvec3 p{};
    in >> label >> p[0] >> p[1] >> p[2];
    got[label.substr(0, label.find('_'))].push_back(p);
  }
  std::map<std::string, std::vector<rvec3>> want;
  for (const auto& r : rows(fixtures / "corundum_orbits.txt"))
    want[r[0]].push_back({std::stof(r[1]), std::stof(r[2]), std::stof(r[3])});
  for (const auto& [label, orbit] : want) {
    ASSERT_EQ(got[label].size(), orbit.size()) << label;
    for (const auto& p : orbit) {
      int n = 0;
      for (const auto& q : got[label]) n += same_mod1(p, q);
      EXPECT_EQ(n, 1) << label << " " << p[0] << " " << p[1] << " " << p[2];
    }
  }
}

// The structure file reads back through the library to the refined cell,
// group and atoms with their uncertainties (the cell's is the parameter's
// own, whatever its multiplier); the distances and bond-valence sums of the
// .dis file are gemmi's.
TEST_F(Corundum, StructureFileReadsBackAndGivesGemmiDistancesAndSums) {
  auto& rs = pp::refinement_state;
  auto& ph = rs.phase[1];
  ph.Jdi = 3;
  ph.Max_dst = 3.0f;
  ph.Max_ang = 0.0f;
  ask_bond_valence(ph);
  rs.atom[1].Spc = 1;
  rs.atom[2].Spc = 2;
  pp::SVALX.assign(21, 0.0f);
  auto& a = rs.phase_pattern[1][1].prof_param[pp::prof_slot::Cell];
  a.number = 1;
  a.multiplier = 4.0f;
  pp::SVALX[1] = 0.0004f;
  rs.atom[1].atom_param[3].number = 2;
  pp::SVALX[2] = 0.00012f;
  valenzo(1);

  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type spg;
  atom_module::atom_list_type atoms;
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split("cor_1.tsf", cell, spg, atoms, &mode);
  ASSERT_FALSE(io_formats::err_form) << io_formats::err_form_mess;
  EXPECT_FLOAT_EQ(cell.cell[0], 4.7602f);
  EXPECT_NEAR(cell.cell_std[0], 0.0004f, 1e-7f);
  EXPECT_FLOAT_EQ(cell.cell[2], 12.9933f);
  EXPECT_EQ(spg.number, 167);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(fortio::trim(atoms.atom(1).lab), "Al");
  EXPECT_NEAR(atoms.atom(1).x[2], 0.35216f, 1e-6f);
  EXPECT_NEAR(atoms.atom(1).x_std[2], 0.00012f, 1e-7f);
  EXPECT_NEAR(atoms.atom(2).x[0], 0.30624f, 1e-6f);
  EXPECT_NEAR(atoms.atom(2).biso, 0.3f, 1e-6f);
  const auto tsf = file_lines("cor_1.tsf");
  for (const char* want : {"DISTANCE", "RESTRAINTS", "DMAX   3.0000  0.0000", "TOL   20.0000"})
    EXPECT_NE(std::find(tsf.begin(), tsf.end(), want), tsf.end()) << want;

  const std::string dis = read_file("cor_1.dis");
  ASSERT_FALSE(dis.empty());
  // The banner and the echo of the structure file, up to the library's listings.
  const std::string golden = read_file(fixtures / "cor_1.dis.head");
  EXPECT_EQ(dis.substr(0, golden.size()), golden);
  for (const auto& r : rows(fixtures / "corundum_valenzo.txt")) {
    if (r[0] == "dist" && r[1] == "Al" && r[2] == "O") {
      EXPECT_NE(dis.find(r[3].substr(0, 5)), std::string::npos) << "Al-O " << r[3];
    }
  }
  EXPECT_TRUE(fs::exists("cor_1_sum.bvs"));
  const std::string sum = read_file("cor_1_sum.bvs");
  for (const auto& r : rows(fixtures / "corundum_valenzo.txt")) {
    if (r[0] != "bvs") continue;
    // The sum of the atom, within the last decimal the summary prints.
    const std::string key = "    " + fortio::fixlen(r[1], 4);
    const auto at = sum.find(key);
    ASSERT_NE(at, std::string::npos) << r[1] << "\n" << sum;
    std::istringstream line(sum.substr(at, sum.find('\n', at) - at));
    std::string label, dav, sig, bv;
    float coord = 0, distort = 0, valence = 0;
    line >> label >> coord >> dav >> sig >> distort >> valence >> bv;
    EXPECT_NEAR(std::stof(bv.substr(0, bv.find('('))), std::stof(r[2]), 0.0015f) << r[1] << "\n" << sum;
  }
}

// An atom whose species number lies outside the ion lists keeps its own
// species; Jdi 4 asks for no distance listing.
TEST_F(Corundum, SpeciesOutsideTheIonListsAndTheBondValenceOnlyRun) {
  auto& rs = pp::refinement_state;
  auto& ph = rs.phase[1];
  ph.Jdi = 4;
  ph.Max_dst = 3.0f;
  ask_bond_valence(ph);
  rs.atom[1].Spc = 1;
  rs.atom[2].Spc = 7;
  rs.atom[2].Typ = "O-2";
  fortio::capture_output out;
  valenzo(1);
  const auto tsf = file_lines("cor_1.tsf");
  ASSERT_GE(tsf.size(), 12u);
  EXPECT_EQ(tsf[8].substr(0, 15), "Atom Al   AL+3 ");
  EXPECT_EQ(tsf[9].substr(0, 15), "Atom O    O-2  ");
  EXPECT_EQ(std::count(tsf.begin(), tsf.end(), "DISTANCE"), 0);
  const auto console = out.lines();
  EXPECT_TRUE(std::any_of(console.begin(), console.end(),
                          [](const std::string& l) { return l.find("outside the ion lists") != std::string::npos; }));
  EXPECT_TRUE(fs::exists("cor_1_sum.bvs"));
}

// Hand-built primitive phases for the layouts of the short records.
class SmallPhase : public scratch_test {
 protected:
  void phase(const std::string& symbol, int cen, int jdi, const std::vector<rvec3>& at) {
    auto& rs = pp::refinement_state;
    pravon_inout::job_code = "sp";
    rs.Nph = 1;
    rs.phase[1] = pp::phase_state{};
    auto& ph = rs.phase[1];
    ph.cell_transform = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    ph.spgr_symbol = fortio::fixlen(symbol, 20);
    ph.Cen = cen;
    ph.Jdi = jdi;
    ph.Nsym = 1;
    ph.phase_symop[1].num = 1;
    ph.phase_symop[1].tr = {0.0f, 0.0f, 0.0f};
    crystal_types::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, ph.phase_cell);
    ph.Nat = static_cast<int>(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
      auto& a = rs.atom[i + 1];
      a = pp::atom_state{};
      a.label = "Fe1";
      a.Typ = "FE";
      for (int c = 0; c < 3; ++c) a.atom_param[c + 1].value = at[i][c];
    }
  }
  static std::vector<std::string> records() {
    const auto l = file_lines("sp1.atm");
    return {l.begin() + 3, l.end()};
  }
};

TEST_F(SmallPhase, InversionAndCentringImagesOfTheShortLayout) {
  struct image_case {
    const char* symbol;
    int cen, jdi;
    rvec3 x;
    std::vector<std::string> want;
  };
  const std::vector<image_case> cases = {
      {"P -1", 2, 2, {0.1f, 0.2f, 0.3f}, {"Fe1_1     0.10000 0.20000 0.30000", "Fe1_2     0.90000 0.80000 0.70000"}},
      {"P -1", 2, 2, {0.0f, 0.0f, 0.0f}, {"Fe1_1     0.00000 0.00000 0.00000"}},
      {"I 1", 1, 2, {0.1f, 0.2f, 0.3f}, {"Fe1_1     0.10000 0.20000 0.30000", "Fe1_2     0.60000 0.70000 0.80000"}},
      {"P 1", 1, 1, {1.0f, -0.25f, 2.3f}, {"Fe1_1     0.00000 0.75000 0.30000"}},
      // A coordinate just below a whole cell: the reduction ends, at 0.
      {"P 1", 1, 1, {-0.000005f, 0.5f, 0.5f}, {"Fe1_1     0.00000 0.50000 0.50000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " x " + std::to_string(c.x[0]));
    phase(c.symbol, c.cen, c.jdi, {c.x});
    atomcor(1, 0);
    EXPECT_EQ(records(), c.want);
  }
}

// Many operators times a multiple cell exceed the 48 places of the old
// image store: every image is written.
TEST_F(SmallPhase, ImagesBeyondFortyEightAreKept) {
  phase("P 1", 2, 2, {{0.1f, 0.2f, 0.3f}});
  auto& ph = pp::refinement_state.phase[1];
  // Identity with the 27 translations of a 3 x 3 x 3 multiple cell.
  ph.cell_transform = {{{3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 3.0f}}};
  ph.Nsym = 27;
  int s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        ++s;
        ph.phase_symop[s].num = 1;
        ph.phase_symop[s].tr = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
      }
  atomcor(1, 0);
  const auto r = records();
  EXPECT_EQ(r.size(), 54u);  // 27 positions and their inverses
  EXPECT_EQ(r[53].substr(0, 8), "Fe1_54  ");
}

// A modulated phase written with its displacements (Jdi 2): one image per
// cell of the doubled cell, displaced by the wave of that cell (0.25 A along
// a, cos(2 pi k.t) = +1 and -1) and expressed in the multiple cell M = (2a,
// b, c), worked out by hand.
TEST_F(SmallPhase, ModulatedPhaseInItsMultipleCell) {
  phase("P 1", 1, 2, {{0.1f, 0.2f, 0.3f}});
  auto& rs = pp::refinement_state;
  auto& ph = rs.phase[1];
  ph.Jbt = 15;
  ph.Nvk = 1;
  ph.phase_kvectors[1][1].value = 0.5f;
  ph.cell_transform[0][0] = 2.0f;
  rs.phase_pattern[1][1].cell_param = {0.0f, 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  auto& at = rs.atom[1];
  at.Nki = 1;
  at.Vek[1] = 1;
  at.atom_param[19].value = 0.25f;
  atomcor(1, 0);
  const auto l = file_lines("sp1.atm");
  ASSERT_EQ(l.size(), 14u);
  const std::vector<std::string> head = {"JBTV   1", "VECK   1", "Vk_1   0.50000  0.00000  0.00000     DEP           ",
                                         "M_CEL   2   1   1", "CELL_T   2.0   0.0   0.0   0.000",
                                         "CELL_T   0.0   1.0   0.0   0.000", "CELL_T   0.0   0.0   1.0   0.000"};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.begin() + 10), head);
  const std::vector<rvec3> want = {{0.075f, 0.2f, 0.3f}, {0.525f, 0.2f, 0.3f}};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string& r = l[10 + 2 * k];
    const rvec3 got{std::stof(r.substr(16, 8)), std::stof(r.substr(24, 8)), std::stof(r.substr(32, 8))};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[k][c], 1e-5f) << k << " " << r;
    // The cell of the image, and its displacement (fractional) on the second line.
    EXPECT_EQ(r.substr(r.size() - 12), k == 0 ? " 0.0 0.0 0.0" : " 1.0 0.0 0.0");
    EXPECT_NEAR(std::stof(l[11 + 2 * k].substr(l[11 + 2 * k].size() - 30, 10)), k == 0 ? 0.05f : -0.05f, 1e-5f);
  }
}

// The propagation vectors of the header: without vectors none; with the
// opposite-vector flag the count held is halved and only the first half is
// listed.
TEST_F(SmallPhase, PropagationVectorsOfTheHeader) {
  struct header_case {
    int nvk;
    char minus;
    std::vector<std::string> want;
  };
  const std::vector<header_case> cases = {
      {0, 'N', {"JBTV   1", "VECK   0"}},
      {4, 'Y', {"JBTV   1", "VECK   2", "Vk_1   0.10000  0.00000  0.00000     MAG           ",
                "Vk_2   0.20000  0.00000  0.00000    MAG            "}},
  };
  for (const auto& c : cases) {
    phase("P 1", 1, 1, {{0.1f, 0.2f, 0.3f}});
    auto& ph = pp::refinement_state.phase[1];
    ph.Jbt = 1;
    ph.Nvk = c.nvk;
    ph.nvk_negative = c.minus;
    for (int v = 1; v <= 4; ++v) ph.phase_kvectors[v][1].value = 0.1f * static_cast<float>(v);
    auto& at = pp::refinement_state.atom[1];
    at.Mag[0] = 1;
    at.Vek[0] = 1;
    atomcor(1, 0);
    const auto l = file_lines("sp1.atm");
    ASSERT_GE(l.size(), 3 + c.want.size());
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.begin() + 3 + static_cast<long>(c.want.size())), c.want)
        << c.nvk;
  }
}

// A multiple-cell matrix that has no inverse stops the run.
TEST_F(SmallPhase, SingularMultipleCellStopsTheRun) {
  phase("P 1", 1, 2, {{0.1f, 0.2f, 0.3f}});
  pp::refinement_state.phase[1].cell_transform[2] = {0.0f, 0.0f, 0.0f};
  fortio::capture_output out;
  EXPECT_THROW(atomcor(1, 0), pravon_inout::program_stop);
  EXPECT_EQ(out.lines().back(), " => The multiple-cell matrix of phase 1 is singular");
}

// A magnetic phase with a centre of symmetry: the inversion images carry the
// phase of the cell they were brought back from; the run's operator table
// keeps its one operator.
TEST_F(SmallPhase, MagneticKeywordLayoutOnACopyOfTheOperators) {
  phase("P -1", 2, -1, {{0.1f, 0.2f, 0.3f}});
  auto& ph = pp::refinement_state.phase[1];
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.phase_kvectors[1][1].value = 0.5f;
  ph.mag_matrix[1][1].num = 1;
  auto& at = pp::refinement_state.atom[1];
  at.Mag[0] = 1;
  at.Vek[0] = 1;
  at.atom_param[6].value = 1.5f;
  at.atom_param[10].value = -0.5f;
  at.atom_param[12].value = 0.125f;
  atomcor(1, 0);
  EXPECT_EQ(ph.Nsym, 1);
  EXPECT_EQ(ph.phase_symop[2].num, 0);
  const auto l = file_lines("sp1.atm");
  const std::vector<std::string> want = {
      "JBTV   1",
      "VECK   1",
      "Vk_1   0.50000  0.00000  0.00000     MAG           ",
      "ATOM Fe1    0.10000  0.20000  0.30000  0.00000  1.00000     FE  ",
      "MK_P   1     1.500    0.000    0.000    0.000   -0.500    0.000  0.12500",
      "ATOM Fe1    0.90000  0.80000  0.70000  0.00000  1.00000     FE  ",
      "MK_P   1     1.500    0.000    0.000    0.000   -0.500    0.000  0.62500",
  };
  ASSERT_EQ(l.size(), 3 + want.size());
  EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()), want);
}

// The vectors of the MK_P records of the keyword layout.
std::vector<std::array<double, 6>> mk_p_records(const std::string& file) {
  std::vector<std::array<double, 6>> out;
  for (const auto& l : file_lines(file)) {
    if (l.rfind("MK_P ", 0) != 0) continue;
    std::istringstream is(l.substr(5));
    int vec = 0;
    std::array<double, 6> v{};
    is >> vec;
    for (double& x : v) is >> x;
    out.push_back(v);
  }
  return out;
}

// Moments are written as the structure factors take them, components along
// the unit cell vectors of the Cartesian moment, also in oblique cells:
// numpy's components (tests/data/magnetic/crystal_components.txt) of
// spherical moments (Jbt -1), of a cone's axial part and rotating frame
// (Jbt 5: Mom cos(Phic) along the axis, Mom sin(Phic) along e_theta and
// e_phi) and of the axes of a helix (Hel 2: Mr e1, Mi e2).
TEST_F(SmallPhase, MomentsInCellComponentsOfObliqueCells) {
  const std::vector<magnetic_test::component_cell> cells = magnetic_test::crystal_component_cells();
  ASSERT_EQ(cells.size(), 2u);
  using vec6 = std::array<double, 6>;
  auto join = [](const magnetic_test::component_vector& a, const magnetic_test::component_vector& b, double fa,
                 double fb) { return vec6{fa * a[0], fa * a[1], fa * a[2], fb * b[0], fb * b[1], fb * b[2]}; };
  for (const auto& c : cells) {
    SCOPED_TRACE("cell beta " + std::to_string(c.cell[4]));
    auto magnetic_phase = [&](int jbt, int hel) -> pp::atom_state& {
      phase("P 1", 1, -1, {{0.1f, 0.2f, 0.3f}});
      auto& ph = pp::refinement_state.phase[1];
      crystal_types::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]},
                                      ph.phase_cell, "A");
      ph.Jbt = jbt;
      ph.Hel = hel;
      pp::refinement_state.phase_pattern[1][1].Irf = 0;
      auto& at = pp::refinement_state.atom[1];
      at.Mag[0] = 0;
      return at;
    };
    auto expect_records = [](const std::vector<vec6>& want) {
      const std::vector<vec6> got = mk_p_records("sp1.atm");
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t r = 0; r < want.size(); ++r)
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[r][k], want[r][k], 0.0015) << "record " << r << " value " << k;
    };
    for (const auto& m : c.moments) {
      SCOPED_TRACE("moment " + std::to_string(m.m) + " " + std::to_string(m.phi) + " " + std::to_string(m.theta));
      auto& at = magnetic_phase(-1, 0);
      const float angles[6] = {m.m, m.phi, m.theta, 0.5f * m.m, m.phi, m.theta};
      for (int k = 0; k < 6; ++k) at.atom_param[6 + k].value = angles[k];
      atomcor(1, 0);
      expect_records({join(m.u, m.u, 1.0, 0.5)});
    }
    const double mom = 2.8, phic = 40.0, cs = mom * std::cos(phic * M_PI / 180), sn = mom * std::sin(phic * M_PI / 180);
    for (const auto& cone : c.cones) {
      SCOPED_TRACE("cone " + std::to_string(cone.phi) + " " + std::to_string(cone.theta));
      auto& at = magnetic_phase(5, 0);
      at.atom_param[6].value = static_cast<float>(mom);
      at.atom_param[7].value = static_cast<float>(phic);
      at.atom_param[9].value = cone.phi;
      at.atom_param[10].value = cone.theta;
      atomcor(1, 0);
      expect_records({join(cone.w, {}, cs, 0.0), join(cone.u, cone.v, sn, sn)});
    }
    for (const auto& h : c.helices) {
      SCOPED_TRACE("helix " + std::to_string(h.chi) + " " + std::to_string(h.phi) + " " + std::to_string(h.theta));
      auto& at = magnetic_phase(1, 2);
      const float cols[5] = {3.1f, 1.9f, h.chi, h.phi, h.theta};
      for (int k = 0; k < 5; ++k) at.atom_param[6 + k].value = cols[k];
      atomcor(1, 0);
      expect_records({join(h.e1, h.e2, 3.1, 1.9)});
    }
  }
}

TEST(AtomFileReduction, CellRuleAndSingleStep) {
  struct reduce_case {
    rvec3 in, cell, shift, single;
  };
  const std::vector<reduce_case> cases = {
      {{1.0f, -0.25f, 2.3f}, {0.0f, 0.75f, 0.3f}, {-1.0f, 1.0f, -2.0f}, {0.0f, 0.75f, 1.3f}},
      {{-0.000005f, 0.999995f, -1.5f}, {0.0f, 0.0f, 0.5f}, {0.0f, -1.0f, 2.0f}, {0.999995f, 0.999995f, -0.5f}},
  };
  for (const auto& c : cases) {
    rvec3 shift{};
    const rvec3 p = pravon_util::reduce_to_cell(c.in, &shift);
    const rvec3 q = pravon_util::reduce_single_step(c.in);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i], c.cell[i], 1e-5f) << i;
      EXPECT_FLOAT_EQ(shift[i], c.shift[i]) << i;
      EXPECT_NEAR(q[i], c.single[i], 1e-5f) << i;
    }
  }
}

}  // namespace
