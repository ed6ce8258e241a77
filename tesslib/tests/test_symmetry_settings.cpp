// Changes of setting and subgroups: groups in other settings against cctbx
// change_basis, their completeness (lattice, symbols, Wyckoff positions,
// asymmetric unit), the failures, similar_transf_sg without loss of
// symmetry, the setting texts, and t-subgroup counts against cctbx.
#include <gtest/gtest.h>

#include <cmath>

#include "fortio.h"
#include "test_symmetry_build_refs.h"

namespace cs = crystallographic_symmetry;
using namespace build_refs;
using cs::rmat3;
using cs::rvec3;

namespace {

struct change_ref {
  std::string key, from, to;
  int order = 0, lattice_points = 0;
  op_set ops;
};

op24 op_of_text(const std::string& text) {
  cs::imat3 r{};
  rvec3 t{};
  cs::read_xsym(text, 1, r, &t);
  EXPECT_FALSE(cs::err_symm) << text;
  return of_symop({r, t});
}

void load_settings(std::vector<change_ref>& changes, std::vector<std::pair<std::string, int>>& subs) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/settings_refs.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '\t');
    if (f[0] == "C") {
      change_ref c{f[1], f[2], f[3], std::stoi(f[4]), std::stoi(f[5]), {}};
      for (const auto& t : split(f[6], ';')) c.ops.insert(op_of_text(t));
      changes.push_back(std::move(c));
    } else if (f[0] == "S") {
      subs.emplace_back(f[1], std::stoi(f[2]));
    }
  }
}

// The group of the settings table that a key names, in its first setting
// when the key is a number.
cs::spacegroup_type table_group(const std::string& key) { return build(key); }

std::string changed(cs::spacegroup_type& g, const std::string& from, const std::string& to,
                    std::string* inverse = nullptr) {
  std::string t1(35, '#'), t2(35, '#');
  cs::setting_change(from, to, g, t1, t2);
  if (inverse) *inverse = rtrim(t2);
  return rtrim(t1);
}

// Every Wyckoff position is a position of the group: its first triplet,
// evaluated, has the position's multiplicity.
void expect_wyckoff_consistent(const cs::spacegroup_type& g) {
  for (int k = 0; k < g.wyckoff.num_orbits; ++k) {
    const auto& pos = g.wyckoff.orbits[k];
    cs::imat3 W{};
    rvec3 w{};
    cs::read_xsym(pos.orbit_texts[0], 1, W, &w);
    cs::init_err_symm();
    const rvec3 par{0.1123f, 0.2347f, 0.3461f};
    rvec3 p;
    for (int i = 0; i < 3; ++i) p[i] = W[i][0] * par[0] + W[i][1] * par[1] + W[i][2] * par[2] + w[i];
    EXPECT_EQ(cs::get_multip_pos(p, g), pos.multiplicity) << k + 1 << " " << pos.orbit_texts[0];
    EXPECT_EQ(pos.num_positions * g.num_lattice_points, pos.multiplicity);
  }
}

}  // namespace

TEST(SettingChange, GroupsInOtherSettingsAgreeWithCctbx) {
  std::vector<change_ref> changes;
  std::vector<std::pair<std::string, int>> subs;
  load_settings(changes, subs);
  ASSERT_EQ(changes.size(), 9u);
  for (const change_ref& c : changes) {
    SCOPED_TRACE(c.key + " " + c.from + " -> " + c.to);
    auto g = table_group(c.key);
    const auto original = g;
    if (c.from != "IT") {
      changed(g, "IT", c.from);
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    }
    std::string back;
    changed(g, c.from, c.to, &back);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(g.multiplicity, c.order);
    EXPECT_EQ(g.num_lattice_points, c.lattice_points);
    EXPECT_TRUE(same_ops(ops_of(g), c.ops));
    EXPECT_EQ(static_cast<int>(ops_of(g).size()), g.multiplicity);
    EXPECT_EQ(rtrim(g.setting_type), "Changed from " + c.from + " to " + c.to);
    EXPECT_EQ(g.number, original.number);
    expect_texts_match(g);
    // Consistent fields: the lattice letter, the Hall symbol when there is
    // one, the Wyckoff positions carried over, the identity first.
    std::string letter(1, ' ');
    cs::get_lattice_type(g.num_lattice_points - 1,
                         std::span<const rvec3>(g.centring_vectors.data() + 1, 11), letter);
    EXPECT_EQ(g.lattice_letter, letter);
    if (rtrim(g.hall_symbol) != "unknown") {
      EXPECT_TRUE(same_ops(ops_of(build(rtrim(g.hall_symbol), "HAL")), ops_of(g))) << g.hall_symbol;
    }
    EXPECT_EQ(g.wyckoff.num_orbits, original.wyckoff.num_orbits);
    expect_wyckoff_consistent(g);
    EXPECT_EQ(g.operators[0].rot, (cs::imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    // And back to the tables' setting.
    changed(g, c.to, "IT");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_TRUE(same_ops(ops_of(g), ops_of(original)));
    EXPECT_EQ(g.num_lattice_points, original.num_lattice_points);
    EXPECT_EQ(g.wyckoff.num_orbits, original.wyckoff.num_orbits);
    for (int k = 0; k < g.wyckoff.num_orbits; ++k)
      EXPECT_EQ(g.wyckoff.orbits[k].multiplicity, original.wyckoff.orbits[k].multiplicity);
  }
}

TEST(SettingChange, NamesAndBoxes) {
  // To a primitive cell: the lattice, the symbols and the box follow.
  auto g = build("F M -3 M");
  std::string back;
  EXPECT_EQ(changed(g, "it", "bc", &back), "-x+y+z,x-y+z,x+y-z");
  EXPECT_EQ(back, "y/2+z/2,x/2+z/2,x/2+y/2");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.lattice_letter, "P");
  EXPECT_EQ(g.multiplicity, 48);
  EXPECT_EQ(rtrim(g.hm_symbol), "From(FM-3M)");
  EXPECT_EQ(rtrim(g.setting_type), "Changed from IT to BC");
  // The box is the image of the old one.
  EXPECT_FLOAT_EQ(g.asym_unit[0][0], -0.5f);
  EXPECT_FLOAT_EQ(g.asym_unit[1][0], 0.5f);

  // A change that lands on a setting of the table takes its fields.
  g = build("P M M M");
  changed(g, "IT", "BC");
  EXPECT_EQ(rtrim(g.hm_symbol), "P M M M");
  EXPECT_EQ(rtrim(g.hall_symbol), "-P 2 2");

  // Equal words change the setting text only.
  g = build("P 21/C");
  const auto before = g;
  changed(g, "KO", "ko");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(rtrim(g.setting_type), "Changed from KO to KO");
  g.setting_type = before.setting_type;
  EXPECT_EQ(g, before);
}

TEST(SettingChange, Failures) {
  auto g = build("P 21/C");
  const auto before = g;
  changed(g, "  ", "KO");
  EXPECT_EQ(rtrim(cs::err_symm_mess), " Blank Option");
  EXPECT_EQ(g, before);
  changed(g, "IT", "QQ");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(g, before);
  changed(g, "QQ", "KO");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(g, before);
  // A twofold axis along c in a C cell: no setting of the table.
  auto gen = build_ops({"-x,-y,z", "x+1/2,y+1/2,z"}, "GEN");
  ASSERT_EQ(gen.number, 0);
  const auto gen_before = gen;
  changed(gen, "IT", "KO");
  EXPECT_EQ(rtrim(cs::err_symm_mess), " Space Group Not Defined...");
  EXPECT_EQ(gen, gen_before);
  // The "KO" and "ZA" texts of the rhombohedral groups name cells whose
  // edges are no lattice vectors: no group in those cells has the same
  // symmetry, so the change is refused and the group stays as it was.
  for (const std::string word : {"KO", "ZA"}) {
    auto r = build("R -3 M");
    const auto r_before = r;
    changed(r, "IT", word);
    EXPECT_TRUE(cs::err_symm) << word;
    EXPECT_EQ(r, r_before);
  }
}

TEST(SimilarTransf, IdentityAndCentredCells) {
  const rmat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto g = build("P 1 21/C 1");
  cs::spacegroup_type n;
  cs::similar_transf_sg(identity, {0, 0, 0}, g, n);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_TRUE(same_ops(ops_of(n), ops_of(g)));
  EXPECT_EQ(rtrim(n.setting_type), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  EXPECT_EQ(rtrim(n.hm_symbol), "P 1 21/C 1");
  EXPECT_EQ(n.number, 14);

  // (a-b, a+b, c) of P 4/m m m: a C cell with every operator kept.
  const rmat3 it{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};  // columns are the new axes
  g = build("P 4/M M M");
  cs::similar_transf_sg(it, {0, 0, 0}, g, n, "IT");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(n.lattice_letter, "C");
  EXPECT_EQ(n.multiplicity, 32);
  EXPECT_EQ(rtrim(n.setting_type), "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)");
  EXPECT_EQ(rtrim(n.hm_symbol), "From(P4/MMM)");
  // The same with the rows as the new axes, and the lattice named.
  const rmat3 rows{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  cs::spacegroup_type m;
  cs::similar_transf_sg(rows, {0, 0, 0}, g, m, std::nullopt, "C");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_TRUE(same_ops(ops_of(m), ops_of(n)));
  EXPECT_EQ(rtrim(m.hm_symbol), "From(P4/MMM) Lat:C");

  // An origin shift keeps every operator, moved.
  cs::similar_transf_sg(identity, {0.25f, 0.25f, 0.0f}, g, n);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(n.multiplicity, 16);
  EXPECT_EQ(n.centre_kind, 0);
  EXPECT_EQ(rtrim(n.setting_type), "a'=a, b'=b, c'=c  -> Origin: (1/4,1/4,0)");
}

TEST(SimilarTransf, ChangesThatWouldLoseSymmetryAreErrors) {
  auto g = build("P 4/M M M");
  cs::spacegroup_type n;
  const auto untouched = n;
  // Singular matrix.
  cs::similar_transf_sg(rmat3{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n, "IT");
  EXPECT_EQ(rtrim(cs::err_symm_mess), "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(n, untouched);
  // a' = 2a: the fourfold axis maps b' onto a'/2, no operator of the new cell.
  cs::similar_transf_sg(rmat3{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n, "IT");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(n, untouched);
  // a' = a/2 is no cell of the lattice.
  cs::similar_transf_sg(rmat3{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n, "IT");
  EXPECT_TRUE(cs::err_symm);
  // An origin shift whose translations cannot be held.
  cs::similar_transf_sg(rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.1234f, 0, 0}, g, n);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(rtrim(cs::err_symm_mess), " The new setting has translations that are not multiples of 1/12");
  EXPECT_EQ(n, untouched);
  // A lattice letter that is not the lattice of the new cell.
  cs::similar_transf_sg(rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n, "IT", "I");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(n, untouched);
}

TEST(SettingInfo, Texts) {
  std::string s(60, ' ');
  cs::get_setting_info(rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0.5f, 0}, s);
  EXPECT_EQ(rtrim(s), "a'=a, b'=b, c'=c  -> Origin: (0,1/2,0)");
  EXPECT_EQ(s.size(), 60u);
  std::string shorter(12, ' ');
  cs::get_setting_info(rmat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, shorter);
  EXPECT_EQ(shorter, "a'=a, b'=b, ");
}

TEST(Subgroups, CountsAgreeWithCctbx) {
  std::vector<change_ref> changes;
  std::vector<std::pair<std::string, int>> refs;
  load_settings(changes, refs);
  ASSERT_EQ(refs.size(), 22u);
  std::vector<cs::spacegroup_type> subs(120);
  for (const auto& [key, expected] : refs) {
    SCOPED_TRACE(key);
    const auto g = build(key);
    int count = -1;
    cs::get_t_subgroups(g, subs, count);
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(count, expected);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(subs[i].num_lattice_points, g.num_lattice_points);
      EXPECT_EQ(g.multiplicity % subs[i].multiplicity, 0);
      for (int j = 0; j < i; ++j) EXPECT_FALSE(cs::spgr_equal(subs[i], subs[j]));
      if (rtrim(subs[i].hall_symbol) != "unknown") {
        EXPECT_TRUE(same_ops(ops_of(build(rtrim(subs[i].hall_symbol), "HAL")), ops_of(subs[i])))
            << subs[i].hall_symbol;
      }
    }
  }
}

TEST(Subgroups, AFailedBuildIsReported) {
  // An operator text that cannot be read (here the inversion's) stops the
  // search with the error of set_spacegroup; the subgroups found before stay.
  auto g = build("P 2/M");
  g.operator_texts[2] = fortio::fixlen("x,y", 40);
  std::vector<cs::spacegroup_type> subs(10);
  int count = -1;
  cs::get_t_subgroups(g, subs, count);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(rtrim(cs::err_symm_mess), " The above operator is wrong: x,y");
  EXPECT_EQ(count, 1);  // the twofold axis; with the (unreadable) inversion the build fails
}

TEST(Subgroups, SmallCasesAndAFullArray) {
  std::vector<cs::spacegroup_type> subs(10);
  int count = -1;
  cs::get_t_subgroups(build("P 1"), subs, count);
  EXPECT_EQ(count, 0);
  cs::get_t_subgroups(build("P -1"), subs, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(subs[0].multiplicity, 2);
  EXPECT_EQ(subs[0].number, 2);  // named from the table
  std::vector<cs::spacegroup_type> three(3);
  cs::get_t_subgroups(build("P M M M"), three, count);
  EXPECT_EQ(count, 3);

  const auto g = build("P 21/C");
  EXPECT_TRUE(cs::spgr_equal(g, g));
  EXPECT_TRUE(cs::spgr_equal(g, build("14")));
  EXPECT_FALSE(cs::spgr_equal(g, build("P 2/C")));
  EXPECT_FALSE(cs::spgr_equal(g, build("P M M M")));
  EXPECT_FALSE(cs::spgr_equal(cs::spacegroup_type{}, cs::spacegroup_type{}));
}
