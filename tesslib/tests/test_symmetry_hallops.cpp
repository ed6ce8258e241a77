// Hall symbols written from operators: the table symbols rebuilt, the
// documented exceptions, the writing rules and the table fields.
#include <gtest/gtest.h>

#include "TSLB_sym_table.h"
#include "fortio.h"
#include "test_symmetry_build_refs.h"

namespace cs = crystallographic_symmetry;
using namespace build_refs;

namespace {

std::string from_group(cs::spacegroup_type g) {
  std::string s;
  cs::get_hallsymb_from_gener(g, &s);
  EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(s.substr(0, 16), g.hall_symbol);
  return rtrim(s);
}

std::string of_hall(const std::string& hall) {
  const auto g = build(hall, "HAL");
  EXPECT_FALSE(cs::err_symm) << hall << cs::err_symm_mess;
  return from_group(g);
}

}  // namespace

TEST(HallFromOperators, TableSymbolsComeBackButEleven) {
  symmetry_tables::set_spgr_info();
  std::set<std::string> halls, failed;
  for (const auto& e : symmetry_tables::Spgr_Info) halls.insert(rtrim(e.sg_hall));
  ASSERT_EQ(halls.size(), 553u);
  for (const std::string& h : halls) {
    const std::string s = of_hall(h);
    const std::string expected = h[0] == '-' ? h : " " + h;
    if (s != expected) failed.insert(h);
  }
  const std::set<std::string> exceptions{
      "P 31 2c (0 0 1)", "P 32 2c (0 0 -1)", "P 61 2 (0 0 -1)", "P 65 2 (0 0 1)",
      "P 62 2c (0 0 1)", "P 64 2c (0 0 -1)", "P 3* 2", "P 3* -2", "P 3* -2n", "-P 3* 2",
      "-P 3* 2n"};
  EXPECT_EQ(failed, exceptions);
  EXPECT_EQ(of_hall("P 61 2 (0 0 -1)"), " P 61 2cw");
  EXPECT_EQ(of_hall("P 3* 2"), " P 2' 2' 3 2");
}

TEST(HallFromOperators, Examples) {
  EXPECT_EQ(of_hall("P 1"), " P 1");
  EXPECT_EQ(of_hall("-P 1"), "-P 1");
  EXPECT_EQ(of_hall("P 2y"), " P 2y");
  EXPECT_EQ(of_hall("P 2yb"), " P 2yb");
  EXPECT_EQ(of_hall("P 2ac 2ab"), " P 2ac 2ab");
  EXPECT_EQ(of_hall("-P 2 2"), "-P 2 2");
  EXPECT_EQ(of_hall("P 4ab 2ab -1ab"), " P 4ab 2ab -1ab");
  EXPECT_EQ(of_hall("A -2 -2"), " A -2 -2");
  EXPECT_EQ(of_hall("P 6 2"), " P 6 2");
  EXPECT_EQ(of_hall("P 4w"), " P 4w");
  EXPECT_EQ(of_hall("P 4cw"), " P 4cw");
  EXPECT_EQ(of_hall("P 6c"), " P 6c");
  EXPECT_EQ(of_hall("P 31"), " P 31");
  EXPECT_EQ(of_hall("P 65"), " P 65");
}

TEST(HallFromOperators, TableFieldsOfAKnownSymbol) {
  // Operators of P 21/c given explicitly: the table names the group.
  const std::vector<std::string> gens{"-x,y+1/2,-z+1/2", "-x,-y,-z"};
  auto g = build_ops(gens, "GEN");
  // The fields of a record that names no setting yet.
  g.number = 0;
  g.hm_symbol = fortio::fixlen("unknown", 20);
  g.setting_choice = fortio::fixlen("?", 5);
  g.laue_class = fortio::fixlen("?", 5);
  g.point_group = fortio::fixlen("?", 5);
  g.asym_unit = {cs::rvec3{0, 0, 0}, cs::rvec3{1, 1, 1}};
  cs::get_hallsymb_from_gener(g);
  EXPECT_EQ(g.hall_symbol, "-P 2ybc         ");
  EXPECT_EQ(g.number, 14);
  EXPECT_EQ(rtrim(g.hm_symbol), "P 1 21/C 1");
  EXPECT_EQ(rtrim(g.laue_class), "2/m");
  EXPECT_EQ(rtrim(g.point_group), "2/m");
  EXPECT_EQ(rtrim(g.setting_choice), "b1");
  EXPECT_FLOAT_EQ(g.asym_unit[1][1], 0.25f);
  // The error pair is neither cleared nor set by a successful call.
  g.number = 0;
  cs::err_symm = true;
  cs::err_symm_mess = fortio::fixlen(" earlier", 150);
  cs::get_hallsymb_from_gener(g);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(rtrim(cs::err_symm_mess), " earlier");
  EXPECT_EQ(g.number, 14);
  cs::init_err_symm();
  // "-I 2yc" is group 15, not the entry kept under number 13.
  g = build_ops({"x+1/2,y+1/2,z+1/2", "-x,y,-z+1/2", "-x,-y,-z"}, "GEN");
  cs::get_hallsymb_from_gener(g);
  EXPECT_EQ(rtrim(g.hall_symbol), "-I 2yc");
  EXPECT_EQ(g.number, 15);
  // A symbol the table does not know changes only the Hall symbol.
  g = build_ops({"-y,x-y,z+1/3", "x,y,-z"}, "GEN");
  const auto before = g;
  std::string s(10, '#');
  cs::get_hallsymb_from_gener(g, &s);
  EXPECT_EQ(s.size(), 10u);
  g.hall_symbol = before.hall_symbol;
  EXPECT_EQ(g, before);
}

TEST(HallFromOperators, FifthEntryIsAnError) {
  // Four twofold axes of the cubic kind: more entries than a symbol holds.
  cs::spacegroup_type g = build("P 4 3 2");
  ASSERT_FALSE(cs::err_symm);
  g.num_reduced_ops = 0;
  const cs::imat3 fourz{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const cs::imat3 twox{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const cs::imat3 three{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  const std::vector<cs::imat3> rots{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, fourz, fourz, twox, twox, three};
  for (const auto& r : rots) g.operators[g.num_reduced_ops++] = {r, {0, 0, 0}};
  const auto before = g;
  std::string s = "unchanged";
  cs::init_err_symm();
  cs::get_hallsymb_from_gener(g, &s);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(rtrim(cs::err_symm_mess), " Error in generators");
  EXPECT_EQ(g, before);
  EXPECT_EQ(s, "unchanged");
}

TEST(HallFromOperators, ASymbolOfAnotherGroupNamesNothing) {
  // F 2 3 in its primitive cell: its twofold axes are no reference matrices,
  // so the symbol written is that of the threefold axis alone, " P 3*". The
  // table entry of that symbol (R 3:R) is another group and must not name it.
  cs::spacegroup_type f = build("F 2 3");
  std::string t1, t2;
  cs::setting_change("IT", "BC", f, t1, t2);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  std::vector<std::string> texts(f.operator_texts.begin(), f.operator_texts.begin() + f.multiplicity);
  auto g = build_ops(texts, "GEN");
  ASSERT_EQ(g.multiplicity, 12);
  cs::get_hallsymb_from_gener(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(rtrim(g.hall_symbol), " P 3*");
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(rtrim(g.hm_symbol), "unknown");
  EXPECT_FALSE(cs::detail::hall_symbol_describes(g, g.hall_symbol));
  EXPECT_TRUE(cs::detail::hall_symbol_describes(build("R 3:R"), "P 3*"));
  // The changed setting keeps its own number and no Hall symbol.
  EXPECT_EQ(f.number, 196);
  EXPECT_EQ(rtrim(f.hall_symbol), "unknown");
  EXPECT_EQ(rtrim(f.hm_symbol), "From(F23)");
}
