// Building space groups: every key of the settings table and every number
// against cctbx and spglib, the routes and their fields, the mended faults
// (a symbol gives its own group, the generator route describes its own
// operators, Wyckoff positions of monoclinic and origin-choice-2 settings,
// lattices of more than four points) and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_string_util.h"
#include "TSLB_sym_table.h"
#include "test_symmetry_build_refs.h"

namespace cs = crystallographic_symmetry;
using namespace build_refs;

namespace {

std::string trimmed(const std::string& s) { return rtrim(s); }

// s cut or blank-padded to n characters.
std::string padded(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

void expect_group(const cs::spacegroup_type& g, const std::string& hall, int order) {
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.multiplicity, order);
  const op_set ops = ops_of(g);
  EXPECT_EQ(static_cast<int>(ops.size()), g.multiplicity) << "repeated operators";
  EXPECT_TRUE(same_ops(ops, hall_ops(hall)));
  // The identity leads the list.
  EXPECT_EQ(g.operators[0].rot, (cs::imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  expect_texts_match(g);
}

}  // namespace

TEST(SetSpacegroup, EveryTableKeyGivesTheGroupCctbxReads) {
  std::vector<key_ref> keys;
  std::vector<number_ref> numbers;
  load_build_groups(keys, numbers);
  ASSERT_EQ(keys.size(), 612u);
  symmetry_tables::set_spgr_info();
  for (const key_ref& k : keys) {
    SCOPED_TRACE(k.key);
    const auto g = build(k.key);
    expect_group(g, k.hall, k.order);
    EXPECT_EQ(g.number, k.number);
    // The fields describe the operators: the record's Hall symbol gives them.
    EXPECT_TRUE(same_ops(ops_of(build(trimmed(g.hall_symbol), "HAL")), ops_of(g)));
    // The table's Laue class is the one the operators have.
    std::string laue(5, ' '), pg(5, ' ');
    cs::get_laue_pg(g, laue, pg);
    EXPECT_EQ(laue, g.laue_class);
    EXPECT_EQ(cs::get_laue_num(g.laue_class), cs::get_laue_num(laue));
    // Through the Hall symbol of the table and through the parser alike.
    expect_group(build(k.key, "HMS"), k.hall, k.order);
    cs::spacegroup_type f;
    cs::set_spacegroup(k.key, f, std::nullopt, std::nullopt, std::nullopt, true);
    expect_group(f, k.hall, k.order);
    EXPECT_EQ(trimmed(f.setting_type), "Generated from Hall symbol");
  }
}

// Symbols written without the blanks between their directions, as CIF files
// often write them, or with a blank before the setting suffix, name the table
// entry they spell instead of being read as one direction.
TEST(SetSpacegroup, CompactSymbolsNameTheirTableEntry) {
  std::vector<key_ref> keys;
  std::vector<number_ref> numbers;
  load_build_groups(keys, numbers);
  std::map<std::string, std::string> first_of_packed;
  for (const key_ref& k : keys) {
    std::string packed;
    for (char c : k.key)
      if (c != ' ') packed += c;
    first_of_packed.try_emplace(packed, k.key);
  }
  for (const auto& [packed, key] : first_of_packed) {
    SCOPED_TRACE(packed);
    const auto want = build(key);
    const auto got = build(packed);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(got.hm_symbol, want.hm_symbol);
    EXPECT_TRUE(same_ops(ops_of(got), ops_of(want)));
  }
  for (const auto& [compact, spaced] :
       std::vector<std::pair<std::string, std::string>>{{"P21/c", "P 21/c"},
                                                         {"Fd-3m", "F d -3 m"},
                                                         {"P63/mmc", "P 63/m m c"},
                                                         {"p4212", "P 4 21 2"},
                                                         {"R -3 m :R", "R -3 m:R"},
                                                         {"R-3c:R", "R -3 c:R"}}) {
    SCOPED_TRACE(compact);
    const auto got = build(compact);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_TRUE(same_ops(ops_of(got), ops_of(build(spaced))));
  }
}

TEST(SetSpacegroup, EveryNumberGivesItsFirstSetting) {
  std::vector<key_ref> keys;
  std::vector<number_ref> numbers;
  load_build_groups(keys, numbers);
  ASSERT_EQ(numbers.size(), 230u);
  for (const number_ref& n : numbers) {
    SCOPED_TRACE(n.number);
    const auto g = build(std::to_string(n.number));
    expect_group(g, n.hall, n.order);
    EXPECT_EQ(g.number, n.number);
    EXPECT_EQ(trimmed(g.setting_type), "Generated from Hall symbol");
  }
}

TEST(SetSpacegroup, GeneratorRouteByNumberDescribesItsOperators) {
  // The generator table gives origin choice 2 for the 24 groups with two
  // origins: the symbols, setting code and asymmetric unit must be those of
  // that setting (tests/data/sym_table/it_generators_ref.txt names it).
  std::ifstream in(std::string(TESS_DATA_DIR) + "/sym_table/it_generators_ref.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '\t');
    SCOPED_TRACE(line);
    const auto g = build(f[0], "ITC");
    expect_group(g, f[1], static_cast<int>(hall_ops(f[1]).size()));
    EXPECT_EQ(trimmed(g.setting_type), "Generated from explicit IT generators");
    EXPECT_TRUE(same_ops(ops_of(build(trimmed(g.hall_symbol), "HAL")), ops_of(g))) << g.hall_symbol;
    ++checked;
  }
  EXPECT_EQ(checked, 230);
  const auto nnn = build("48", "ITC");
  EXPECT_EQ(trimmed(nnn.setting_choice), "2");
  EXPECT_EQ(trimmed(nnn.hm_symbol), "P N N N");
  EXPECT_EQ(nnn.wyckoff.num_orbits, 12);
  // By symbol: the entry of that symbol.
  const auto fd3m = build("F D -3 M", "ITC");
  EXPECT_EQ(trimmed(fd3m.hm_symbol), "F D -3 M");
  EXPECT_EQ(fd3m.multiplicity, 192);
}

TEST(SetSpacegroup, ASymbolGivesItsOwnGroup) {
  // "I 1 2/C 1" stands first under number 13 in the table; it is the -b3
  // setting of group 15.
  for (const std::string s : {"I 1 2/C 1", "i 1 2/c 1", "-I 2yc"}) {
    SCOPED_TRACE(s);
    const auto g = build(s);
    ASSERT_FALSE(cs::err_symm);
    EXPECT_EQ(g.number, 15);
    EXPECT_EQ(trimmed(g.setting_choice), "-b3");
    EXPECT_TRUE(same_ops(ops_of(g), hall_ops("-I 2yc")));
  }
  EXPECT_EQ(build("I 1 2/C 1", "HMS").number, 15);
  EXPECT_EQ(build("-I 2yc", "HAL").number, 15);
  EXPECT_EQ(build("13").number, 13);
  EXPECT_EQ(trimmed(build("13").hm_symbol), "P 1 2/C 1");
}

TEST(SetSpacegroup, RoutesAndTheirFields) {
  auto g = build("14");
  EXPECT_EQ(trimmed(g.hm_symbol), "P 1 21/C 1");
  EXPECT_EQ(trimmed(g.hall_symbol), "-P 2ybc");
  EXPECT_EQ(trimmed(g.setting_type), "Generated from Hall symbol");
  EXPECT_EQ(g.num_reduced_ops, 2);
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.centre_kind, 2);
  EXPECT_EQ(trimmed(g.centrosymmetry), "Centric (-1 at origin)");
  EXPECT_EQ(trimmed(g.crystal_system), "Monoclinic");
  EXPECT_EQ(trimmed(g.setting_choice), "b1");
  EXPECT_EQ(g.asym_unit[1][1], 6.0f * (1.0f / 24.0f));
  EXPECT_EQ(g.wyckoff.num_orbits, 4);  // the positions of P 21/C

  g = build("  p 21/c");
  EXPECT_EQ(trimmed(g.hm_symbol), "P 21/C");
  EXPECT_EQ(trimmed(g.setting_type), "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.num_generators, 1);
  EXPECT_EQ(g.wyckoff.num_orbits, 4);
  EXPECT_EQ(g.wyckoff.orbits[1].multiplicity, 2);
  EXPECT_EQ(trimmed(g.wyckoff.orbits[1].orbit_texts[0]), "1/2,0,0");

  EXPECT_EQ(trimmed(build("P N M 21").setting_type), "Generated from Hall symbol");
  EXPECT_EQ(trimmed(build("P N M 21", "HMS").setting_type),
            "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(trimmed(build("P N N N:1").setting_type), "Generated from Hall symbol");
  EXPECT_EQ(build("P N N N:1").wyckoff.num_orbits, 12);

  // Trigonal groups are named "Rhombohedral" whatever their axes.
  g = build("P 3");
  EXPECT_EQ(trimmed(g.crystal_system), "Rhombohedral");
  EXPECT_TRUE(g.hexagonal);
  EXPECT_FALSE(build("P M -3 M").hexagonal);

  // Centre off the origin: the inversion operator is named.
  g = build("P N N N:1");
  EXPECT_EQ(g.centre_kind, 0);
  EXPECT_EQ(trimmed(g.centrosymmetry),
            "Centric (-1 not at origin)  Gen(-1):" + trimmed(g.operator_texts[g.num_reduced_ops]));
  EXPECT_EQ(trimmed(g.operator_texts[g.num_reduced_ops]), "-x+1/2,-y+1/2,-z+1/2");

  // The number of generators on the Hermann-Mauguin route follows the number.
  EXPECT_EQ(build("P 1", "HMS").num_generators, 0);
  EXPECT_EQ(build("P M M M", "HMS").num_generators, 2);
  EXPECT_EQ(build("P 4/M", "HMS").num_generators, 1);
  EXPECT_EQ(build("F M -3 M", "HMS").num_generators, 3);
}

TEST(SetSpacegroup, OperatorRoutes) {
  const std::vector<std::string> p21c{"-x,y+1/2,-z+1/2", "-x,-y,-z"};
  auto g = build_ops(p21c, "gen");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  // The operators are those of a table setting: it names the group.
  EXPECT_EQ(g.number, 14);
  EXPECT_EQ(trimmed(g.hm_symbol), "P 1 21/C 1");
  EXPECT_EQ(trimmed(g.hall_symbol), "-P 2ybc");
  EXPECT_EQ(trimmed(g.setting_type), "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.wyckoff.num_orbits, 4);
  EXPECT_EQ(trimmed(g.laue_class), "2/m");
  EXPECT_EQ(trimmed(g.point_group), "2/m");
  EXPECT_TRUE(same_ops(ops_of(g), hall_ops("-P 2ybc")));

  // An orthorhombic group on hexagonal axes (a subgroup of P 6/m m m) is
  // built without error; its classes are named.
  g = build_ops({"-x,-x+y,z", "x,y,-z"}, "GEN");
  EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(trimmed(g.laue_class), "mmm");
  EXPECT_EQ(trimmed(g.point_group), "mm2");

  // Without a mode, a symbol that no table knows goes the generator route.
  cs::spacegroup_type h;
  cs::set_spacegroup("my group", h, std::span<const std::string>(p21c), 2);
  EXPECT_TRUE(same_ops(ops_of(h), hall_ops("-P 2ybc")));

  const std::vector<std::string> full{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  g = build_ops(full, "FIX");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(g.multiplicity, 4);
  EXPECT_EQ(g.num_reduced_ops, 4);
  EXPECT_EQ(g.num_generators, 3);
  EXPECT_EQ(g.centre_kind, 2);
  EXPECT_TRUE(same_ops(ops_of(g), hall_ops("-P 2ybc")));
  EXPECT_EQ(trimmed(g.operator_texts[4]), "?");

  // A complete list with the centre off the origin names its inversion.
  const std::vector<std::string> off{"x,y,z", "-x+1/2,-y,-z"};
  g = build_ops(off, "FIX");
  EXPECT_EQ(trimmed(g.centrosymmetry), "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y,-z");
}

// Generators in an unusual basis: a two-fold rotation with an element 2
// (within the range the closure numbers its rotations by) and with an
// element 8 (beyond it: the closure multiplies matrices), each with the
// inversion or a second rotation. Same operators, same order.
TEST(SetSpacegroup, GeneratorsWithLargeMatrixElements) {
  struct route {
    std::vector<std::string> generators;
    std::vector<std::string> texts;
  };
  const route cases[] = {
      {{"x,-y,2x-z", "-x,-y,-z"}, {"x,y,z", "x,-y,2x-z", "-x,-y,-z", "-x,y,-2x+z"}},
      {{"x,-y,8x-z", "-x,-y,-z"}, {"x,y,z", "x,-y,8x-z", "-x,-y,-z", "-x,y,-8x+z"}},
      {{"x,-y,2x-z", "-x,y+1/2,-2x+z"}, {"x,y,z", "x,-y,2x-z", "-x,-y+1/2,-z", "-x,y+1/2,-2x+z"}},
      {{"x,-y,8x-z", "-x,y+1/2,-8x+z"}, {"x,y,z", "x,-y,8x-z", "-x,-y+1/2,-z", "-x,y+1/2,-8x+z"}},
  };
  for (const route& c : cases) {
    SCOPED_TRACE(c.generators[0] + " " + c.generators[1]);
    const auto g = build_ops(c.generators, "GEN");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    ASSERT_EQ(g.multiplicity, static_cast<int>(c.texts.size()));
    for (int i = 0; i < g.multiplicity; ++i) EXPECT_EQ(trimmed(g.operator_texts[i]), c.texts[i]);
  }
}

TEST(SetSpacegroup, LatticesOfMoreThanFourPoints) {
  // Six lattice points (C and a tripled c): every block is filled.
  const std::vector<std::string> gens{"x+1/2,y+1/2,z", "x,y,z+1/3", "-x,-y,-z"};
  const auto g = build_ops(gens, "GEN");
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(trimmed(g.lattice_letter), "Z");
  EXPECT_EQ(g.num_lattice_points, 6);
  EXPECT_EQ(g.multiplicity, 12);
  const op_set ops = ops_of(g);
  EXPECT_EQ(ops.size(), 12u);
  for (int i = 0; i < g.multiplicity; ++i)
    EXPECT_NE(g.operators[i].rot, cs::imat3{}) << "zero operator " << i + 1;
  // Every lattice translation is in the list.
  std::set<std::array<int, 3>> translations;
  for (const op24& o : ops)
    if (o.r == std::array<int, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}) translations.insert(o.t);
  EXPECT_EQ(translations.size(), 6u);
}

TEST(SetSpacegroup, Failures) {
  for (const std::string s : {"0", "231", "-5"}) {
    const auto g = build(s);
    EXPECT_TRUE(cs::err_symm) << s;
    EXPECT_EQ(trimmed(cs::err_symm_mess), " Number of Space Group out of limits");
    EXPECT_EQ(g, cs::spacegroup_type{});
  }
  build("P 1", "XYZ");
  EXPECT_EQ(trimmed(cs::err_symm_mess), " Problems in SpaceGroup");
  build("P 1", "FIX");
  EXPECT_EQ(trimmed(cs::err_symm_mess), " Generators should be provided if FIX option is Used");
  build("P 1", "GEN");
  EXPECT_EQ(trimmed(cs::err_symm_mess),
            " Generators should be provided in GEN calling Set_SpaceGroup");
  build("Q 9 9", "ITC");
  EXPECT_EQ(trimmed(cs::err_symm_mess),
            " Problems in SpaceGroup: Q 9 9 => the HM symbol or the number is incorrect");
  build("300", "ITC");
  EXPECT_TRUE(cs::err_symm);
  // A text that is no operator is reported wherever it stands in the list.
  for (const auto& texts : {std::vector<std::string>{"x,y,q", "-x,-y,-z"},
                            std::vector<std::string>{"-x,-y,-z", "x,y"}}) {
    build_ops(texts, "GEN");
    EXPECT_TRUE(cs::err_symm) << texts[0];
    build_ops(texts, "FIX");
    EXPECT_TRUE(cs::err_symm) << texts[0];
  }
  // Generators whose rotations move a centring translation out of the
  // lattice close no space group: (1/3,0,0) under the fourfold needs
  // (0,1/3,0); a C centring under the threefold needs A and B (an F lattice).
  for (const auto& texts : {std::vector<std::string>{"-y,x,z", "x+1/3,y,z"},
                            std::vector<std::string>{"x+1/2,y+1/2,z", "z,x,y"}}) {
    build_ops(texts, "GEN");
    EXPECT_TRUE(cs::err_symm) << texts[0];
    EXPECT_EQ(cs::err_symm_mess.rfind(" The generators close no space group", 0), 0u) << cs::err_symm_mess;
  }
  // With the lattice they need, they close.
  for (const auto& texts : {std::vector<std::string>{"-y,x,z", "x+1/2,y+1/2,z"},
                            std::vector<std::string>{"x+1/2,y+1/2,z", "x,y+1/2,z+1/2", "z,x,y"}}) {
    build_ops(texts, "GEN");
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  }
  // More texts than given.
  const std::vector<std::string> two{"x,y,z", "-x,-y,-z"};
  cs::spacegroup_type g;
  cs::set_spacegroup(" ", g, std::span<const std::string>(two), 3, "GEN");
  EXPECT_TRUE(cs::err_symm);
  // No symbol at all: the Hall reader reports it.
  build("ZZZ");
  EXPECT_TRUE(cs::err_symm);
  // A symbol no table knows says which symbol and why.
  build("Q 99 z");
  EXPECT_EQ(trimmed(cs::err_symm_mess),
            " IBRAVL is Equal Zero: \"Q 99 Z\" is no space-group number, H-M or Hall symbol "
            "(Q is no lattice letter: P A B C I R F)");
  build("P 1000000 2 1");
  EXPECT_EQ(trimmed(cs::err_symm_mess), " Wrong character \"0\" in Hall symbol: P 1000000 2 1");
  // A failure leaves nothing of the caller's earlier record (a few
  // operators; all 192 and orbits of 96 and 192 positions).
  for (const char* earlier : {"P M M M", "F D -3 M"}) {
    g = build(earlier);
    ASSERT_FALSE(cs::err_symm) << earlier;
    ASSERT_GT(g.wyckoff.num_orbits, 0) << earlier;
    cs::set_spacegroup("231", g);
    EXPECT_EQ(g, cs::spacegroup_type{}) << earlier;
  }
}

// The settings entries and the Wyckoff positions come from the tables' rows
// without the tables.
TEST(SetSpacegroup, NeitherTableNeeded) {
  symmetry_tables::remove_spgr_info();
  symmetry_tables::remove_wyckoff_info();
  const auto g = build("P 21/C");
  EXPECT_FALSE(symmetry_tables::Spgr_Info.allocated());
  EXPECT_FALSE(symmetry_tables::Wyckoff_Info.allocated());
  EXPECT_EQ(g.wyckoff.num_orbits, 4);
}

TEST(IsHexa, Cases) {
  const cs::imat3 e{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const cs::imat3 three_z{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  const cs::imat3 three_111{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  EXPECT_TRUE(cs::is_hexa(2, std::vector<cs::imat3>{e, three_z}));
  EXPECT_FALSE(cs::is_hexa(2, std::vector<cs::imat3>{e, three_111}));
  EXPECT_FALSE(cs::is_hexa(1, std::vector<cs::imat3>{three_z}));  // operator 1 is not examined
}

// The settings entries are read from the rows the table is written from:
// every row gives what the table holds (its texts blank-padded), and a group
// named by an entry's symbol or Hall symbol, as written, blank-padded, with
// leading blanks, in either case or without its blanks, takes the fields of
// the entry a plain search of the table finds; the table is not needed.
TEST(SetSpacegroup, EntriesReadFromTheRowsAreTheTables) {
  namespace st = symmetry_tables;
  namespace su = string_utilities;
  st::set_spgr_info();
  for (int i = 1; i <= st::num_spgr_info; ++i) {
    SCOPED_TRACE(i);
    const st::detail::spgr_entry_view v = st::detail::spgr_entry(i);
    const st::spgr_info_type& e = st::Spgr_Info(i);
    EXPECT_EQ(v.sg_number, e.sg_number);
    EXPECT_EQ(padded(v.sg_hm, st::sg_hm_len), e.sg_hm);
    EXPECT_EQ(padded(v.sg_hall, st::sg_hall_len), e.sg_hall);
    EXPECT_EQ(padded(v.setting_code, st::setting_code_len), e.setting_code);
    EXPECT_EQ(v.laue_index, e.laue_index);
    EXPECT_EQ(v.pg_index, e.pg_index);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(v.asu_limits[k], e.asu_limits[k]);
  }
  const std::vector<st::spgr_info_type> table(st::Spgr_Info.begin(), st::Spgr_Info.end());
  st::remove_spgr_info();

  constexpr int foreign = 113;  // "I 1 2/C 1" under number 13: never the answer
  auto packed = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  auto first_entry = [&](auto same) {
    for (int j = 1; j <= st::num_spgr_info; ++j)
      if (j != foreign && same(table[static_cast<std::size_t>(j - 1)])) return j;
    return 0;
  };
  auto expect_entry = [&](const std::string& symbol, std::optional<std::string_view> mode, int j) {
    SCOPED_TRACE("\"" + symbol + "\" gives entry " + std::to_string(j));
    ASSERT_GT(j, 0);
    const cs::spacegroup_type g = build(symbol, mode);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    const st::spgr_info_type& e = table[static_cast<std::size_t>(j - 1)];
    EXPECT_EQ(g.number, e.sg_number);
    EXPECT_EQ(std::string_view(g.hm_symbol), padded(e.sg_hm, 20));
    EXPECT_EQ(std::string_view(g.hall_symbol), e.sg_hall);
    EXPECT_EQ(std::string_view(g.setting_choice), e.setting_code);
    std::string laue(5, ' '), pg(5, ' ');
    cs::get_laue_str(e.laue_index, laue);
    cs::get_pointgroup_str(e.pg_index, pg);
    EXPECT_EQ(std::string_view(g.laue_class), laue);
    EXPECT_EQ(std::string_view(g.point_group), pg);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(g.asym_unit[0][k], static_cast<float>(e.asu_limits[k]) * (1.0f / 24.0f));
      EXPECT_EQ(g.asym_unit[1][k], static_cast<float>(e.asu_limits[k + 3]) * (1.0f / 24.0f));
    }
  };
  for (int i = 1; i <= st::num_spgr_info; ++i) {
    if (i == foreign) continue;
    const st::spgr_info_type& e = table[static_cast<std::size_t>(i - 1)];
    const std::string hm = trimmed(e.sg_hm), hall = trimmed(e.sg_hall);
    const int by_hm = first_entry([&](const st::spgr_info_type& t) { return t.sg_hm == e.sg_hm; });
    for (const std::string& s : {hm, padded(hm, 20), "   " + hm, su::l_case(hm)})
      expect_entry(s, std::nullopt, by_hm);
    if (hm.find(':') == std::string::npos && hm.find(' ') != std::string::npos)
      expect_entry(packed(hm), std::nullopt,
                   first_entry([&](const st::spgr_info_type& t) { return packed(t.sg_hm) == packed(hm); }));
    const int by_hall = first_entry(
        [&](const st::spgr_info_type& t) { return su::u_case(t.sg_hall) == su::u_case(e.sg_hall); });
    for (const std::string& s : {hall, padded(hall, 20), " " + hall, su::l_case(hall), su::u_case(hall)})
      expect_entry(s, "HAL", by_hall);
  }
  EXPECT_FALSE(st::Spgr_Info.allocated());
}
