// geom_calculations: distances between the atoms of a cell with lattice and
// centring translations only (the search behind p1_dist), its distinct
// distances, listing and neighbour matrix.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TSLB_geom_calc.h"
#include "TSLB_geom_calc_detail.h"
#include "fortio.h"
#include "test_geom_calc_common.h"

namespace gc = geom_calculations;
using gc::rvec3;
using geom_test::make_cell;
using geom_test::make_group;

namespace {

constexpr int lun = 25;

// A record of the atoms of a cell with room for `room` neighbours each.
struct cell_record : gc::detail::p1_sink {
  int nat = 0, room = 0, dd_room = 0;
  std::vector<int> neighb;
  std::vector<std::vector<int>> neighb_atom;
  std::vector<std::vector<float>> distance;
  std::vector<std::vector<rvec3>> trans;
  std::vector<float> ddist;
  std::vector<std::string> ddlab;
  int ndist = -1;
  cell_record(int n, int r, int dd = -1)
      : nat(n), room(r), dd_room(dd < 0 ? n * r : dd), neighb(static_cast<std::size_t>(n), 0),
        neighb_atom(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(r), 0)),
        distance(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(r), 0.0f)),
        trans(static_cast<std::size_t>(n), std::vector<rvec3>(static_cast<std::size_t>(r))),
        ddist(static_cast<std::size_t>(dd_room), 0.0f), ddlab(static_cast<std::size_t>(dd_room), std::string(8, ' ')) {}
  int neighbour_capacity() const override { return room; }
  int distinct_capacity() const override { return dd_room; }
  void set_neighbour(int i, int n, int k, float d, const rvec3& t) override {
    neighb_atom.at(i - 1).at(n - 1) = k;
    distance.at(i - 1).at(n - 1) = d;
    trans.at(i - 1).at(n - 1) = t;
  }
  void set_count(int i, int n) override { neighb.at(i - 1) = n; }
  void set_distinct(int n, float d, const std::string& lab) override {
    ddist.at(n - 1) = d;
    ddlab.at(n - 1) = lab;
  }
  void set_distinct_count(int n) override { ndist = n; }
};

void run(float dmax, const crystal_types::crystal_cell_type& cell,
         const crystallographic_symmetry::spacegroup_type& g, const std::vector<std::string>& names,
         const std::vector<rvec3>& xyz, cell_record& rec, int unit = 0) {
  gc::detail::p1_dist_search(dmax, cell, g, static_cast<int>(names.size()), names, xyz, rec, unit);
}

}  // namespace

TEST(GeomP1Dist, NeighbourLimit) {
  EXPECT_EQ(gc::detail::p1_neighbour_limit(3.3f), 60);  // 3 nint(0.74048 x 27)
  EXPECT_EQ(gc::detail::p1_neighbour_limit(0.5f), 0);
  EXPECT_EQ(gc::detail::p1_neighbour_limit(5.0f), 3 * 70);  // 0.74048 x 93.91 = 69.54
}

TEST(GeomP1Dist, RockSaltCellWithCentringVectors) {
  // The two atoms of an F-centred cell: each has six neighbours of the other
  // kind at a/2 and twelve of its own at a/sqrt(2).
  const auto cell = make_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  const auto fm = make_group({"x,y,z"}, 1, {0, 0, 0}, {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}, "F");
  cell_record rec(2, 60);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    run(2.9f, cell, fm, {"Na_1", "Cl_1"}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, rec, lun);
    lines = out.lines();
  }
  ASSERT_FALSE(gc::err_geom);
  EXPECT_EQ(rec.neighb, (std::vector<int>{18, 18}));
  std::map<int, int> by_atom;
  for (int n = 0; n < 18; ++n) {
    const int k = rec.neighb_atom[0][static_cast<std::size_t>(n)];
    ++by_atom[k];
    const float d = rec.distance[0][static_cast<std::size_t>(n)];
    EXPECT_NEAR(d, k == 2 ? 2.0f : 2.828427f, 1.0e-5f);
    // The translation takes the atom next to Na_1.
    const rvec3 t = rec.trans[0][static_cast<std::size_t>(n)];
    const rvec3 x = k == 2 ? rvec3{0.5f + t[0], 0.5f + t[1], 0.5f + t[2]} : t;
    EXPECT_NEAR(gc::distance_fr({0, 0, 0}, x, cell), d, 1.0e-5f);
  }
  EXPECT_EQ(by_atom[1], 12);
  EXPECT_EQ(by_atom[2], 6);
  // Distinct distances: Na-Na, Na-Cl and Cl-Cl (Cl-Na is Na-Cl).
  ASSERT_EQ(rec.ndist, 3);
  EXPECT_EQ(rec.ddlab[0], "Na  Na  ");
  EXPECT_EQ(rec.ddlab[1], "Na  Cl  ");
  EXPECT_EQ(rec.ddlab[2], "Cl  Cl  ");
  EXPECT_NEAR(rec.ddist[1], 2.0f, 1.0e-6f);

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
  cell_record rec(30, 30);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    run(3.1f, cell, geom_test::group_p1(), names, xyz, rec, lun);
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
  // dmax 3.3 allows 60 neighbours; a tiny cell has far more.
  const auto tiny = make_cell({1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f});
  cell_record rec(1, 100);
  std::vector<std::string> lines;
  {
    fortio::capture_output out(lun);
    run(3.3f, tiny, geom_test::group_p1(), {"A_1"}, {{0, 0, 0}}, rec, lun);
    lines = out.lines();
  }
  EXPECT_TRUE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, fortio::fixlen("Too many connected atoms! in sub. P1_dist", 150));
  EXPECT_EQ(rec.neighb[0], 0);  // not set for the atom that failed
  EXPECT_NE(rec.neighb_atom[0][59], 0);
  EXPECT_EQ(rec.neighb_atom[0][60], 0);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), " Neighbouring matrix"), lines.end());
  // A record with room for fewer neighbours than the limit is never written
  // past its end.
  cell_record small(1, 10);
  ASSERT_NO_THROW(run(3.3f, tiny, geom_test::group_p1(), {"A_1"}, {{0, 0, 0}}, small));
  EXPECT_TRUE(gc::err_geom);
  cell_record few_distinct(1, 100, 2);
  ASSERT_NO_THROW(run(3.3f, make_cell({1.0f, 1.3f, 1.7f}, {90, 90, 90}), geom_test::group_p1(), {"A_1"},
                      {{0, 0, 0}}, few_distinct));
  EXPECT_TRUE(gc::err_geom);
  // Enough room: the error is cleared.
  cell_record fine(1, 10);
  run(3.1f, make_cell({3.0f, 3.0f, 3.0f}, {90, 90, 90}), geom_test::group_p1(), {"A_1"}, {{0, 0, 0}}, fine);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(fine.neighb[0], 6);
  EXPECT_EQ(fine.ndist, 1);
}
