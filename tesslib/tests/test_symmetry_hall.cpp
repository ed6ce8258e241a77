// Space groups from Hall symbols: the reader's rules, its failures, and the
// full operator sets of the 530 standard settings against cctbx and spglib.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;

namespace {

struct hall_result {
  int crystal_system = -5, centre = -5, lattice = -5, n = -5, ngen = -5;
  std::vector<imat3> rot = std::vector<imat3>(48);
  std::vector<rvec3> tr = std::vector<rvec3>(48);
  std::string symbol = std::string(2, '#');
  rvec3 centre_at{};
};

hall_result hall(std::string_view symbol) {
  hall_result r;
  cs::get_so_from_hall(r.crystal_system, r.centre, r.lattice, r.n, r.rot, r.tr, r.symbol,
                       r.centre_at, r.ngen, symbol);
  return r;
}

std::string text_of(const imat3& r, const rvec3& t) {
  std::string s;
  cs::get_symsymbi(r, t, s);
  return s;
}

// The full list as a space group holds it: the reduced set, its products
// with the inversion, then every block moved by the centring vectors.
std::vector<cs::symop_type> expand(const hall_result& h) {
  std::vector<cs::symop_type> ops;
  for (int i = 0; i < h.n; ++i) ops.push_back({h.rot[i], h.tr[i]});
  if (h.centre == 0 || h.centre == 2) {
    for (int i = 0; i < h.n; ++i) {
      cs::symop_type op;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) op.rot[a][b] = -h.rot[i][a][b];
      rvec3 t;
      for (int a = 0; a < 3; ++a)
        t[a] = (h.centre == 0 ? 2.0f * h.centre_at[a] : 0.0f) - h.tr[i][a];
      op.tr = math_gen::modulo_lat(t);
      ops.push_back(op);
    }
  }
  const std::size_t m0 = ops.size();
  for (int k = 1; k < cs::lattice_count; ++k)
    for (std::size_t i = 0; i < m0; ++i) {
      cs::symop_type op = ops[i];
      rvec3 t;
      for (int a = 0; a < 3; ++a) t[a] = cs::lattice_vectors[k][a] + ops[i].tr[a];
      op.tr = math_gen::modulo_lat(t);
      ops.push_back(op);
    }
  return ops;
}

struct reference {
  std::string hall;
  std::set<std::string> ops;
};

std::vector<reference> load(const std::string& name) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<reference> refs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto bar = line.find('|');
    reference r{line.substr(0, bar), {}};
    std::stringstream ss(line.substr(bar + 1));
    std::string op;
    while (std::getline(ss, op, ';')) r.ops.insert(op);
    refs.push_back(std::move(r));
  }
  return refs;
}

// Operator texts of the full list with translations reduced into [0, 1).
void check_against(const std::vector<reference>& refs) {
  for (const reference& ref : refs) {
    SCOPED_TRACE(ref.hall);
    const hall_result h = hall(ref.hall);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    const auto ops = expand(h);
    std::set<std::string> texts;
    for (const auto& op : ops) texts.insert(text_of(op.rot, math_gen::modulo_lat(op.tr)));
    EXPECT_EQ(texts.size(), ops.size()) << "repeated operators";
    EXPECT_EQ(texts, ref.ops);
    // Each cctbx text reads back into an operator of the list.
    for (const std::string& t : ref.ops) {
      imat3 r{};
      rvec3 v{};
      cs::read_xsym(t, 1, r, &v);
      ASSERT_FALSE(cs::err_symm) << t;
      EXPECT_EQ(text_of(r, v), t);
    }
  }
}

}  // namespace

TEST(HallSymbols, StandardSettingsMatchCctbxAndSpglib) {
  const auto refs = load("hall_operators.txt");
  ASSERT_EQ(refs.size(), 530u);
  check_against(refs);
}

TEST(HallSymbols, SymbolsOutsideTheTableMatchCctbx) {
  // -1 with a translation before a change of basis keeps the change of
  // basis; a leading "-" moved by a change of basis moves the centre; a -1
  // read as an ordinary matrix symbol leaves a reduced set of coset
  // representatives.
  const auto refs = load("hall_operators_extra.txt");
  ASSERT_EQ(refs.size(), 9u);
  check_against(refs);
}

TEST(HallSymbols, ReducedListsInClosureOrder) {
  auto h = hall("P 1");
  EXPECT_EQ(h.n, 1);
  EXPECT_EQ(h.ngen, 1);
  EXPECT_EQ(h.centre, 1);
  EXPECT_EQ(h.symbol, "aP");
  EXPECT_EQ(h.crystal_system, 1);
  h = hall("-P 1");
  EXPECT_EQ(h.n, 1);
  EXPECT_EQ(h.centre, 2);
  h = hall("P -1");
  EXPECT_EQ(h.n, 1);
  EXPECT_EQ(h.ngen, 1);
  EXPECT_EQ(h.centre, 2);
  EXPECT_EQ(h.centre_at, (rvec3{0, 0, 0}));

  h = hall("P 2ac 2ab");
  ASSERT_EQ(h.n, 4);
  const char* want[] = {"x,y,z", "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text_of(h.rot[i], h.tr[i]), want[i]);
  EXPECT_EQ(h.symbol, "oP");
  EXPECT_EQ(h.lattice, 1);
  EXPECT_EQ(cs::lattice_char, "P");

  h = hall("-P 2 2");
  ASSERT_EQ(h.n, 4);
  EXPECT_EQ(h.centre, 2);
  const char* want2[] = {"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text_of(h.rot[i], h.tr[i]), want2[i]);

  h = hall("P 4ab 2ab -1ab");
  EXPECT_EQ(h.centre, 0);
  EXPECT_EQ(h.centre_at, (rvec3{0.25f, 0.25f, 0.0f}));
  EXPECT_EQ(h.ngen, 2);
  EXPECT_EQ(h.n, 8);

  h = hall("I 4bw 2bw -1bw");
  EXPECT_EQ(h.centre, 0);
  EXPECT_FLOAT_EQ(h.centre_at[1], 0.25f);
  EXPECT_FLOAT_EQ(h.centre_at[2], 0.125f);
  EXPECT_EQ(h.ngen, 2);
  ASSERT_EQ(h.n, 8);
  EXPECT_EQ(text_of(h.rot[3], h.tr[3]), "-x,-y,z");
  EXPECT_EQ(cs::lattice_count, 2);
  EXPECT_EQ(h.symbol, "tI");

  h = hall("P 61 2 (0 0 -1)");
  ASSERT_EQ(h.n, 12);
  EXPECT_EQ(text_of(h.rot[1], h.tr[1]), "x-y,x,z+1/6");
  EXPECT_EQ(text_of(h.rot[2], h.tr[2]), "-y,-x,-z+5/6");
  EXPECT_EQ(h.crystal_system, 6);

  h = hall("p 2ac 2ab");  // lower case reads as upper case
  EXPECT_EQ(h.n, 4);
  h = hall("P 2q");  // characters outside the tables are ignored
  EXPECT_EQ(h.n, 2);
  EXPECT_EQ(text_of(h.rot[1], h.tr[1]), "-x,-y,z");
}

TEST(HallSymbols, DefaultAxes) {
  auto h = hall("P 3 2");
  EXPECT_EQ(text_of(h.rot[2], h.tr[2]), "-y,-x,-z");  // prime after a threefold
  h = hall("P 4 2");
  EXPECT_EQ(text_of(h.rot[2], h.tr[2]), "x,-y,-z");
  h = hall("P 2 2 3");
  EXPECT_EQ(text_of(h.rot[3], h.tr[3]), "z,x,y");
  EXPECT_EQ(h.crystal_system, 7);
}

TEST(HallSymbols, SymbolIsCutToSixteenCharacters) {
  // Read whole at 16 characters; one leading blank more loses the last
  // component of the change of basis.
  auto whole = hall("P 32 2c (0 0 -1)");
  auto cut = hall(" P 32 2c (0 0 -1)");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_EQ(whole.n, 6);
  EXPECT_EQ(cut.n, 6);
  bool differ = false;
  for (int i = 0; i < 6; ++i) differ = differ || whole.tr[i] != cut.tr[i];
  EXPECT_TRUE(differ);
}

TEST(HallSymbols, FailuresCarryAMessage) {
  struct bad {
    const char* symbol;
    const char* message_start;
  };
  const bad cases[] = {
      {"Q 2", " IBRAVL is Equal Zero"},
      {"P 21", " Screw component not allowed"},
      {"P 2  2", " Wrong rotation order"},
      {"P 5", " Wrong rotation order"},
      {"P 2*", " Wrong axis"},
      {"P 4'", " Wrong axis"},
      {"P 2 2 2 2 2", " More than four matrix symbols"},
      {"P 2 2 3 3", " Dimension of Table exceeded (II)"},
      // Digits that are no screw component are refused, never skipped: the
      // zeros would leave "P 1 2 1".
      {"P 1000000 2 1", " Wrong character \"0\" in Hall symbol: P 1000000 2 1"},
      {"P 2 2 29", " Wrong character \"9\""},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.symbol);
    const hall_result h = hall(c.symbol);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.size(), 150u);
    EXPECT_EQ(cs::err_symm_mess.rfind(c.message_start, 0), 0u) << cs::err_symm_mess;
    EXPECT_EQ(h.crystal_system, 0);
    EXPECT_EQ(h.symbol, "  ");
  }
  // A screw digit on a third threefold, whose default axis is the body
  // diagonal, has no direction.
  hall("P 2 2 31");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_NE(cs::err_symm_mess.find("x, y or z axis"), std::string::npos);
}

TEST(HallSymbols, FailureLeavesTheLatticeStateAlone) {
  hall("C 2y");
  ASSERT_EQ(cs::lattice_char, "C");
  hall("I 21");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::lattice_char, "C");
  EXPECT_EQ(cs::lattice_count, 2);
}

TEST(HallSymbols, SmallOutputArraysAreRefused) {
  int a, b, c, n, g;
  std::vector<imat3> rot(4);
  std::vector<rvec3> tr(4);
  std::string sym;
  rvec3 centre;
  cs::get_so_from_hall(a, b, c, n, rot, tr, sym, centre, g, "P 4 2");
  EXPECT_TRUE(cs::err_symm);
  cs::get_so_from_hall(a, b, c, n, rot, tr, sym, centre, g, "P 2 2");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(n, 4);
}
