// Reference operators of m-3m and 6/mmm: the lists against cctbx, the
// search, and the element, Kovalev, moment and Seitz texts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "TSLB_symmetry.h"
#include "test_symmetry_elements_parse.h"
#include "test_fixture.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;
using namespace symmetry_test;

namespace {

using test_fixture::split;

std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

// Goes through the library's own parser, so a fault in read_xsym would show up in the tests below
// as well.
imat3 rotation_of(std::string_view xyz) {
  imat3 r{};
  cs::read_xsym(xyz, 1, r);
  return r;
}

// Passes a zero translation, so the text describes the rotation alone.
std::string xyz_of(const imat3& r) {
  std::string s;
  cs::get_symsymbi(r, {0, 0, 0}, s);
  return s;
}

// Works on its own copy. Negating a reference rotation gives its product with the inversion, which
// is how the second half of each operator list is formed.
imat3 negated(imat3 r) {
  for (auto& row : r)
    for (auto& e : row) e = -e;
  return r;
}

// Matrix of a text such as "( Mx-My, Mx   , Mz)" or "(-x+y,-x  , z)".
imat3 matrix_of_text(std::string_view text) {
  // Dropping blanks, brackets and "M" brings moment and Seitz texts to one form: "( Mx-My, Mx   ,
  // Mz)" becomes "x-y,x,z".
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '(' && c != ')' && c != 'M') s += c;
  const auto parts = split(s, ',');
  imat3 m{};
  // EXPECT rather than ASSERT, since gtest's fatal checks need a function returning void; the loop
  // bound then covers a text with too few parts.
  EXPECT_EQ(parts.size(), 3u) << text;
  for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) {
    expr e;
    EXPECT_TRUE(parse_expr(parts[i], e)) << text;
    // Rounds instead of truncating, so a parsed value just below 1 does not become 0.
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<int>(std::lround(e.k[j]));
  }
  return m;
}

// Cuts trailing blanks only; the expected error messages begin with a blank that has to stay.
std::string trim(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace

TEST(ReferenceOperators, ListsAgreeWithCctbx) {
  // Each row: the operator (plus or minus a reference rotation), and its
  // element text read as kind, sense and element against cctbx; the moment
  // and Seitz rotation texts describe the row's matrix.
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/refops_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '|');
    const bool hexa = f[0] == "hexa";
    const int row = std::stoi(f[1]);
    SCOPED_TRACE(f[0] + " " + f[1] + " " + f[2]);
    const int half = hexa ? 12 : 24;
    // Maps a list row to its reference rotation: cubic rows use 1 to 24, hexagonal rows 25 to 36,
    // and the second half repeats the first with the sign reversed. Cubic row 30 gives 29 % 24 + 1
    // = 6, negated; hexagonal row 13 gives 0 + 25 = 25, negated.
    const int ref = (row - 1) % half + (hexa ? 25 : 1);
    const imat3& r0 = cs::ref_rotations[ref - 1];
    const imat3 m = row > half ? negated(r0) : r0;
    EXPECT_EQ(xyz_of(m), f[2]);

    const std::string_view el = hexa ? cs::element_texts_hexa[row - 1] : cs::element_texts_cubic[row - 1];
    ASSERT_EQ(el.size(), 14u);
    const std::string head = without_blanks(el.substr(0, 3));
    const int type = std::stoi(f[3]);
    // A mirror counts as -2. Otherwise the sign and one digit are read and the sense dropped:
    // "-3+" gives -3, "3+" gives 3.
    const int kind = head == "m" ? -2 : std::stoi(head.substr(0, head[0] == '-' ? 2 : 1));
    EXPECT_EQ(kind, type);
    if (type != 1 && type != -1) {
      affine where;
      // The first three characters hold the kind and sense, the fourth is a blank, and the
      // brackets around the locus are stripped before parsing.
      const std::string loc = without_blanks(el.substr(4));
      ASSERT_TRUE(loc.size() > 2 && parse_locus(loc.substr(1, loc.size() - 2), where)) << el;
      affine ref_set;
      for (const std::string& d : split(f[6], ';')) {
        const auto v = split(d, ',');
        ref_set.dirs.push_back({std::stod(v[0]), std::stod(v[1]), std::stod(v[2])});
      }
      // Compares the loci as sets, not as texts, because one line or plane can be written with
      // different parameters.
      EXPECT_TRUE(same_set(where, ref_set)) << el;
      if (std::abs(type) >= 3) {
        const vec ev = read_vec(f[5]);
        const vec& d = where.dirs.at(0);
        const int sense = head.back() == '+' ? 1 : -1;
        // A sense holds only relative to an axis direction. If the text's direction is (1,1,1) and
        // the fixture's is (-1,-1,-1), the product is -3 and the expected sign is reversed.
        EXPECT_EQ(sense, std::stoi(f[4]) * (d[0] * ev[0] + d[1] * ev[1] + d[2] * ev[2] > 0 ? 1 : -1));
      }
    } else {
      EXPECT_EQ(el.substr(3), "           ");
    }
    // The moment texts are one list, 48 cubic rows followed by 24 hexagonal ones, unlike the
    // element and Seitz texts, which have a list for each.
    const std::string_view mag = cs::magnetic_texts[(hexa ? 48 : 0) + row - 1];
    EXPECT_EQ(mag.size(), 19u);
    EXPECT_EQ(matrix_of_text(mag), m) << mag;
    const std::string_view seitz = hexa ? cs::seitz_rot_hexa[row - 1] : cs::seitz_rot_cubic[row - 1];
    EXPECT_EQ(seitz.size(), hexa ? 14u : 10u);
    EXPECT_EQ(matrix_of_text(seitz), m) << seitz;
    ++rows;
  }
  // 48 cubic and 24 hexagonal rows; a shortened fixture would otherwise pass.
  EXPECT_EQ(rows, 72);
}

TEST(ReferenceOperators, KovalevSymbolsNumberEveryOperatorOnce) {
  // A set merges equal symbols, so a duplicate would bring the size below 48 or 24.
  std::set<std::string> cubic(cs::kovalev_cubic.begin(), cs::kovalev_cubic.end());
  std::set<std::string> hexa(cs::kovalev_hexa.begin(), cs::kovalev_hexa.end());
  EXPECT_EQ(cubic.size(), 48u);
  EXPECT_EQ(hexa.size(), 24u);
  for (const auto& s : cubic) {
    EXPECT_EQ(s.size(), 3u);
    EXPECT_GE(std::stoi(without_blanks(s).substr(1)), 1);
    EXPECT_LE(std::stoi(without_blanks(s).substr(1)), 48);
  }
  for (const auto& s : hexa) EXPECT_LE(std::stoi(without_blanks(s).substr(1)), 24);
}

TEST(ReferenceOperators, Searchop) {
  struct row {
    const char* op;
    int first, last, isym;
  };
  // A negative isym means the operator is minus that reference rotation: -y,-x,z is minus y,x,-z,
  // hence -13. Where several rows match, the first in the range wins: x,y,z gives 1 over 1..36 but
  // 25 over 25..36.
  const row rows[] = {
      {"-x,-y,-z", 1, 24, -1},  {"-x,-y,-z", 25, 36, -25}, {"-y,x-y,z", 25, 36, 26},
      {"-y,x-y,z", 1, 36, 26},  {"y,x,-z", 1, 36, 13},     {"x,y,z", 25, 36, 25},
      {"x,y,z", 1, 36, 1},      {"-y,-x,z", 1, 24, -13},   {"z,y,-x", 5, 30, 21},
  };
  for (const row& r : rows) {
    int isym = 99;
    cs::searchop(rotation_of(r.op), r.first, r.last, isym);
    EXPECT_FALSE(cs::err_symm) << r.op;
    EXPECT_EQ(isym, r.isym) << r.op;
  }
  const std::string try_ = " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group";
  struct fail {
    const char* op;
    int first, last;
    std::string message;
  };
  // The group named in the message follows from the range searched: 1..24 names the cubic one,
  // 25..36 the hexagonal one, and other ranges both, even 2..4, which lies within the cubic rows.
  const fail fails[] = {
      {"-y,x-y,z", 1, 24, try_ + " P m -3 m"},
      {"z,x,y", 25, 36, try_ + " P 6/m m m"},
      {"z,x,y", 2, 4, try_ + " P m -3 m or P 6/m m m"},
      {"x,y,z", 10, 5, try_ + " P m -3 m or P 6/m m m"},  // empty range
      // A range beyond the list is refused, whatever it holds.
      {"x,y,z", 0, 24, " Range of reference operators outside 1..36 in SEARCHOP"},
      {"x,y,z", 1, 37, " Range of reference operators outside 1..36 in SEARCHOP"},
  };
  for (const fail& r : fails) {
    // Starts from a value searchop cannot return, so the 0 expected on failure must have been
    // written by the call.
    int isym = 99;
    cs::searchop(rotation_of(r.op), r.first, r.last, isym);
    EXPECT_TRUE(cs::err_symm) << r.op;
    EXPECT_EQ(isym, 0);
    EXPECT_EQ(trim(cs::err_symm_mess), r.message);
  }
}

// hexa_reference is shared state that selects the list, so the test sets it before each group of
// calls and puts it back to false for later tests.
TEST(ReferenceOperators, ElementKovalevAndMomentTexts) {
  cs::hexa_reference = false;
  std::string s;
  cs::get_symkov(rotation_of("z,x,y"), s);
  EXPECT_EQ(s, " 3+ ( x, x, x) ->  h9");
  // An empty string receives the text at its full width, while a non-empty one keeps its length,
  // as the "########" case below shows; hence the clear before each call.
  s.clear();
  cs::get_symkov(rotation_of("-z,-x,-y"), s);
  // The negated operator lies 24 rows further on in the cubic list, and here its Kovalev number is
  // also 24 higher: h9 becomes h33.
  EXPECT_EQ(s, "-3+ ( x, x, x) -> h33");
  s.clear();
  cs::get_symkov(rotation_of("-x,-y,z"), s);
  EXPECT_EQ(s, "  2 ( 0, 0, z) ->  h4");
  s.clear();
  cs::get_symel(rotation_of("-x,y,z"), s);
  EXPECT_EQ(s, "  m ( 0, y, z)");
  s.clear();
  cs::decodmatmag(rotation_of("-z,-y,-x"), s);
  EXPECT_EQ(s, "(-Mz,-My,-Mx)      ");

  cs::hexa_reference = true;
  s.clear();
  cs::get_symel(rotation_of("-x+y,y,z"), s);
  // The plane can be checked by hand: -x+y,y,z takes (x,2x,z) to (-x+2x,2x,z), the same point.
  EXPECT_EQ(s, "  m ( x,2x, z)");
  s.clear();
  cs::get_symkov(rotation_of("x-y,x,z"), s);
  EXPECT_EQ(s, " 6+ ( 0, 0, z) ->  h2");
  // The hexagonal y,x,-z is met first among the cubic rows.
  s.clear();
  cs::decodmatmag(rotation_of("y,x,-z"), s);
  EXPECT_EQ(s, "( My, Mx,-Mz)      ");
  s.clear();
  cs::decodmatmag(rotation_of("-x+y,-x,-z"), s);
  EXPECT_EQ(s, "(-Mx+My,-Mx   ,-Mz)");

  // A rotation outside the selected list: blank text, the searchop error.
  s = "########";
  cs::get_symel(rotation_of("z,x,y"), s);
  EXPECT_EQ(s, "        ");
  EXPECT_TRUE(cs::err_symm);
  s.clear();
  // A zero matrix equals no reference rotation with either sign, so the search fails and the text
  // is blank at its full width of 21.
  cs::get_symkov(imat3{}, s);
  EXPECT_EQ(s, std::string(21, ' '));
  EXPECT_TRUE(cs::err_symm);
  cs::hexa_reference = false;
  s.clear();
  cs::decodmatmag(imat3{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, s);
  EXPECT_EQ(s, std::string(19, ' '));
  EXPECT_TRUE(cs::err_symm);
}

TEST(ReferenceOperators, SeitzTexts) {
  cs::hexa_reference = false;
  std::string s;
  cs::get_seitz(1, {0.0f, 0.5f, 0.25f}, s);
  EXPECT_EQ(s, "{ x, y, z|  0  1/2 1/4}");
  s.clear();
  cs::get_seitz(1, {0.0f, 0.0f, 0.1f}, s);  // no text for 0.1
  EXPECT_EQ(s, "{ x, y, z|  0   0 }");
  s.clear();
  // Covers a negative fraction, a whole number and sixths; the 5/6 is a rounded float, so it must
  // be matched within a tolerance or by the same rounding.
  cs::get_seitz(24, {-0.5f, 2.0f, 5.0f / 6.0f}, s);
  EXPECT_EQ(s, "{-z,-y,-x|-1/2 2   5/6}");
  s = std::string(30, '#');
  // Row 48 is row 24 negated, so -z,-y,-x becomes z,y,x. The text takes 23 of the 30 characters.
  cs::get_seitz(48, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_EQ(s, "{ z, y, x|  0   0   0 }#######");  // what follows the brace is kept
  cs::hexa_reference = true;
  s.clear();
  // Rows count within the selected list: hexagonal row 2 is reference rotation 24 + 2 = 26.
  cs::get_seitz(2, {0.0f, 0.0f, 1.0f / 3.0f}, s);
  EXPECT_EQ(s, "{  -y, x-y, z|  0   0  1/3}");

  // A row outside the list is refused; the text stays.
  s = "kept";
  // Row 25 would be valid in the cubic list; it is refused here because the hexagonal one ends at
  // 24. Unlike get_symel, which blanks its text on failure, get_seitz leaves it alone.
  cs::get_seitz(25, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(s, "kept");
  cs::hexa_reference = false;
  cs::get_seitz(0, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_TRUE(cs::err_symm);
  cs::get_seitz(49, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(s, "kept");
}
