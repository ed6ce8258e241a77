// geom_calculations: p1_dist, the distances between the atoms of a cell with
// lattice and centring translations only, its distinct distances, listing
// and neighbour matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "fortio.h"
#include "test_geom_calc_common.h"

namespace gc = geom_calculations;
namespace cs = crystallographic_symmetry;
using gc::rvec3;
using geom_test::make_cell;
using geom_test::make_group;

namespace {

constexpr int lun = 25;

// A record of the atoms of a cell with the given names and positions; its
// neighbour room is that allocate_atoms_cell gives for room_dmax.
atom_module::atoms_cell_type make_record(const std::vector<std::string>& names, const std::vector<rvec3>& xyz,
                                         float room_dmax) {
  atom_module::atoms_cell_type ac;
  atom_module::allocate_atoms_cell(static_cast<int>(names.size()), 1, room_dmax, ac);
  EXPECT_FALSE(atom_module::err_atmd);
  for (std::size_t k = 0; k < names.size(); ++k) {
    ac.noms(static_cast<int>(k) + 1) = fortio::fixlen(names[k], 10);
    ac.xyz(static_cast<int>(k) + 1) = xyz[k];
  }
  return ac;
}

}  // namespace

TEST(GeomP1Dist, RockSaltCellWithCentringVectors) {
  // The two atoms of an F-centred cell: each has six neighbours of the other
  // kind at a/2 and twelve of its own at a/sqrt(2).
  const auto cell = make_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  const auto fm = make_group({"x,y,z"}, 1, {0, 0, 0}, {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}, "F");
  auto rec = make_record({"Na_1", "Cl_1"}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, 5.0f);
  ASSERT_EQ(rec.max_neighbours(), 70);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    gc::p1_dist(2.9f, cell, fm, rec, lun);
    lines = out.lines();
  }
  ASSERT_FALSE(gc::err_geom);
  EXPECT_EQ(rec.neighb(1), 18);
  EXPECT_EQ(rec.neighb(2), 18);
  std::map<int, int> by_atom;
  for (int n = 1; n <= 18; ++n) {
    const int k = rec.neighb_atom(1, n);
    ++by_atom[k];
    const float d = rec.distance(1, n);
    EXPECT_NEAR(d, k == 2 ? 2.0f : 2.828427f, 1.0e-5f);
    // The translation takes the atom next to Na_1.
    const rvec3 t = rec.trans(1, n);
    const rvec3 x = k == 2 ? rvec3{0.5f + t[0], 0.5f + t[1], 0.5f + t[2]} : t;
    EXPECT_NEAR(gc::distance_fr({0, 0, 0}, x, cell), d, 1.0e-5f);
  }
  EXPECT_EQ(by_atom[1], 12);
  EXPECT_EQ(by_atom[2], 6);
  // Distinct distances: Na-Na, Na-Cl and Cl-Cl (Cl-Na is Na-Cl).
  ASSERT_EQ(rec.ndist, 3);
  EXPECT_EQ(rec.ddlab(1), "Na  Na  ");
  EXPECT_EQ(rec.ddlab(2), "Na  Cl  ");
  EXPECT_EQ(rec.ddlab(3), "Cl  Cl  ");
  EXPECT_NEAR(rec.ddist(2), 2.0f, 1.0e-6f);

  // The listing: the header blocks, one line per image, the matrix.
  ASSERT_GT(lines.size(), 60u);
  const std::vector<std::string> head = {
      "",
      "",
      "    -------------------------------------------------------------------",
      "    Distances less than  2.9000  to atom: Na_1    0.0000  0.0000  0.0000",
      "    -------------------------------------------------------------------",
      "",
      "",
      "",
      "",
      " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext",
      "",
      "",
      "    1   1   (Na_1  )-(Na_1  ):    2.8284   (-1/2,-1/2, 0  )   -0.5000 -0.5000  0.0000",
  };
  for (std::size_t n = 0; n < head.size(); ++n) EXPECT_EQ(lines[n], head[n]) << "line " << n + 1;
  const std::vector<std::string> tail = {
      "", "", " -------------------", " Neighbouring matrix", " -------------------", "",
      "       1  2", "", "  1   12  6", "  2    6 12", ""};
  ASSERT_GE(lines.size(), tail.size());
  const std::vector<std::string> last(lines.end() - static_cast<long>(tail.size()), lines.end());
  EXPECT_EQ(last, tail);
}

TEST(GeomP1Dist, MatrixRowsOfTwentyFour) {
  // Thirty atoms on a line along a long axis: the matrix wraps after 24
  // columns, the continuation lines under the first column.
  const auto cell = make_cell({3.0f, 3.0f, 90.0f}, {90.0f, 90.0f, 90.0f});
  std::vector<std::string> names;
  std::vector<rvec3> xyz;
  for (int k = 1; k <= 30; ++k) {
    names.push_back("X_" + std::to_string(k));
    xyz.push_back({0.0f, 0.0f, static_cast<float>(k) / 30.0f});
  }
  auto rec = make_record(names, xyz, 3.1f);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    gc::p1_dist(3.1f, cell, geom_test::group_p1(), rec, lun);
    lines = out.lines();
  }
  ASSERT_FALSE(gc::err_geom);
  auto at = std::find(lines.begin(), lines.end(), " Neighbouring matrix");
  ASSERT_NE(at, lines.end());
  std::string h1 = "     ", h2 = "     ";
  for (int k = 1; k <= 24; ++k) h1 += fortio::edit("I3", k);
  for (int k = 25; k <= 30; ++k) h2 += fortio::edit("I3", k);
  EXPECT_EQ(*(at + 3), h1);
  EXPECT_EQ(*(at + 4), h2);
  // Row 1: four lattice images of itself, one neighbour each side at 3 A.
  std::string r1 = "  1  ", r1b = "     ";
  for (int k = 1; k <= 30; ++k) {
    const int v = k == 1 ? 4 : (k == 2 || k == 30) ? 1 : 0;
    (k <= 24 ? r1 : r1b) += fortio::edit("I3", v);
  }
  EXPECT_EQ(*(at + 6), r1);
  EXPECT_EQ(*(at + 7), r1b);
  EXPECT_EQ(lines.back(), "");
}

TEST(GeomP1Dist, TooManyNeighboursAndSmallRecords) {
  // dmax 3.3 allows 3 nint(0.74048 x 27) = 60 neighbours; a tiny cell has far
  // more.
  const auto tiny = make_cell({1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f});
  auto rec = make_record({"A_1"}, {{0, 0, 0}}, 6.0f);
  ASSERT_GT(rec.max_neighbours(), 100);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    gc::p1_dist(3.3f, tiny, geom_test::group_p1(), rec, lun);
    lines = out.lines();
  }
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, fortio::fixlen("Too many connected atoms! in sub. P1_dist", 150));
  EXPECT_EQ(rec.neighb(1), 0);  // not set for the atom that failed
  EXPECT_NE(rec.neighb_atom(1, 60), 0);
  EXPECT_EQ(rec.neighb_atom(1, 61), 0);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), " Neighbouring matrix"), lines.end());
  // The record that allocate_atoms_cell sizes for dmax holds a third of the
  // limit: a full record is reported, never written past.
  auto sized = make_record({"A_1"}, {{0, 0, 0}}, 3.3f);
  ASSERT_EQ(sized.max_neighbours(), 20);
  ASSERT_NO_THROW(gc::p1_dist(3.3f, tiny, geom_test::group_p1(), sized));
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(sized.neighb_atom(1, 20), 1);
  // Room for the neighbours but not for the distinct distances.
  auto few = make_record({"A_1"}, {{0, 0, 0}}, 6.0f);
  few.ddist.allocate(2);
  ASSERT_NO_THROW(gc::p1_dist(3.3f, make_cell({1.0f, 1.3f, 1.7f}, {90, 90, 90}), geom_test::group_p1(), few));
  EXPECT_TRUE(gc::err_geom);
  // A count above the record's atoms.
  auto bad = make_record({"A_1"}, {{0, 0, 0}}, 3.3f);
  bad.nat = 2;
  ASSERT_NO_THROW(gc::p1_dist(3.1f, tiny, geom_test::group_p1(), bad));
  EXPECT_TRUE(gc::err_geom);
  // Enough room: the error is cleared.
  auto fine = make_record({"A_1"}, {{0, 0, 0}}, 3.1f);
  gc::p1_dist(3.1f, make_cell({3.0f, 3.0f, 3.0f}, {90, 90, 90}), geom_test::group_p1(), fine);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(fine.neighb(1), 6);
  EXPECT_EQ(fine.ndist, 1);
}

TEST(GeomP1Dist, CellOfAStructureAgainstTheSearchWithSymmetry) {
  // The atoms of the cell from atom_module::multi, searched without
  // operators, have the neighbours that the search with operators finds for
  // the atoms they come from.
  cs::spacegroup_type g;
  cs::set_spacegroup("P 1 21/c 1", g);
  ASSERT_FALSE(cs::err_symm);
  const auto cell = make_cell({5.52f, 7.21f, 9.13f}, {90.0f, 103.4f, 90.0f});
  auto asym = geom_test::make_atoms({{"Zn1", {0.123f, 0.456f, 0.789f}}, {"S1", {0.402f, 0.181f, 0.633f}}});
  atom_module::atoms_cell_type ac;
  atom_module::allocate_atoms_cell(2, g.multiplicity, 6.0f, ac);
  atom_module::multi(6, false, true, g, asym, ac);
  ASSERT_FALSE(atom_module::err_atmd);
  ASSERT_EQ(ac.nat, 8);
  gc::p1_dist(4.0f, cell, g, ac);
  ASSERT_FALSE(gc::err_geom);
  gc::calc_dist_angle(4.0f, 0.0f, cell, g, asym);
  ASSERT_FALSE(gc::err_geom);
  // Atom 1 of the cell is Zn1 itself, atom 5 is S1 itself.
  for (const auto& [cell_atom, list_atom] : {std::pair{1, 1}, std::pair{5, 2}}) {
    std::vector<float> a, b;
    for (int n = 1; n <= ac.neighb(cell_atom); ++n) a.push_back(ac.distance(cell_atom, n));
    for (int n = 1; n <= gc::coord_info.Coord_Num(list_atom); ++n) b.push_back(gc::coord_info.Dist(list_atom, n));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a.size(), b.size()) << cell_atom;
    for (std::size_t m = 0; m < a.size(); ++m) EXPECT_NEAR(a[m], b[m], 2.0e-5f);
  }
}

TEST(GeomP1Dist, DistinctDistancesAsTheDefinitionGivesThem) {
  // The distinct distances are found through bins of the distance: a
  // distance is new unless one already listed lies within 0.001 A of it for
  // the same pair of names, in either order.
  // Around A_1, atoms of B at 2.0000, 2.0007 (within 0.001 of 2.0000),
  // 2.0013 (beyond it) and 1.9994 A (within it, in the bin below): two
  // distinct A-B distances; then a few hundred atoms of three names at
  // random places, their distances many and close.
  const float a = 40.0f;
  const auto cell = make_cell({a, a, a}, {90.0f, 90.0f, 90.0f});
  std::vector<std::string> names = {"A_1", "B_1", "B_2", "B_3", "B_4"};
  std::vector<rvec3> xyz = {{0.5f, 0.5f, 0.5f},
                            {0.5f + 2.0000f / a, 0.5f, 0.5f},
                            {0.5f, 0.5f + 2.0007f / a, 0.5f},
                            {0.5f, 0.5f, 0.5f + 2.0013f / a},
                            {0.5f - 1.9994f / a, 0.5f, 0.5f}};
  unsigned seed = 7u;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const char* kinds[] = {"O_", "Si_", "Al_"};
  for (int n = 0; n < 300; ++n) {
    names.push_back(kinds[n % 3] + std::to_string(n + 1));
    xyz.push_back({0.6f + 0.35f * rnd(), rnd(), rnd()});
  }
  auto rec = make_record(names, xyz, 6.0f);
  gc::p1_dist(3.2f, cell, geom_test::group_p1(), rec);
  ASSERT_FALSE(gc::err_geom) << gc::err_geom_mess;

  ASSERT_GE(rec.ndist, 2);
  EXPECT_EQ(rec.ddlab(1), "A   B   ");
  EXPECT_NEAR(rec.ddist(1), 2.0f, 1.0e-4f);
  EXPECT_EQ(rec.ddlab(2), "A   B   ");
  EXPECT_NEAR(rec.ddist(2), 2.0013f, 1.0e-4f);

  // The definition, over the neighbours in the order found.
  std::vector<float> dd;
  std::vector<std::string> lab;
  for (int i = 1; i <= rec.nat; ++i)
    for (int n = 1; n <= rec.neighb(i); ++n) {
      const float d = rec.distance(i, n);
      const std::string ni = fortio::fixlen(rec.noms(i), 6), nk = fortio::fixlen(rec.noms(rec.neighb_atom(i, n)), 6);
      bool known = false;
      for (std::size_t m = 0; m < dd.size() && !known; ++m)
        known = std::fabs(dd[m] - d) <= 0.001f && atom_module::equiv_atm(ni, nk, lab[m]);
      if (!known) {
        dd.push_back(d);
        lab.push_back(atom_module::wrt_lab(ni, nk));
      }
    }
  ASSERT_EQ(rec.ndist, static_cast<int>(dd.size()));
  ASSERT_GT(rec.ndist, 100);
  for (int m = 1; m <= rec.ndist; ++m) {
    EXPECT_EQ(rec.ddist(m), dd[static_cast<std::size_t>(m - 1)]) << m;
    EXPECT_EQ(rec.ddlab(m), fortio::fixlen(lab[static_cast<std::size_t>(m - 1)], atom_module::cell_dlab_len)) << m;
  }
}
