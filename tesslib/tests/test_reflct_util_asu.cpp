// reflections_utilities: the reciprocal asymmetric unit. Every rule must pick
// exactly one reflection of every class of equivalents, in every setting of
// the settings table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "TSLB_reflct_util.h"
#include "fortio.h"
#include "test_groups.h"

namespace ru = reflections_utilities;
namespace cs = crystallographic_symmetry;
using ru::ivec3;

namespace {

using test_groups::group;

ivec3 neg(const ivec3& h) { return {-h[0], -h[1], -h[2]}; }

// The Laue-class orbit of h: h*R and -h*R for the reduced rotations.
std::set<ivec3> laue_orbit(const ivec3& h, const cs::spacegroup_type& g) {
  // Reduced rotations are enough, since centring copies add translations alone, and the opposite
  // of each image is inserted by hand. The orbit is therefore centric even for an acentric group,
  // as the asymmetric unit treats h and -h as one class.
  std::set<ivec3> o;
  for (int i = 0; i < g.num_reduced_ops; ++i) {
    const ivec3 k = ru::hr(h, g.operators[i].rot);
    o.insert(k);
    o.insert(neg(k));
  }
  return o;
}

}  // namespace

TEST(ReflAsu, ExactlyOneRepresentativePerClassInEverySetting) {
  symmetry_tables::set_spgr_info();
  // Settings that share the chosen region and the rotations behave alike:
  // enumerate each such kind once.
  std::set<std::pair<std::string, std::vector<int>>> kinds;
  int checked = 0;
  for (int e = 1; e <= symmetry_tables::Spgr_Info.size(); ++e) {
    bool ok = false;
    const cs::spacegroup_type g = test_groups::from_table(e, &ok);
    ASSERT_TRUE(ok) << e;
    std::vector<int> rots;
    for (int i = 0; i < g.num_reduced_ops; ++i)
      for (const auto& row : g.operators[i].rot) rots.insert(rots.end(), row.begin(), row.end());
    // Nine integers make one rotation matrix. Passing them through a set removes the order of the
    // operators, so two settings that list the same rotations differently get the same key.
    std::set<std::vector<int>> sorted;
    for (std::size_t i = 0; i < rots.size(); i += 9)
      sorted.insert(std::vector<int>(rots.begin() + i, rots.begin() + i + 9));
    std::vector<int> key;
    for (const auto& r : sorted) key.insert(key.end(), r.begin(), r.end());
    // The region the record selects: its line in the listing names it.
    fortio::capture_output out(6);
    // The error flag is global, so it is cleared before the call; otherwise an earlier failure
    // would be blamed on this group.
    ru::init_err_refl();
    ru::write_asu(g);
    ASSERT_FALSE(ru::err_refl) << g.hm_symbol;
    // Rotations alone would not do as a key, because the region also depends on the number and the
    // setting. The printed region line supplies that half, and a setting is skipped only when both
    // halves match.
    if (!kinds.insert({out.text(), key}).second) continue;
    ++checked;
    int bad = 0;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          int chosen = 0;
          for (const ivec3& m : laue_orbit({h, k, l}, g)) {
            // asu_hkl returns m when it lies in the region, -m when the opposite does, and zeros
            // when neither does. It flips signs but does not search the rotations, so most members
            // of a large class give zeros.
            const ivec3 a = ru::asu_hkl(m, g);
            EXPECT_TRUE((a == m || a == neg(m) || a == ivec3{0, 0, 0}));
            if (a == m) ++chosen;
          }
          // A count of 0 means a class that would be lost from a reflection list, and 2 or more a
          // class that would appear twice. Every such index raises bad, but only the first three
          // per setting are printed.
          if (chosen != 1 && ++bad <= 3)
            ADD_FAILURE() << g.hm_symbol << " (" << g.setting_choice << ") " << h << " " << k
                          << " " << l << ": " << chosen << " representatives";
        }
    EXPECT_EQ(bad, 0) << g.hm_symbol;
  }
  // Guards against an empty pass: if the table failed to fill or the keys collapsed, the loop
  // would succeed while testing almost nothing.
  EXPECT_GT(checked, 20);
}

TEST(ReflAsu, MendedRegionsOfUniqueAxisAAndMinus3m1) {
  const cs::spacegroup_type a = group("P 2/M 1 1");
  ASSERT_EQ(a.number, 10);
  // hk0 with both signs of k are one class {(h,k,0), (h,-k,0), ...}.
  EXPECT_EQ(ru::asu_hkl({1, 3, 0}, a), (ivec3{1, 3, 0}));
  // Neither (1,-3,0) nor its opposite (-1,3,0) lies in the region, so the answer is zeros. Its
  // class is already represented by (1,3,0) above.
  EXPECT_EQ(ru::asu_hkl({1, -3, 0}, a), (ivec3{0, 0, 0}));
  // 0kl with k < 0 < l is its own class's representative.
  EXPECT_EQ(ru::asu_hkl({0, -2, 3}, a), (ivec3{0, -2, 3}));
  EXPECT_EQ(ru::asu_hkl({0, 2, -3}, a), (ivec3{0, -2, 3}));
  EXPECT_EQ(ru::asu_hkl_monoclinic({0, 2, 3}, "a"), (ivec3{0, 2, 3}));
  EXPECT_EQ(ru::asu_hkl_monoclinic({-2, 1, -1}, "a"), (ivec3{2, -1, 1}));

  const cs::spacegroup_type t = group("P -3 M 1");
  ASSERT_EQ(t.number, 164);
  // (0,1,1) and (1,0,-1) are equivalent in -3m1: one of them only.
  const bool first = ru::asu_hkl({0, 1, 1}, t) == ivec3{0, 1, 1};
  const bool second = ru::asu_hkl({1, 0, -1}, t) == ivec3{1, 0, -1};
  // Used on two booleans, this is an exclusive or: it fails when both equivalents are kept and
  // also when neither is, without fixing which one the region prefers.
  EXPECT_NE(first, second);
  EXPECT_EQ(ru::asu_hkl_trigonal({2, 1, -3}, "-3m"), (ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl_trigonal({2, 1, 3}, "-3m1"), (ivec3{2, 1, 3}));
}

TEST(ReflAsu, ChoiceByNumberSettingAndLaueText) {
  const cs::spacegroup_type pm3m = group("P M -3 M");
  // The region needs h >= k >= l >= 0. The order 1, 2, 3 breaks it and no sign change mends that,
  // while (-3,-2,-1) is brought in by its opposite.
  EXPECT_EQ(ru::asu_hkl({1, 2, 3}, pm3m), (ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl({3, 2, 1}, pm3m), (ivec3{3, 2, 1}));
  EXPECT_EQ(ru::asu_hkl({-3, -2, -1}, pm3m), (ivec3{3, 2, 1}));

  cs::spacegroup_type p21c = group("P 1 21/C 1");
  // Through the group, an unknown setting such as "x" falls back to unique axis b. The direct call
  // to asu_hkl_monoclinic further down is stricter: blanks mean b there, but "x" gives zeros.
  for (std::string code : {"b", " b", "-b", "b1", "x"}) {
    p21c.setting_choice = fortio::fixlen(code, 5);
    EXPECT_EQ(ru::asu_hkl({1, 0, -2}, p21c), (ivec3{-1, 0, 2})) << code;
  }
  p21c.setting_choice = fortio::fixlen("-c1", 5);
  EXPECT_EQ(ru::asu_hkl({1, 0, -2}, p21c), (ivec3{0, 0, 0}));  // c axis: k = 0 needs h >= 0

  EXPECT_EQ(ru::asu_hkl_triclinic({0, -1, 0}), (ivec3{0, 1, 0}));
  EXPECT_EQ(ru::asu_hkl_triclinic({-1, 2, 0}), (ivec3{1, -2, 0}));
  // The origin also returns zeros, the same answer as for a rejected reflection, so a caller has
  // to exclude it beforehand.
  EXPECT_EQ(ru::asu_hkl_triclinic({0, 0, 0}), (ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl_monoclinic({1, 0, -2}), (ivec3{-1, 0, 2}));
  EXPECT_EQ(ru::asu_hkl_monoclinic({1, 0, -2}, "  "), (ivec3{-1, 0, 2}));
  EXPECT_EQ(ru::asu_hkl_monoclinic({1, 0, -2}, "x"), (ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl_tetragonal({2, 1, 3}, "  4/MMM"), (ivec3{2, 1, 3}));
  EXPECT_EQ(ru::asu_hkl_tetragonal({2, 1, 3}, "4/mm"), (ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl_cubic({2, 1, 3}, ""), (ivec3{0, 0, 0}));

  // Groups outside the numbered table: the Laue class decides.
  cs::spacegroup_type g = pm3m;
  // Number 0 takes the group out of the numbered choice, and the Laue text then decides. Both
  // spellings, "m-3m" and "m3m", lead to the same region, and an unknown text gives zeros.
  g.number = 0;
  g.laue_class = fortio::fixlen("m-3m", 5);
  EXPECT_EQ(ru::asu_hkl({3, 2, 1}, g), (ivec3{3, 2, 1}));
  g.laue_class = fortio::fixlen("m3m", 5);
  EXPECT_EQ(ru::asu_hkl({3, 2, 1}, g), (ivec3{3, 2, 1}));
  g.laue_class = fortio::fixlen("?", 5);
  EXPECT_EQ(ru::asu_hkl({3, 2, 1}, g), (ivec3{0, 0, 0}));
  fortio::capture_output out(6);
  ru::init_err_refl();
  ru::write_asu(g);
  // asu_hkl signals an unknown class by zeros, while write_asu raises the error flag and prints
  // nothing, not even its heading.
  EXPECT_TRUE(ru::err_refl);
  EXPECT_EQ(ru::err_refl_mess, fortio::fixlen(" SpaceGroup Laue Wrong", 150));
  EXPECT_EQ(out.text(), "");
  ru::init_err_refl();

  // -3m1 and the rhombohedral classes are recognised as texts too.
  cs::spacegroup_type t = group("P -3 M 1");
  t.number = 0;
  t.laue_class = fortio::fixlen("-3m1", 5);
  EXPECT_EQ(ru::asu_hkl({2, 1, 3}, t), (ivec3{2, 1, 3}));
  cs::spacegroup_type r = group("R -3 M:R");
  ASSERT_FALSE(r.hexagonal);
  EXPECT_EQ(fortio::trim(r.laue_class), "-3m R");
  r.number = 0;
  r.laue_class = fortio::fixlen("-3m", 5);  // the form computed from operators
  // The two spellings are compared with each other rather than with a fixed index: "-3m" on
  // rhombohedral axes must choose the region of "-3m R".
  const ivec3 rep = ru::asu_hkl({1, 2, 3}, r);
  r.laue_class = fortio::fixlen("-3m R", 5);
  EXPECT_EQ(ru::asu_hkl({1, 2, 3}, r), rep);
  EXPECT_EQ(ru::asu_hkl_trigonal({1, 2, 3}, "-3m r"), rep);
}

TEST(ReflAsu, RegionLines) {
  struct row {
    const char* hm;
    const char* line;
  };
  const row rows[] = {
      {"P -1", "    [-1   ]  hkl: l >=0    hk0: h >=0    0k0: k >=0"},
      {"P 1 1 21/B", "    [2/m  ]  hkl: k >=0, l >=0   h0l: h >=0"},
      {"P 21/B 1 1", "    [2/m  ]  hkl: h >=0, l >=0   0kl: l >=0"},
      {"P 4/M", "    [4/m  ]  hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0"},
      {"P -3 1 M", "    [-31m ]  hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
      {"P -3 M 1", "    [-3m1 ]  hkl: h >=0  h >=k  and   hhl: h >=0, l >=0"},
      {"F M -3 M", "    [m-3m ]  hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"},
  };
  for (const row& r : rows) {
    fortio::capture_output out(6);
    ru::write_asu(group(r.hm));
    const std::vector<std::string> lines = out.lines();
    ASSERT_EQ(lines.size(), 2u) << r.hm;
    EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
    EXPECT_EQ(lines[1], fortio::fixlen(r.line, 123)) << r.hm;
  }
  // Laue text "-31m" outside the numbered table, on another unit.
  cs::spacegroup_type g = group("P -3 1 M");
  g.number = 0;
  const std::string file = "asu.txt";
  ASSERT_TRUE(fortio::open(21, file, fortio::file_status::replace).ok());
  ru::write_asu(g, 21);
  // The unit has to be closed before the file is read, so that buffered output has reached it. Row
  // 4 of the table above is the line for this same group, reached there through its number.
  fortio::close(21);
  std::ifstream in(file);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l2, fortio::fixlen(rows[4].line, 123));
}
