// Groups named by their operators: complete operator lists and Hall symbols
// spelled otherwise than the table find the table's setting; conventional
// spellings of symbols (origin and axes suffixes, the e glide); Wyckoff orbit
// texts in twelfths. References: cctbx (tests/data/sym_table/hall_ops.txt
// and the numbers quoted below from sgtbx.space_group_info).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "test_symmetry_build_refs.h"

namespace {

namespace cs = crystallographic_symmetry;
namespace ru = reflections_utilities;
using namespace build_refs;

cs::spacegroup_type group_of(const std::string& symbol, const char* mode = nullptr) {
  cs::spacegroup_type g;
  if (mode)
    cs::set_spacegroup(symbol, g, std::nullopt, std::nullopt, std::string_view(mode));
  else
    cs::set_spacegroup(symbol, g);
  return g;
}

cs::spacegroup_type group_of_ops(const std::vector<std::string>& ops, const char* mode = "GEN") {
  cs::spacegroup_type g;
  cs::set_spacegroup(" ", g, ops, static_cast<int>(ops.size()), std::string_view(mode));
  return g;
}

// x,y,z texts of an operator set, in a shuffled order.
std::vector<std::string> texts_of(const op_set& ops, unsigned seed) {
  std::vector<std::string> texts;
  for (const op24& o : ops) {
    cs::imat3 r{};
    cs::rvec3 t{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r[i][j] = o.r[3 * i + j];
      t[i] = static_cast<float>(o.t[i]) / 24.0f;
    }
    std::string text;
    cs::get_symsymbi(r, t, text);
    texts.push_back(text);
  }
  std::mt19937 rng(seed);
  std::shuffle(texts.begin(), texts.end(), rng);
  return texts;
}

int reflections(const cs::spacegroup_type& g, const crystal_types::crystal_cell_type& cell,
                float dmin) {
  std::vector<ru::reflect_type> list(2000);
  int n = 0;
  ru::hkl_uni_reflect(cell, g, true, dmin, 100.0f, 'r', n, list);
  return n;
}

crystal_types::crystal_cell_type cell_of(float a, float b, float c, float al, float be, float ga) {
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

}  // namespace

// The complete list of every Hall setting (cctbx's operators, shuffled),
// read as generators and as a fixed list, is the table's group: the same
// operators, number and symbols as the table's Hall symbol gives. The
// centred groups' lists repeat each centring vector once per rotation.
TEST(GroupFromOperators, EveryCompleteListNamesItsSetting) {
  unsigned seed = 1;
  int centred = 0;
  for (const auto& [hall, ref] : hall_groups()) {
    SCOPED_TRACE(hall);
    const cs::spacegroup_type h = group_of(hall, "HAL");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    const std::vector<std::string> texts = texts_of(ref.ops, seed++);
    for (const char* mode : {"GEN", "FIX"}) {
      SCOPED_TRACE(mode);
      const cs::spacegroup_type g = group_of_ops(texts, mode);
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
      EXPECT_EQ(ops_of(g), ref.ops) << missing(ref.ops, ops_of(g));
      EXPECT_EQ(g.number, ref.number);
      EXPECT_EQ(g.hm_symbol, h.hm_symbol);
      EXPECT_EQ(g.laue_class, h.laue_class);
      EXPECT_EQ(g.asym_unit, h.asym_unit);
      EXPECT_EQ(g.wyckoff.num_orbits, h.wyckoff.num_orbits);
    }
    if (h.num_lattice_points > 1 && h.number > 15) ++centred;
  }
  EXPECT_GT(centred, 100);
}

// Hall symbols written otherwise than the table, and the conventional
// spellings of Hermann-Mauguin symbols: the groups cctbx gives them.
TEST(GroupFromOperators, SpellingsNameTheTableEntry) {
  struct spelling {
    const char* symbol;
    const char* mode;  // nullptr: no mode
    int number;
    const char* table_hm;
    const char* table_hall;  // the reference operators
  };
  const spelling cases[] = {
      {"-C 2ac 2", nullptr, 64, "C M C A", "-C 2bc 2"},
      {"-C 2ac 2", "HAL", 64, "C M C A", "-C 2bc 2"},
      {"B -2ab", nullptr, 9, "B 1 1 N", "B -2bc"},
      {"P 61 2 (0 0 5)", "HAL", 178, "P 61 2 2", "P 61 2 (0 0 -1)"},
      {"P n n n :2", nullptr, 48, "P N N N", "-P 2ab 2bc"},
      {"P n n n:2", "HMS", 48, "P N N N", "-P 2ab 2bc"},
      {"P n n n :1", "HMS", 48, "P N N N:1", "P 2 2 -1n"},
      {"F d -3 m:2", nullptr, 227, "F D -3 M", "-F 4vw 2vw 3"},
      {"F d -3 m :1", "HMS", 227, "F D -3 M:1", "F 4d 2 3 -1d"},
      {"R 3 :H", nullptr, 146, "R 3", "R 3"},
      {"R 3 :R", "HMS", 146, "R 3:R", "P 3*"},
      {"R -3 c :R", nullptr, 167, "R -3 C:R", "-P 3* 2n"},
      {"C m c e", nullptr, 64, "C M C A", "-C 2bc 2"},
      {"Cmce", nullptr, 64, "C M C A", "-C 2bc 2"},
      {"A e m 2", nullptr, 39, "A B M 2", "A 2 -2c"},
      {"C m m e", "HMS", 67, "C M M A", "-C 2b 2"},
      {"C c c e", nullptr, 68, "C C C A", "-C 2b 2bc"},
      {"C c c e :1", nullptr, 68, "C C C A:1", "C 2 2 -1bc"},
      {"A e a 2", nullptr, 41, "A B A 2", "A 2 -2ac"},
      {"B b m b", nullptr, 66, "B A M B", "-B 2b 2b"},
  };
  for (const spelling& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + (c.mode ? std::string(" mode ") + c.mode : ""));
    const cs::spacegroup_type g = group_of(c.symbol, c.mode);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(g.number, c.number);
    EXPECT_EQ(rtrim(g.hm_symbol), c.table_hm);
    EXPECT_EQ(ops_of(g), hall_ops(c.table_hall)) << missing(hall_ops(c.table_hall), ops_of(g));
  }
}

// A suffix that the group does not have is refused, not dropped or taken
// for another setting of the group.
TEST(GroupFromOperators, SuffixesThatDoNotApplyAreRefused) {
  for (const char* mode : {"HMS", static_cast<const char*>(nullptr)}) {
    for (const char* symbol : {"P 21/c :2", "P 21/c :1", "P m m m :R", "R 3 :1", "P 4/n :H", "P n n n :R"}) {
      SCOPED_TRACE(std::string(symbol) + (mode ? " HMS" : ""));
      const cs::spacegroup_type g = group_of(symbol, mode);
      EXPECT_TRUE(cs::err_symm);
      EXPECT_EQ(rtrim(cs::err_symm_mess),
                std::string(" The setting suffix does not apply to this group: ") + symbol);
      EXPECT_EQ(g.multiplicity, 0);
    }
  }
}

// Hall's first rotation without an axis symbol is along c: the Hall symbols
// C 2, P 2, A 2 and I 2 are c-axis groups (as Hermann-Mauguin symbols, P 2
// and C 2 are the short b-axis ones).
TEST(GroupFromOperators, HallTwofoldWithoutAxisIsAlongC) {
  for (const char* hall : {"P 2", "C 2", "A 2", "I 2"}) {
    SCOPED_TRACE(hall);
    const cs::spacegroup_type g = group_of(hall, "HAL");
    ASSERT_FALSE(cs::err_symm);
    EXPECT_EQ(g.operators[1].rot, (cs::imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(cs::detail::unique_axis_of_operators(g), 'c');
  }
  EXPECT_EQ(group_of("P 2", "HAL").number, 3);
  EXPECT_EQ(rtrim(group_of("P 2", "HAL").hm_symbol), "P 1 1 2");
  EXPECT_EQ(rtrim(group_of("A 2", "HAL").hm_symbol), "A 1 1 2");
  EXPECT_EQ(rtrim(group_of("I 2", "HAL").hm_symbol), "I 1 1 2");
  EXPECT_EQ(rtrim(group_of("P 2").hm_symbol), "P 2");  // the short symbol of P 1 2 1
  EXPECT_EQ(rtrim(group_of("P 2").hall_symbol), "P 2y");
  // C 2 along c is no table setting: it keeps no number.
  EXPECT_EQ(group_of("C 2", "HAL").number, 0);
}

// The reflections of monoclinic groups given by their operators follow the
// unique axis of the operators (cctbx miller.build_set, d >= 1.5 A, cell
// 5 6 7 90 90 95): P 1 1 21/a has 63, the C-centred c-axis group 40.
TEST(GroupFromOperators, ReflectionsFollowTheUniqueAxis) {
  const auto cell = cell_of(5, 6, 7, 90, 90, 95);
  const cs::spacegroup_type p = group_of_ops({"x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z"});
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(p.number, 14);
  EXPECT_EQ(rtrim(p.hm_symbol), "P 1 1 21/A");
  EXPECT_EQ(reflections(p, cell, 1.5f), 63);
  // The two are one class of equivalents: only one is listed.
  EXPECT_EQ(ru::asu_hkl(ru::ivec3{-1, 0, 1}, p), (ru::ivec3{0, 0, 0}));
  EXPECT_EQ(ru::asu_hkl(ru::ivec3{1, 0, 1}, p), (ru::ivec3{1, 0, 1}));

  const cs::spacegroup_type c = group_of_ops({"-x,-y,z", "x+1/2,y+1/2,z"});
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(c.number, 0);
  EXPECT_EQ(reflections(c, cell, 1.5f), 40);
}

// Orbits with twelfths: position b of P 61 2 2 and P 65 2 2 (the points
// cctbx's wyckoff_table gives), and no orbit text of any table group left
// with asterisks.
TEST(WyckoffTexts, FractionsInTwelfths) {
  auto texts = [](const cs::spacegroup_type& g, int k) {
    std::vector<std::string> t;
    const auto& o = g.wyckoff.orbits[static_cast<std::size_t>(k)];
    for (int j = 0; j < o.num_positions; ++j) t.push_back(rtrim(o.orbit_texts[static_cast<std::size_t>(j)]));
    std::sort(t.begin(), t.end());
    return t;
  };
  const cs::spacegroup_type p61 = group_of("P 61 2 2");
  ASSERT_EQ(p61.wyckoff.num_orbits, 2);
  EXPECT_EQ(texts(p61, 1), (std::vector<std::string>{"-2x,-x,7/12", "-x,-2x,3/4", "-x,x,5/12",
                                                     "2x,x,1/12", "x,-x,11/12", "x,2x,1/4"}));
  const cs::spacegroup_type p65 = group_of("P 65 2 2");
  ASSERT_EQ(p65.wyckoff.num_orbits, 2);
  EXPECT_EQ(texts(p65, 1), (std::vector<std::string>{"-2x,-x,5/12", "-x,-2x,1/4", "-x,x,7/12",
                                                     "2x,x,11/12", "x,-x,1/12", "x,2x,3/4"}));
  for (const auto& [hall, ref] : hall_groups()) {
    const cs::spacegroup_type g = group_of(hall, "HAL");
    for (int k = 0; k < g.wyckoff.num_orbits; ++k)
      for (const auto& t : g.wyckoff.orbits[static_cast<std::size_t>(k)].orbit_texts)
        EXPECT_EQ(t.find('*'), std::string::npos) << hall << ": " << t;
  }
}
