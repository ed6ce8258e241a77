// reflections_utilities: sin(theta)/lambda, Cartesian unit vectors and the
// generation of unique reflections, against cctbx reflection lists and a
// brute force over every setting of the settings table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "test_groups.h"

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;
namespace ct = crystal_types;
using ru::ivec3;
using ru::rvec3;

namespace {

ct::crystal_cell_type make_cell(float a, float b, float c, float al, float be, float ga) {
  ct::crystal_cell_type cell;
  ct::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

using test_groups::group;

// The largest member of the Laue-class orbit: one key per class.
ivec3 class_key(const ivec3& h, const cs::spacegroup_type& g) {
  ivec3 best = h;
  for (int i = 0; i < g.num_reduced_ops; ++i) {
    const ivec3 k = ru::hr(h, g.operators[i].rot);
    best = std::max({best, k, ivec3{-k[0], -k[1], -k[2]}});
  }
  return best;
}

struct ref_row {
  ivec3 h;
  int mult_friedel, mult_plain;
  bool absent;
  double d;
};

struct ref_group {
  std::string symbol, hall;
  std::array<float, 6> cell{};
  float smin = 0, smax = 0;
  std::vector<ref_row> rows;
};

std::vector<ref_group> load_lists() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/reflct_util/reflection_lists.txt");
  EXPECT_TRUE(in.good());
  std::vector<ref_group> groups;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("group|", 0) == 0) {
      ref_group g;
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string part;
      while (std::getline(ss, part, '|')) f.push_back(part);
      g.symbol = f[1];
      g.hall = f[2];
      std::stringstream c(f[3]);
      for (float& x : g.cell) c >> x;
      std::stringstream r(f[4]);
      r >> g.smin >> g.smax;
      groups.push_back(g);
    } else if (line != "end") {
      std::stringstream ss(line);
      ref_row r{};
      int a = 0;
      ss >> r.h[0] >> r.h[1] >> r.h[2] >> r.mult_friedel >> r.mult_plain >> a >> r.d;
      r.absent = a != 0;
      groups.back().rows.push_back(r);
    }
  }
  return groups;
}

}  // namespace

TEST(ReflGen, SinThetaOverLambdaAndUnitVectors) {
  const ct::crystal_cell_type cell = make_cell(5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 110.0f);
  EXPECT_EQ(ru::hs(ivec3{0, 0, 0}, cell), 0.0f);
  // 1/d^2 = |h a* + k b* + l c*|^2 from the Cartesian reciprocal vectors.
  for (const ivec3& h : {ivec3{1, 0, 0}, ivec3{2, -3, 1}, ivec3{-4, 5, 6}}) {
    const rvec3 hr{float(h[0]), float(h[1]), float(h[2])};
    const rvec3 v = ct::cart_vector("R", hr, cell);
    const float s = 0.5f * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(ru::hs(h, cell), s, 1e-6f * (1 + s));
    EXPECT_NEAR(ru::hs(hr, cell), s, 1e-6f * (1 + s));
    // The unit vector along h is normal to every lattice vector t with h.t = 0.
    const rvec3 u = ru::unit_cart_hkl(h, cell);
    EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0f, 1e-6f);
    const rvec3 w = ru::unit_cart_hkl(hr, cell);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(u[i], w[i], 1e-6f);
    const rvec3 t1{float(h[1]), float(-h[0]), 0.0f}, t2{0.0f, float(h[2]), float(-h[1])};
    for (const rvec3& t : {t1, t2}) {
      const rvec3 c = ct::cart_vector("D", t, cell);
      EXPECT_NEAR(u[0] * c[0] + u[1] * c[1] + u[2] * c[2], 0.0f, 1e-4f);
    }
    const rvec3 c = ct::cart_u_vector("R", hr, cell);
    EXPECT_GT(u[0] * c[0] + u[1] * c[1] + u[2] * c[2], 0.9999f);
  }
}

// Indices whose squares pass 32-bit integers: sin(theta)/lambda of a cubic
// cell is |h| / 2a.
TEST(ReflGen, SinThetaOverLambdaOfLargeIndices) {
  const ct::crystal_cell_type cell = make_cell(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  for (const ivec3& h : {ivec3{46341, 0, 0}, ivec3{65536, 0, 0}, ivec3{0, -50000, 0}, ivec3{40000, 40000, 30000}}) {
    SCOPED_TRACE(h[0]);
    const double len = std::sqrt(double(h[0]) * h[0] + double(h[1]) * h[1] + double(h[2]) * h[2]);
    EXPECT_NEAR(ru::hs(h, cell), len / 8.0, 1e-6 * len);
  }
}

// The indices visited are those of the sphere, whatever the cell's shape: a
// long oblique cell gives every lattice point within smax (counted over the
// whole box here, one of each Friedel pair in P -1), and a metric that is
// not one of a cell gives no reflection at once.
TEST(ReflGen, GenerationIsBoundedByTheSphere) {
  const cs::spacegroup_type g = group("P -1");
  const ct::crystal_cell_type cell = make_cell(300.0f, 7.0f, 5.0f, 80.0f, 95.0f, 110.0f);
  const float smax = 0.12f;
  int in_sphere = 0;
  const int hm = int(2 * 300 * smax) + 2, km = int(2 * 7 * smax) + 2, lm = int(2 * 5 * smax) + 2;
  for (int h = -hm; h <= hm; ++h)
    for (int k = -km; k <= km; ++k)
      for (int l = -lm; l <= lm; ++l)
        if ((h || k || l) && ru::hs(ivec3{h, k, l}, cell) <= smax) ++in_sphere;
  std::vector<ru::reflect_type> out(20000);
  int n = 0;
  ru::hkl_gen(cell, g, true, 0.0f, smax, n, out);
  EXPECT_EQ(2 * n, in_sphere);

  ct::crystal_cell_type huge = make_cell(9.9e37f, 9.9e37f, 9.9e37f, 90.0f, 90.0f, 90.0f);
  huge.cell = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
               std::numeric_limits<float>::infinity()};
  for (auto& row : huge.GR) row = {0.0f, 0.0f, 0.0f};
  n = -1;
  ru::hkl_gen(huge, g, true, 0.0f, 0.5f, n, out);
  EXPECT_EQ(n, 0);
  ru::reflist_type list;
  ru::hkl_uni_refllist(huge, g, true, 0.0f, 0.5f, 's', 1000, list);
  EXPECT_EQ(list.nref, 0);
}

TEST(ReflGen, SmallCubicCaseAndFullArray) {
  const cs::spacegroup_type g = group("P M -3 M");
  const ct::crystal_cell_type cell = make_cell(4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  std::vector<ru::reflect_type> out(10);
  int n = -1;
  ru::hkl_gen(cell, g, true, 0.0f, 0.2f, n, out);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].h, (ivec3{1, 0, 0}));
  EXPECT_EQ(out[0].mult, 6);
  EXPECT_FLOAT_EQ(out[0].s, 0.125f);
  EXPECT_EQ(out[1].h, (ivec3{1, 1, 0}));
  EXPECT_EQ(out[1].mult, 12);
  EXPECT_NEAR(out[1].s, 0.1767767f, 1e-6f);
  std::vector<ru::reflect_type> one(1);
  ru::hkl_gen(cell, g, true, 0.0f, 0.2f, n, one);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(one[0].h, (ivec3{1, 0, 0}));

  ru::reflist_type list;
  ru::init_reflist(list, 5);
  ru::hkl_uni_refllist(cell, g, true, 2.5f, 100.0f, 'R', 100, list);
  ASSERT_EQ(list.nref, 2);
  ASSERT_EQ(list.Ref.size(), 2u);
  EXPECT_EQ(list.Ref[0].h, (ivec3{1, 0, 0}));
  EXPECT_EQ(list.Ref[1].h, (ivec3{1, 1, 0}));
  EXPECT_EQ(list.Ref[1].fo, 0.0f);
  ru::hkl_uni_refllist(cell, g, true, 0.3f, 0.1f, 's', 100, list);  // swapped limits
  ASSERT_GT(list.nref, 0);
  for (const ru::reflection_type& r : list.Ref) {
    EXPECT_GE(r.s, 0.1f);
    EXPECT_LE(r.s, 0.3f);
  }
  ru::hkl_uni_refllist(cell, g, true, 0.01f, 0.02f, 's', 100, list);  // nothing in range
  EXPECT_EQ(list.nref, 0);
  EXPECT_TRUE(list.Ref.empty());
  // Largest count 1 keeps the first reflection found; the work is then sorted.
  ru::hkl_uni_refllist(cell, g, true, 0.0f, 0.2f, 'x', 1, list);
  EXPECT_EQ(list.nref, 1);

  // hkl_uni_reflection writes h, mult and s only.
  std::vector<ru::reflection_type> rl(4);
  for (ru::reflection_type& r : rl) r.fo = 7.0f;
  ru::hkl_uni_reflection(cell, g, true, 0.0f, 0.2f, 's', n, rl);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(rl[1].h, (ivec3{1, 1, 0}));
  EXPECT_EQ(rl[1].fo, 7.0f);
  EXPECT_EQ(rl[2].h, (ivec3{0, 0, 0}));
}

TEST(ReflGen, ScrewAxisAbsencesAreNotGenerated) {
  const cs::spacegroup_type g = group("P 1 21/C 1");
  const ct::crystal_cell_type cell = make_cell(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f);
  std::vector<ru::reflect_type> out(2000);
  int n = 0;
  ru::hkl_gen(cell, g, true, 0.0f, 0.5f, n, out);
  ASSERT_GT(n, 0);
  bool negative_h = false;
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(out[i].h, (ivec3{0, 1, 0}));
    EXPECT_NE(out[i].h, (ivec3{0, 3, 0}));
    EXPECT_GE(out[i].h[1], 0);
    negative_h = negative_h || out[i].h[0] < 0;
  }
  EXPECT_TRUE(negative_h);
}

// Every reference list: the same classes, multiplicities with and without
// Friedel's law, absences and d-spacings as cctbx.
TEST(ReflGen, ListsEqualTheCctbxLists) {
  const std::vector<ref_group> refs = load_lists();
  ASSERT_GE(refs.size(), 12u);
  for (const ref_group& r : refs) {
    SCOPED_TRACE(r.symbol);
    const cs::spacegroup_type g = group(r.symbol);
    ASSERT_EQ(fortio::trim(g.hall_symbol), r.hall);
    const ct::crystal_cell_type cell =
        make_cell(r.cell[0], r.cell[1], r.cell[2], r.cell[3], r.cell[4], r.cell[5]);
    std::map<ivec3, const ref_row*> by_key;
    int present = 0;
    for (const ref_row& row : r.rows) {
      ASSERT_TRUE(by_key.emplace(class_key(row.h, g), &row).second);
      EXPECT_EQ(ru::hkl_absent(row.h, g), row.absent) << row.h[0] << row.h[1] << row.h[2];
      EXPECT_EQ(ru::hkl_mult(row.h, g, true), row.mult_friedel);
      EXPECT_EQ(ru::hkl_mult(row.h, g, false), row.mult_plain);
      if (!row.absent) ++present;
    }
    for (bool friedel : {true, false}) {
      ru::reflist_type list;
      ru::hkl_uni_refllist(cell, g, friedel, r.smin, r.smax, 's', 100000, list);
      ASSERT_EQ(list.nref, present) << "friedel " << friedel;
      std::set<ivec3> seen;
      float last = -1.0f;
      for (const ru::reflection_type& x : list.Ref) {
        const auto it = by_key.find(class_key(x.h, g));
        ASSERT_NE(it, by_key.end()) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        EXPECT_TRUE(seen.insert(it->first).second);
        const ref_row& row = *it->second;
        EXPECT_FALSE(row.absent);
        EXPECT_EQ(x.mult, friedel ? row.mult_friedel : row.mult_plain);
        EXPECT_NEAR(1.0 / (2.0 * x.s), row.d, 2e-5 * row.d);
        EXPECT_GE(x.s, last);
        last = x.s;
      }
      // The unsorted generator gives the same reflections in index order.
      std::vector<ru::reflect_type> gen(present + 10);
      int n = 0;
      ru::hkl_gen(cell, g, friedel, r.smax, r.smin, n, gen);
      ASSERT_EQ(n, present);
      std::set<ivec3> from_gen;
      for (int i = 0; i < n; ++i) {
        from_gen.insert(class_key(gen[i].h, g));
        if (i > 0) {
          EXPECT_LT(gen[i - 1].h, gen[i].h);
        }
      }
      EXPECT_EQ(from_gen, seen);
      // d-spacing limits select the same set.
      std::vector<ru::reflect_type> by_d(present + 10);
      const float dmax = r.smin > 0 ? 1.0f / (2.0f * r.smin) : 1.0e6f;
      ru::hkl_uni_reflect(cell, g, friedel, 1.0f / (2.0f * r.smax), dmax, 'r', n, by_d);
      EXPECT_EQ(n, present);
    }
  }
}

// Over every setting of the table: one reflection per class of equivalents
// within the range, whatever the unique axis, origin or axes.
TEST(ReflGen, OneReflectionPerClassInEverySetting) {
  symmetry_tables::set_spgr_info();
  std::set<std::pair<std::string, std::string>> done;  // (Laue class, setting)
  const float smax = 0.34f;
  int checked = 0;
  for (int e = 1; e <= symmetry_tables::Spgr_Info.size(); ++e) {
    bool ok = false;
    cs::spacegroup_type g = test_groups::from_table(e, &ok);
    ASSERT_TRUE(ok);
    std::string rots;
    for (int i = 0; i < g.num_reduced_ops; ++i)
      for (const auto& row : g.operators[i].rot)
        for (int x : row) rots += std::to_string(x);
    if (!done.insert({g.laue_class + g.setting_choice, g.lattice_letter + rots}).second) continue;
    ++checked;
    // A metric that the group keeps.
    ct::crystal_cell_type cell;
    if (g.hexagonal)
      cell = make_cell(5.0f, 5.0f, 6.5f, 90.0f, 90.0f, 120.0f);
    else if (fortio::trim(g.setting_choice) == "R")
      cell = make_cell(5.0f, 5.0f, 5.0f, 70.0f, 70.0f, 70.0f);
    else
      cell = make_cell(5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
    std::set<ivec3> classes;
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l) {
          const ivec3 v{h, k, l};
          if (v == ivec3{0, 0, 0} || ru::hs(v, cell) > smax || ru::hkl_absent(v, g)) continue;
          classes.insert(class_key(v, g));
        }
    std::vector<ru::reflect_type> out(classes.size() + 50);
    int n = 0;
    ru::hkl_gen(cell, g, true, 0.0f, smax, n, out);
    std::set<ivec3> got;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(got.insert(class_key(out[i].h, g)).second);
    EXPECT_EQ(got, classes) << g.hm_symbol << " [" << g.setting_choice << "]";
  }
  EXPECT_GT(checked, 60);
}

// A group outside the numbered table takes the bounds and region of its
// Laue class: -31m keeps reflections with l < 0.
TEST(ReflGen, GroupOutsideTheTableUsesItsLaueClass) {
  const ct::crystal_cell_type cell = make_cell(5.0f, 5.0f, 6.0f, 90.0f, 90.0f, 120.0f);
  for (const char* hm : {"P -3 1 M", "P -3 M 1", "R -3 M:R", "P 4/M M M"}) {
    const cs::spacegroup_type g = group(hm);
    cs::spacegroup_type g0 = g;
    g0.number = 0;
    const ct::crystal_cell_type c = std::string(hm) == "R -3 M:R"
                                        ? make_cell(5.0f, 5.0f, 5.0f, 70.0f, 70.0f, 70.0f)
                                        : cell;
    std::vector<ru::reflect_type> a(3000), b(3000);
    int na = 0, nb = 0;
    ru::hkl_gen(c, g, true, 0.0f, 0.4f, na, a);
    ru::hkl_gen(c, g0, true, 0.0f, 0.4f, nb, b);
    ASSERT_GT(na, 0) << hm;
    EXPECT_EQ(na, nb) << hm;
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + na, b.begin())) << hm;
  }
}
