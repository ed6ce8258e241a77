// Space groups from Hermann-Mauguin symbols: the reader's rules and failures,
// and the groups of every symbol of the settings table against cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "TSLB_symmetry.h"
#include "test_fixture.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;

namespace {

// The -5 values and the "##" text are markers that no successful read leaves behind, so a field
// the reader forgot to set fails the comparison. The arrays hold 24 entries because that is the
// length the reader accepts even for small groups; an array of 23 is refused for "P 1".
struct hm_result {
  int crystal_system = -5, centre = -5, lattice = -5, n = -5;
  std::vector<imat3> rot = std::vector<imat3>(24);
  std::vector<rvec3> tr = std::vector<rvec3>(24);
  std::string symbol = std::string(2, '#');
};

// Part of the answer stays outside the returned struct: the centring vectors, their count and the
// error flag are shared state in cs. Use them before the next call, which replaces them.
hm_result hms(std::string_view symbol) {
  hm_result r;
  cs::get_so_from_hms(r.crystal_system, r.centre, r.lattice, r.n, r.rot, r.tr, r.symbol, symbol);
  return r;
}

std::string text_of(const imat3& r, const rvec3& t) {
  std::string s;
  cs::get_symsymbi(r, t, s);
  return s;
}

std::vector<std::string> texts(const hm_result& h) {
  std::vector<std::string> v;
  for (int i = 0; i < h.n; ++i) v.push_back(text_of(h.rot[i], h.tr[i]));
  return v;
}

// An operator as rotation and translation in 24ths reduced into [0, 24).
using op_key = std::pair<imat3, std::array<int, 3>>;
// Rounding to whole 24ths absorbs float noise, so translations compare exactly as integers. The
// second "+ 24) % 24" is needed because % keeps the sign in C++: -1/4 gives -6, then 18, the same
// key as 3/4.
op_key key_of(const imat3& r, const rvec3& t) {
  std::array<int, 3> k{};
  for (int i = 0; i < 3; ++i) k[i] = ((static_cast<int>(std::lround(24.0 * t[i])) % 24) + 24) % 24;
  return {r, k};
}

rvec3 plus(const rvec3& a, const rvec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Full group of a reduced list: the inversion at the origin for code 2,
// then the centring vectors of the lattice state.
std::set<op_key> full_group(const hm_result& h) {
  std::vector<std::pair<imat3, rvec3>> ops;
  for (int i = 0; i < h.n; ++i) ops.emplace_back(h.rot[i], h.tr[i]);
  // Inverting an operator at the origin negates both rotation and translation. Code 0, a centre
  // away from the origin, is not expanded here; the tests using this helper expect only 1 or 2.
  if (h.centre == 2)
    for (int i = 0; i < h.n; ++i) {
      imat3 m = h.rot[i];
      for (auto& row : m)
        for (auto& e : row) e = -e;
      ops.emplace_back(m, rvec3{-h.tr[i][0], -h.tr[i][1], -h.tr[i][2]});
    }
  std::set<op_key> all;
  // Starts at vector 0, which leaves the list unmoved, so a primitive lattice with a count of 1
  // still yields its operators. The set merges duplicates, which is why callers check the reduced
  // count separately.
  for (int k = 0; k < cs::lattice_count; ++k)
    for (const auto& [r, t] : ops) all.insert(key_of(r, plus(t, cs::lattice_vectors[k])));
  return all;
}

using test_fixture::split;

// Reads three comma-separated components, each a plain number or a fraction: "0,1/2,1/4" gives 0,
// 0.5, 0.25. Fewer than three parts would index past the end of the split.
rvec3 read_vector(const std::string& s) {
  rvec3 v{};
  const auto parts = split(s, ',');
  for (int i = 0; i < 3; ++i) {
    const auto slash = parts[i].find('/');
    v[i] = slash == std::string::npos
               ? std::stof(parts[i])
               : std::stof(parts[i].substr(0, slash)) / std::stof(parts[i].substr(slash + 1));
  }
  return v;
}

// The complete operator set expected for one symbol. The field reduced counts the operators listed
// in the data, before the inversion and the centrings multiply them.
struct reference_group {
  std::string symbol, source;
  std::set<op_key> ops;
  int reduced = 0;
  bool centric = false;
};

// symbol|source|centrings|inversion|operators (see tools/make_symmetry_hm_groups.py)
std::vector<reference_group> load_groups() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/hm_groups.txt");
  EXPECT_TRUE(in.good());
  std::vector<reference_group> refs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '|');
    // A "-" in the fourth field means no inversion; otherwise that field holds the translation of
    // the inversion operator.
    reference_group g{f[0], f[1], {}, 0, f[3] != "-"};
    std::vector<std::pair<imat3, rvec3>> smx;
    for (const std::string& t : split(f[4], ';')) {
      imat3 r{};
      rvec3 v{};
      cs::read_xsym(t, 1, r, &v);
      smx.emplace_back(r, v);
    }
    // Must be taken before the inversion doubles smx.
    g.reduced = static_cast<int>(smx.size());
    if (g.centric) {
      const rvec3 inv = read_vector(f[3]);
      // The length is fixed first because the loop appends to the same vector.
      const std::size_t n = smx.size();
      for (std::size_t i = 0; i < n; ++i) {
        imat3 m = smx[i].first;
        for (auto& row : m)
          for (auto& e : row) e = -e;
        // Inversion (-1, inv) after (R, t) gives (-R, inv - t): with inv 1/2 and t 1/4 the new
        // translation is 1/4.
        smx.emplace_back(m, rvec3{inv[0] - smx[i].second[0], inv[1] - smx[i].second[1],
                                  inv[2] - smx[i].second[2]});
      }
    }
    // Operators enter the set only through this loop, so the centring field must list the zero
    // vector itself, also for primitive groups.
    for (const std::string& c : split(f[2], ';')) {
      const rvec3 lv = read_vector(c);
      for (const auto& [r, t] : smx) g.ops.insert(key_of(r, plus(t, lv)));
    }
    refs.push_back(std::move(g));
  }
  return refs;
}

}  // namespace

TEST(HermannMauguin, EveryTableSymbolGivesTheGroupOfItsHallSymbol) {
  // Includes P N M 21, P 21 N M, P M 21 N, B A M B, C 4 2 21, C -4 B 2 and
  // F -4 D 2, which the family rules alone turn into other groups.
  const auto refs = load_groups();
  ASSERT_EQ(refs.size(), 565u);
  for (const auto& ref : refs) {
    SCOPED_TRACE(ref.symbol);
    // Reading the symbol also sets the lattice vectors that full_group picks up below, so no other
    // symbol may be read in between.
    const hm_result h = hms(ref.symbol);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(h.n, ref.reduced);
    EXPECT_EQ(h.centre, ref.centric ? 2 : 1);
    EXPECT_EQ(full_group(h), ref.ops);
  }
}

TEST(HermannMauguin, ReducedListsOfTheFamilies) {
  struct row {
    const char* symbol;
    int system, centre, lattice, n;
    const char* lattice_symbol;
    // Numbers count from 1, so {13, ...} checks rot[12]. These entries pin the order of the list,
    // which the set comparison above cannot see.
    std::vector<std::pair<int, const char*>> ops;  // operator number, text
  };
  // The count n excludes inversion and centring: "F d -3 m" has 24 here, 48 with the inversion and
  // 192 with the four F vectors.
  const row rows[] = {
      {"p 21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"P n m a", 3, 2, 1, 4, "oP",
       {{2, "x+1/2,-y+1/2,-z+1/2"}, {3, "-x,y+1/2,-z"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P c a 21", 3, 1, 1, 4, "oP",
       {{2, "-x+1/2,y,z+1/2"}, {3, "x+1/2,-y,z"}, {4, "-x,-y,z+1/2"}}},
      {"P 21 21 21", 3, 1, 1, 4, "oP",
       {{2, "x+1/2,-y+1/2,-z"}, {3, "-x,y+1/2,-z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P 31 2 1", 5, 1, 1, 6, "hP",
       {{4, "y,x,-z"}, {5, "x-y,-y,-z+2/3"}, {6, "-x,-x+y,-z+1/3"}}},
      {"I 41/a", 4, 2, 5, 4, "tI", {{2, "-y+3/4,x+1/4,z+1/4"}}},
      {"P 41 3 2", 7, 1, 1, 24, "cP", {{13, "y+3/4,x+1/4,-z+1/4"}}},
      {"P 63/m c m", 6, 2, 1, 12, "hP", {{2, "x-y,x,z+1/2"}}},
      {"R -3 c", 5, 2, 6, 6, "hR", {}},
      {"F d -3 m", 7, 2, 7, 24, "cF", {}},
      {"P 1", 1, 1, 1, 1, "aP", {}},
      {"P -1", 1, 2, 1, 1, "aP", {}},
      {"C m c a", 3, 2, 4, 4, "oC", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.symbol);
    const hm_result h = hms(r.symbol);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(h.crystal_system, r.system);
    EXPECT_EQ(h.centre, r.centre);
    EXPECT_EQ(h.lattice, r.lattice);
    EXPECT_EQ(h.n, r.n);
    EXPECT_EQ(h.symbol, r.lattice_symbol);
    EXPECT_EQ(text_of(h.rot[0], h.tr[0]), "x,y,z");
    for (const auto& [k, want] : r.ops) EXPECT_EQ(text_of(h.rot[k - 1], h.tr[k - 1]), want) << k;
  }
}

TEST(HermannMauguin, LatticeStateFollowsTheLetter) {
  hms("F d -3 m");
  EXPECT_EQ(cs::lattice_char, "F");
  EXPECT_EQ(cs::lattice_count, 4);
  hms("R 3 2");
  EXPECT_EQ(cs::lattice_count, 3);
  // Going back to a primitive lattice must shrink the count to 1, or vectors of the previous
  // symbol would still be applied.
  hms("P 4/m m m");
  EXPECT_EQ(cs::lattice_count, 1);
}

TEST(HermannMauguin, TetragonalSymbolOfTwoDirectionsKeepsFourOperators) {
  const hm_result h = hms("P 4 2");
  ASSERT_FALSE(cs::err_symm);
  // The four operators are the powers of the fourfold axis alone; the "2" adds none. The Hall
  // reader takes the same text as two generators and needs more than four entries.
  EXPECT_EQ(h.n, 4);
  EXPECT_EQ(texts(h), (std::vector<std::string>{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}));
}

TEST(HermannMauguin, MonoclinicSymbolWithoutUniqueDirection) {
  // Three directions all "1": the lattice translations alone.
  const hm_result h = hms("P 1 1 1");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_EQ(h.n, 1);
  EXPECT_EQ(h.crystal_system, 1);
  EXPECT_EQ(h.symbol, "aP");
}

TEST(HermannMauguin, Failures) {
  struct row {
    const char* symbol;
    std::string message;
    // 0 when the lattice letter itself is rejected; otherwise the code of the letter, already
    // stored when a later direction fails.
    int lattice;  // lattice code left
  };
  const row rows[] = {
      {"X 1", " Wrong space-group symbol: X 1", 0},
      {"  ", " Wrong space-group symbol:   ", 0},
      {"P 5", " The fivefold axis is not allowed", 1},
      {"P 23", " Screw axis: 2 3 not allowed", 1},
      {"P 4m", " A rotation axis cannot be immediately followed by a plane\r"
               " within the same symmetry direction", 1},
      {"P m4", " A mirror plane cannot be immediately followed by a rotation axis\r"
               " within the same symmetry direction", 1},
      {"P 2/mm", " The symbol: M has been repeated within the same symmetry direction", 1},
      {"C 2/m/c", " There is more than one plane within the same symmetry direction", 4},
      {"P 2/e", " The symbol: E is not allowed", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.symbol);
    const hm_result h = hms(r.symbol);
    EXPECT_TRUE(cs::err_symm);
    // Messages are padded with blanks to 150 characters, so the whole text is compared, including
    // the "\r" inside the two-line ones.
    EXPECT_EQ(cs::err_symm_mess, r.message + std::string(150 - r.message.size(), ' '));
    EXPECT_EQ(h.lattice, r.lattice);
    // A failed read still leaves a usable list holding the identity alone.
    EXPECT_EQ(h.n, 1);
    EXPECT_EQ(text_of(h.rot[0], h.tr[0]), "x,y,z");
  }
  // The symbol as passed in, not upper-cased.
  hms("  x 21/c");
  EXPECT_EQ(cs::err_symm_mess.substr(0, 35), " Wrong space-group symbol:   x 21/c");
}

TEST(HermannMauguin, SmallOutputArraysAreRefused) {
  int cs_ = 0, centre = 0, lat = 0, n = 0;
  // Only rot is one entry short. The length is checked against the fixed 24, not against the
  // single operator "P 1" needs.
  std::vector<imat3> rot(23);
  std::vector<rvec3> tr(24);
  std::string sym;
  cs::get_so_from_hms(cs_, centre, lat, n, rot, tr, sym, "P 1");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(n, 1);
  // With empty arrays there is no room even for the identity, so the refusal must come without
  // writing it.
  cs::get_so_from_hms(cs_, centre, lat, n, {}, {}, sym, "P 1");
  EXPECT_TRUE(cs::err_symm);
}

TEST(HermannMauguin, CheckSymbolOnAGrid) {
  // One row for each symmetry direction, one character per column, blanks where unused. Rows stay
  // filled between the calls, so each call checks the earlier directions again.
  cs::hm_grid g;
  for (auto& row : g) row.fill(' ');
  g[0] = {'6', '5', ' ', ' '};  // a 5 after the first position is a screw part
  cs::check_symbol_hm(g);
  EXPECT_FALSE(cs::err_symm);
  g[1] = {'2', '1', '/', 'N'};
  cs::check_symbol_hm(g);
  EXPECT_FALSE(cs::err_symm);
  // A screw part must be smaller than its axis: 65 and 21 pass, 34 does not. Placing it in the
  // third row shows that later directions are checked too.
  g[2] = {'3', '4', ' ', ' '};
  cs::check_symbol_hm(g);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess.substr(0, 25), " Screw axis: 3 4 not allo");
}

TEST(HermannMauguin, CharacterTestsAndModTrans) {
  EXPECT_TRUE(cs::is_axis('1'));
  EXPECT_TRUE(cs::is_axis('6'));
  EXPECT_FALSE(cs::is_axis('7'));
  EXPECT_FALSE(cs::is_axis('0'));
  EXPECT_TRUE(cs::is_plane('M'));
  EXPECT_TRUE(cs::is_plane('D'));
  // Only capitals count as planes, so a symbol has to be upper-cased before these tests are
  // applied to it.
  EXPECT_FALSE(cs::is_plane('m'));
  EXPECT_FALSE(cs::is_plane('P'));
  EXPECT_TRUE(cs::is_digit('0'));
  EXPECT_FALSE(cs::is_digit('a'));

  std::vector<rvec3> t{{1.25f, -0.25f, 0.0f}, {0.5f, 2.0f, -1.5f}, {0.7f, 0.7f, 0.7f}};
  // Clears any earlier error, so the flag tested at the end can only come from the calls below.
  cs::init_err_symm();
  // Whole cells are removed in both directions: 1.25 becomes 0.25, -0.25 becomes 0.75 and -1.5
  // becomes 0.5. These are exact binary fractions, so plain equality is enough.
  cs::mod_trans(2, 1, t);
  EXPECT_EQ(t[0], (rvec3{0.25f, 0.75f, 0.0f}));
  EXPECT_EQ(t[1], (rvec3{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(t[2], (rvec3{0.7f, 0.7f, 0.7f}));  // beyond the count: untouched
  int code = -1;
  // With no translations to reduce, the code still gets written, and the second argument decides
  // it: 0 gives 2, 1 gives 1.
  cs::mod_trans(0, 0, t, &code);
  EXPECT_EQ(code, 2);
  cs::mod_trans(0, 1, t, &code);
  EXPECT_EQ(code, 1);
  cs::mod_trans(4, 1, t, &code);  // more than the span holds
  EXPECT_TRUE(cs::err_symm);
}
