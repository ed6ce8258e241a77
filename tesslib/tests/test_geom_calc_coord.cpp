// geom_calculations: the coordination table and the distance searches
// (calc_dist_angle, print_distances, set_tdist_coordination). Neighbour lists
// and angles against ase on structures expanded to P1 (tests/data/geom_calc/
// distances_ase.txt, tools/make_geom_calc_distances.py); the rest on small
// hand-made groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "fortio.h"
#include "test_geom_calc_common.h"
#include "test_geom_calc_fixture.h"

namespace gc = geom_calculations;
namespace cs = crystallographic_symmetry;
using gc::rvec3;
using geom_test::atom_in;
using geom_test::make_atoms;
using geom_test::make_cell;
using geom_test::make_group;

namespace {

constexpr int lun = 21;

struct pair_d {
  int k;
  float d;
};

// The neighbours of atom i in coord_info, sorted by distance.
std::vector<pair_d> table_of(int i) {
  std::vector<pair_d> r;
  const int n = std::min(gc::coord_info.Coord_Num(i), gc::coord_info.Max_Coord);
  for (int m = 1; m <= n; ++m) r.push_back({gc::coord_info.N_Cooatm(i, m), gc::coord_info.Dist(i, m)});
  std::sort(r.begin(), r.end(), [](const pair_d& a, const pair_d& b) { return a.d < b.d; });
  return r;
}

// Every reference neighbour matched by one of ours of the same atom at the
// same distance, and nothing left over.
void expect_same_neighbours(std::vector<pair_d> ours, const std::vector<pair_d>& ref, float tol,
                            const std::string& what) {
  ASSERT_EQ(ours.size(), ref.size()) << what;
  std::vector<bool> used(ours.size(), false);
  for (const pair_d& r : ref) {
    bool found = false;
    for (std::size_t m = 0; m < ours.size() && !found; ++m)
      if (!used[m] && ours[m].k == r.k && std::fabs(ours[m].d - r.d) <= tol) found = used[m] = true;
    EXPECT_TRUE(found) << what << ": no neighbour " << r.k << " at " << r.d;
  }
}

// The angles at the central atom (first of the three angle lines of each
// triple) of a listing, per central atom in listing order.
std::vector<std::vector<float>> listed_angles(const std::vector<std::string>& lines) {
  std::vector<std::vector<float>> r;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (lines[n].rfind("   -  Angles around atom: ", 0) == 0) r.emplace_back();
    if (lines[n].rfind("     Atm-1   Atm-2   Atm-3", 0) == 0 && n + 1 < lines.size()) {
      const std::string& a = lines[n + 1];
      r.back().push_back(std::stof(a.substr(a.rfind(':') + 1)));
    }
  }
  return r;
}

std::vector<std::string> capture_calc(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                                      const cs::spacegroup_type& g, const atom_module::atom_list_type& atoms) {
  fortio::capture_output out(lun);
  gc::calc_dist_angle(dmax, dangl, cell, g, atoms, lun);
  return out.lines();
}

int listed_neighbour_lines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find(")-(") != std::string::npos && l.find("):") != std::string::npos &&
        l.rfind("    (", 0) != 0)
      ++n;
  return n;
}

}  // namespace

TEST(GeomCoordination, NeighboursAndAnglesAgreeWithAse) {
  const auto& structures = geom_test::distance_fixture();
  ASSERT_EQ(structures.size(), 10u);
  int checked = 0;
  for (const auto& s : structures) {
    cs::spacegroup_type g;
    ASSERT_TRUE(geom_test::group_of(s.hall, g)) << s.name << cs::err_symm_mess;
    const auto cell = make_cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]});
    const auto atoms = make_atoms(s.atoms);
    const auto lines = capture_calc(s.dmax, s.dangl, cell, g, atoms);
    ASSERT_FALSE(gc::err_geom) << s.name << gc::err_geom_mess;
    ASSERT_EQ(gc::coord_info.Num_Atoms, atoms.natoms);
    const auto angles = listed_angles(lines);
    ASSERT_EQ(angles.size(), s.atoms.size()) << s.name;
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
      std::vector<pair_d> ref;
      for (const auto& [k, d] : s.neighbours[i]) ref.push_back({k, d});
      expect_same_neighbours(table_of(static_cast<int>(i) + 1), ref, 1.0e-4f,
                             s.name + " atom " + s.atoms[i].label);
      std::vector<float> ours = angles[i];
      std::sort(ours.begin(), ours.end());
      ASSERT_EQ(ours.size(), s.angles[i].size()) << s.name << " atom " << s.atoms[i].label;
      for (std::size_t m = 0; m < ours.size(); ++m)
        EXPECT_NEAR(ours[m], s.angles[i][m], 0.0012f) << s.name << " atom " << s.atoms[i].label;
    }
    // The search with uncertainties (all operators, no centring loop) finds
    // the same neighbours.
    gc::calc_dist_angle_sigma(s.dmax, 0.0f, cell, g, atoms);
    ASSERT_FALSE(gc::err_geom) << s.name << gc::err_geom_mess;
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
      std::vector<pair_d> ref;
      for (const auto& [k, d] : s.neighbours[i]) ref.push_back({k, d});
      expect_same_neighbours(table_of(static_cast<int>(i) + 1), ref, 1.0e-4f,
                             s.name + " (sigma) atom " + s.atoms[i].label);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

TEST(GeomCoordination, TableSizing) {
  int mc = 0;
  gc::allocate_coordination_type(2, 4, 3.0f, mc);
  EXPECT_EQ(mc, 421);  // trunc(7.5^3)
  EXPECT_EQ(gc::coord_info.Num_Atoms, 2);
  EXPECT_EQ(gc::coord_info.Max_Coord, 421);
  EXPECT_EQ(gc::coord_info.Dist.rows(), 2);
  EXPECT_EQ(gc::coord_info.Dist.cols(), 421);
  EXPECT_EQ(gc::coord_info.Tr_coo(2, 421), (rvec3{0, 0, 0}));
  gc::allocate_coordination_type(100, 8, 3.0f, mc);
  EXPECT_EQ(mc, 800);
  EXPECT_EQ(gc::coord_info.Coord_Num(100), 0);
  EXPECT_THROW(gc::coord_info.Dist(101, 1), std::out_of_range);
  gc::deallocate_coordination_type();
  EXPECT_EQ(gc::coord_info.Num_Atoms, 0);
  EXPECT_EQ(gc::coord_info.Max_Coord, 0);
  EXPECT_FALSE(gc::coord_info.N_Sym.allocated());
  // A table beyond any memory is refused through the error pair.
  gc::init_err_geom();
  gc::allocate_coordination_type(1000, 192, 1.0e4f, mc);
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(mc, 0);
  EXPECT_EQ(gc::coord_info.Max_Coord, 0);
  EXPECT_FALSE(gc::coord_info.Dist.allocated());
}

TEST(GeomCoordination, LatticeImagesCoincidentAtomsAndEmptySearch) {
  const auto cub = make_cell({3.0f, 3.0f, 3.0f}, {90.0f, 90.0f, 90.0f});
  const auto p1 = geom_test::group_p1();
  // The atom's own position is never listed, its lattice images are.
  auto one = make_atoms({{"Fe", {0.0f, 0.0f, 0.0f}}});
  gc::calc_dist_angle(3.1f, 0.0f, cub, p1, one);
  ASSERT_FALSE(gc::err_geom);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 6);
  for (int n = 1; n <= 6; ++n) EXPECT_NEAR(gc::coord_info.Dist(1, n), 3.0f, 1.0e-6f);
  gc::calc_dist_angle(4.3f, 0.0f, cub, p1, one);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 18);

  // Two atoms at one place: both are neighbours of a third, and the angle
  // between them (d13 = 0) is left out.
  auto three = make_atoms({{"O1", {0.5f, 0.5f, 0.5f}}, {"C1", {0.5f, 0.5f, 0.9f}},
                           {"C2", {0.5f, 0.5f, 0.9f}}});
  const auto lines = capture_calc(1.3f, 1.3f, cub, p1, three);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 2);
  EXPECT_EQ(gc::coord_info.N_Cooatm(1, 1), 2);
  EXPECT_EQ(gc::coord_info.N_Cooatm(1, 2), 3);
  const auto angles = listed_angles(lines);
  ASSERT_EQ(angles.size(), 3u);
  EXPECT_TRUE(angles[0].empty());
  EXPECT_EQ(gc::coord_info.Coord_Num(2), 1);  // O1 only: C2 sits on C1 itself

  // A limit below every distance: no neighbours, only the headers.
  const auto empty = capture_calc(1.0f, 1.0f, cub, p1, one);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 0);
  EXPECT_EQ(listed_neighbour_lines(empty), 0);
  const std::vector<std::string> want = {
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  1.0000  to atom: Fe     0.0000  0.0000  0.0000",
      "    -------------------------------------------------------------------",
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext",
      "",
      "",
      "",
      "",
      "   -------------------------------------------------------",
      "   -  Angles around atom: Fe     0.0000  0.0000  0.0000",
      "   -------------------------------------------------------",
      "",
  };
  EXPECT_EQ(empty, want);
}

TEST(GeomCoordination, ListingLayoutWithCentricOperators) {
  // P -1 with the centre at the origin: the operator table comes first.
  const auto cell = make_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  const auto g = geom_test::group_pm1();
  const auto atoms = make_atoms({{"Na1", {0.1f, 0.1f, 0.1f}}, {"O", {0.1f, 0.1f, 0.4f}}});
  const auto lines = capture_calc(2.2f, 2.2f, cell, g, atoms);
  ASSERT_FALSE(gc::err_geom);
  ASSERT_GE(lines.size(), 40u);
  const std::vector<std::string> head = {
      "",
      " => Symmetry operators combined with inversion centre:",
      std::string(35, ' ') + fortio::fixlen(" => SYMM( 2): -x,-y,-z", 45),
      std::string(80, ' '),
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  2.2000  to atom: Na1    0.1000  0.1000  0.1000",
      "    -------------------------------------------------------------------",
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext",
      "",
      "",
      "    1   1   2  (Na1  )-(Na1  ):   1.7550   ( 0  , 0  , 0  )   -0.1000 -0.1000 -0.1000",
      "    1   2   1  (Na1  )-(O    ):   1.8000   ( 0  , 0  , 0  )    0.1000  0.1000  0.4000",
      "",
      "",
      "   -------------------------------------------------------",
      "   -  Angles around atom: Na1    0.1000  0.1000  0.1000",
      "   -------------------------------------------------------",
      "",
      "",
      "     Atm-1   Atm-2   Atm-3            d12 =  1.7550  d23 =  1.8000   d13 =  3.2619",
      "    (Na1  )-(Na1  )-(O    ): 133.138",
      "    (Na1  )-(O    )-(Na1  ):  23.116",
      "    (Na1  )-(Na1  )-(O    ):  23.745",
      "         (Na1  ) : -0.1000 -0.1000 -0.1000  (O    ) :  0.1000  0.1000  0.4000",
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  2.2000  to atom: O      0.1000  0.1000  0.4000",
  };
  for (std::size_t n = 0; n < head.size(); ++n) EXPECT_EQ(lines[n], head[n]) << "line " << n + 1;
}

TEST(GeomCoordination, OperatorTableRowsOfTwo) {
  // Four reduced operators, centre at the origin: operators 5..8, two a row;
  // with an odd reduced count the first entry of the table goes right.
  const auto cell = make_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  const auto mmm = make_group({"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, 2);
  const auto atoms = make_atoms({{"A", {0.1f, 0.2f, 0.3f}}});
  auto lines = capture_calc(0.5f, 0.0f, cell, mmm, atoms);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], fortio::fixlen(" => SYMM( 5): -x,-y,-z", 35) + fortio::fixlen(" => SYMM( 6): x,y,-z", 45));
  EXPECT_EQ(lines[3], fortio::fixlen(" => SYMM( 7): x,-y,z", 35) + fortio::fixlen(" => SYMM( 8): -x,y,z", 45));
  EXPECT_EQ(lines[4], std::string(80, ' '));
  EXPECT_EQ(lines[5], "");
  const auto m3 = make_group({"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 2);
  lines = capture_calc(0.5f, 0.0f, cell, m3, atoms);
  EXPECT_EQ(lines[2], std::string(35, ' ') + fortio::fixlen(" => SYMM( 4): -x,-y,-z", 45));
  EXPECT_EQ(lines[3], fortio::fixlen(" => SYMM( 5): y,-x+y,-z", 35) + fortio::fixlen(" => SYMM( 6): x-y,x,-z", 45));
  // A centre off the origin: the operators through it are searched, and
  // listed, too.
  const auto off = make_group({"x,y,z"}, 0, {0.25f, 0.0f, 0.0f});
  lines = capture_calc(0.5f, 0.0f, cell, off, atoms);
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[2], std::string(35, ' ') + fortio::fixlen(" => SYMM( 2): -x+1/2,-y,-z", 45));
  // An acentric group has no table.
  lines = capture_calc(0.5f, 0.0f, cell, geom_test::group_p1(), atoms);
  EXPECT_EQ(lines[2], "    -------------------------------------------------------------------");
}

TEST(GeomCoordination, TooManyDistancesStopsTheSearch) {
  const auto tiny = make_cell({0.5f, 0.5f, 0.5f}, {90.0f, 90.0f, 90.0f});
  const auto atoms = make_atoms({{"Xx1", {0.0f, 0.0f, 0.0f}}, {"Yy", {0.5f, 0.5f, 0.5f}}});
  gc::calc_dist_angle(2.0f, 0.0f, tiny, geom_test::group_p1(), atoms);
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, fortio::fixlen(" => Too many distances around atom: Xx1  ", 150));
  EXPECT_EQ(gc::coord_info.Max_Coord, 125);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 126);
  EXPECT_EQ(gc::coord_info.Coord_Num(2), 0);  // the search stopped before atom 2
  for (int n = 1; n <= 125; ++n) EXPECT_GT(gc::coord_info.Dist(1, n), 0.0f);
  // The next search clears the error.
  gc::calc_dist_angle(3.1f, 0.0f, make_cell({3.0f, 3.0f, 3.0f}, {90.0f, 90.0f, 90.0f}),
                      geom_test::group_p1(), make_atoms({{"Xx1", {0.0f, 0.0f, 0.0f}}}));
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 6);
}

TEST(GeomCoordination, CentreOffTheOriginGivesAllImages) {
  // P -1 with its centre at (1/4, 0, 0), the reduced set being the identity:
  // the images through the centre are operator 2 and must be searched, as
  // for the same structure moved so that the centre is at the origin, and as
  // for its expansion to P1.
  const auto cell = make_cell({5.0f, 5.5f, 6.0f}, {95.0f, 100.0f, 105.0f});
  const auto off = make_group({"x,y,z"}, 0, {0.25f, 0.0f, 0.0f});
  const auto at0 = geom_test::group_pm1();
  const auto p1 = geom_test::group_p1();
  const std::vector<atom_in> base = {{"A", {0.15f, 0.1f, 0.2f}}, {"B", {0.6f, 0.35f, 0.7f}}};
  std::vector<atom_in> shifted = base, expanded = base;
  for (auto& a : shifted) a.x[0] -= 0.25f;
  for (const auto& a : base) expanded.push_back({a.label + "'", {0.5f - a.x[0], -a.x[1], -a.x[2]}});
  gc::calc_dist_angle(4.0f, 0.0f, cell, off, make_atoms(base));
  ASSERT_FALSE(gc::err_geom);
  const std::vector<pair_d> a_off = table_of(1), b_off = table_of(2);
  gc::calc_dist_angle(4.0f, 0.0f, cell, at0, make_atoms(shifted));
  expect_same_neighbours(a_off, table_of(1), 2.0e-5f, "A vs centre at origin");
  expect_same_neighbours(b_off, table_of(2), 2.0e-5f, "B vs centre at origin");
  gc::calc_dist_angle(4.0f, 0.0f, cell, p1, make_atoms(expanded));
  auto fold = [](std::vector<pair_d> v) {
    for (auto& p : v) p.k = (p.k - 1) % 2 + 1;
    return v;
  };
  expect_same_neighbours(a_off, fold(table_of(1)), 2.0e-5f, "A vs P1");
  expect_same_neighbours(b_off, fold(table_of(2)), 2.0e-5f, "B vs P1");
  EXPECT_GT(a_off.size(), 4u);
}

TEST(GeomCoordination, CentringAndInversionImagesCountedOnce) {
  // I -1: an atom at (1/4,1/4,1/4) is its own image by the inversion plus the
  // centring, so its orbit has two positions, not four.
  const auto cell = make_cell({4.0f, 4.4f, 4.8f}, {90.0f, 90.0f, 90.0f});
  const auto ipm1 = make_group({"x,y,z"}, 2, {0, 0, 0}, {{0.5f, 0.5f, 0.5f}}, "I");
  const auto p1 = geom_test::group_p1();
  const std::vector<atom_in> asym = {{"A", {0.25f, 0.25f, 0.25f}}, {"B", {0.0f, 0.0f, 0.1f}}};
  const std::vector<atom_in> cellatoms = {
      {"A", {0.25f, 0.25f, 0.25f}}, {"B", {0.0f, 0.0f, 0.1f}},  {"A", {0.75f, 0.75f, 0.75f}},
      {"B", {0.0f, 0.0f, -0.1f}},   {"B", {0.5f, 0.5f, 0.6f}},  {"B", {0.5f, 0.5f, 0.4f}}};
  gc::calc_dist_angle(3.6f, 0.0f, cell, ipm1, make_atoms(asym));
  ASSERT_FALSE(gc::err_geom);
  const auto a = table_of(1), b = table_of(2);
  gc::calc_dist_angle(3.6f, 0.0f, cell, p1, make_atoms(cellatoms));
  auto fold = [](std::vector<pair_d> v) {
    for (auto& p : v) p.k = (p.k == 1 || p.k == 3) ? 1 : 2;
    return v;
  };
  expect_same_neighbours(a, fold(table_of(1)), 2.0e-5f, "A");
  expect_same_neighbours(b, fold(table_of(2)), 2.0e-5f, "B");
}

TEST(GeomCoordination, PrintDistancesListsEveryImageAndTouchesNothing) {
  // One atom in a cell much smaller than the limit: far more images of the
  // pair than general multiplicity x atoms; every one is listed.
  const auto cell = make_cell({1.0f, 1.1f, 1.2f}, {90.0f, 90.0f, 90.0f});
  const auto atoms = make_atoms({{"H", {0.1f, 0.2f, 0.3f}}});
  int want = 0;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j)
      for (int k = -4; k <= 4; ++k) {
        const double d = std::sqrt(double(i * i) + 1.21 * j * j + 1.44 * k * k);
        if (d >= 0.001 && d <= 2.5) ++want;
      }
  int mc = 0;
  gc::allocate_coordination_type(3, 1, 1.0f, mc);
  gc::coord_info.Coord_Num(1) = 7;
  gc::err_geom = true;
  gc::err_geom_mess = fortio::fixlen("sentinel", 150);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    gc::print_distances(lun, 2.5f, cell, geom_test::group_p1(), atoms);
    lines = out.lines();
  }
  EXPECT_EQ(listed_neighbour_lines(lines), want);
  EXPECT_GT(want, 40);
  EXPECT_EQ(gc::coord_info.Num_Atoms, 3);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 7);
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(fortio::trim(gc::err_geom_mess), "sentinel");

  // The listing is that of calc_dist_angle without angles.
  const auto g = geom_test::group_pm1();
  const auto two = make_atoms({{"Na1", {0.1f, 0.1f, 0.1f}}, {"O", {0.1f, 0.1f, 0.4f}}});
  const auto cell2 = make_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  {
    fortio::capture_output out(lun);
    gc::print_distances(lun, 3.0f, cell2, g, two);
    lines = out.lines();
  }
  EXPECT_EQ(lines, capture_calc(3.0f, 0.0f, cell2, g, two));
}

TEST(GeomCoordination, SetTdistRecordsOperatorsAndStaysWithinTheTable) {
  const auto cell = make_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  const auto g = geom_test::group_pm1();
  const auto atoms = make_atoms({{"Na1", {0.1f, 0.1f, 0.1f}}, {"O", {0.1f, 0.1f, 0.4f}}});
  int mc = 0;
  gc::allocate_coordination_type(2, g.multiplicity, 4.0f, mc);
  gc::set_tdist_coordination(mc, 4.5f, cell, g, atoms);
  ASSERT_FALSE(gc::err_geom);
  const auto t1 = table_of(1), t2 = table_of(2);
  std::vector<int> ops;
  for (int n = 1; n <= gc::coord_info.Coord_Num(1); ++n) ops.push_back(gc::coord_info.N_Sym(1, n));
  EXPECT_NE(std::find(ops.begin(), ops.end(), 1), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), 2), ops.end());
  // The same neighbours as calc_dist_angle.
  gc::calc_dist_angle(4.5f, 0.0f, cell, g, atoms);
  expect_same_neighbours(t1, table_of(1), 0.0f, "atom 1");
  expect_same_neighbours(t2, table_of(2), 0.0f, "atom 2");
  const int full = gc::coord_info.Coord_Num(1);
  ASSERT_GT(full, 3);

  // A table of one neighbour per atom: the search stops at the table's end.
  gc::allocate_coordination_type(2, 1, 0.1f, mc);
  ASSERT_EQ(mc, 2);
  ASSERT_NO_THROW(gc::set_tdist_coordination(50, 4.5f, cell, g, atoms));
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, fortio::fixlen(" => Too many distances around atom: Na1  ", 150));
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 2);
  // The caller's max_coor below the table's size bounds it too.
  gc::allocate_coordination_type(2, g.multiplicity, 4.0f, mc);
  ASSERT_NO_THROW(gc::set_tdist_coordination(3, 4.5f, cell, g, atoms));
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 3);
  ASSERT_NO_THROW(gc::set_tdist_coordination(0, 3.0f, cell, g, atoms));
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), 0);
  // A table sized for fewer atoms than the list, or none at all.
  gc::allocate_coordination_type(1, 2, 4.0f, mc);
  ASSERT_NO_THROW(gc::set_tdist_coordination(mc, 3.0f, cell, g, atoms));
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(fortio::trim(gc::err_geom_mess),
            " => The coordination table is not allocated for the atoms of the list");
  gc::deallocate_coordination_type();
  ASSERT_NO_THROW(gc::set_tdist_coordination(10, 3.0f, cell, g, atoms));
  EXPECT_TRUE(gc::err_geom);
  // A successful search clears the error and overwrites every atom's count.
  gc::allocate_coordination_type(2, g.multiplicity, 4.0f, mc);
  gc::coord_info.Coord_Num(2) = 99;
  gc::set_tdist_coordination(mc, 4.5f, cell, g, atoms);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(gc::coord_info.Coord_Num(1), full);
  EXPECT_EQ(static_cast<std::size_t>(gc::coord_info.Coord_Num(2)), t2.size());
}

TEST(GeomCoordination, AtomCountBeyondTheListIsRefused) {
  const auto cell = make_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  auto atoms = make_atoms({{"Na1", {0.1f, 0.1f, 0.1f}}});
  atoms.natoms = 3;
  ASSERT_NO_THROW(gc::calc_dist_angle(3.0f, 0.0f, cell, geom_test::group_p1(), atoms));
  EXPECT_TRUE(gc::err_geom);
  ASSERT_NO_THROW(gc::print_distances(lun, 3.0f, cell, geom_test::group_p1(), atoms));
}

TEST(GeomCoordination, TranslationsReachEveryImageWithinTheLimit) {
  // In a cell with gamma = 150 degrees a lattice point 2.52 a away lies five
  // cells along a, beyond a range of nint(dmax/a + 1) = 4 cells; and an image
  // by an operator may lie more than a cell away from the central atom.
  const auto oblique = make_cell({2.0f, 2.0f, 5.0f}, {90.0f, 90.0f, 150.0f});
  gc::calc_dist_angle(5.2f, 0.0f, oblique, geom_test::group_p1(), make_atoms({{"A", {0.0f, 0.0f, 0.0f}}}));
  ASSERT_FALSE(gc::err_geom);
  int want = 0;
  for (int i = -12; i <= 12; ++i)
    for (int j = -12; j <= 12; ++j)
      for (int k = -3; k <= 3; ++k) {
        const double d = gc::distance_fr({0, 0, 0}, {float(i), float(j), float(k)}, oblique);
        if (d >= 0.001 && d <= 5.2) ++want;
      }
  EXPECT_EQ(gc::coord_info.Coord_Num(1), want);
  // An image by an operator three cells away from the atom: -x,-y,-z-1
  // takes z = 0.97 to -1.97, whose image at z = 1.03 is 0.36 A from it.
  const auto cell = make_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  gc::calc_dist_angle(0.5f, 0.0f, cell, make_group({"x,y,z", "-x,-y,-z-1"}, 1),
                      make_atoms({{"B", {0.02f, 0.01f, 0.97f}}}));
  ASSERT_EQ(gc::coord_info.Coord_Num(1), 1);
  EXPECT_NEAR(gc::coord_info.Dist(1, 1), 5.0f * std::sqrt(0.04f * 0.04f + 0.02f * 0.02f + 0.06f * 0.06f), 1.0e-5f);
}
