// Symmetry-element symbols: the written forms, and kind, sense, glide or
// screw part and location of every operator of the 230 reference groups and
// of the 530 standard settings against cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "TSLB_symmetry.h"
#include "test_symmetry_elements_parse.h"
#include "test_fixture.h"

namespace cs = crystallographic_symmetry;
using cs::imat3;
using cs::rvec3;
using namespace symmetry_test;

namespace {

// Starts from an empty string, which takes the length of the symbol. A string that already has a
// length would keep it and be padded with blanks.
std::string symbol_of(std::string_view xyz) {
  std::string s;
  cs::symmetry_symbol_xyz(xyz, s);
  return s;
}

// What a symbol says: kind (1, -1, 2, 3, 4, 6, -2, -3, -4, -6), sense (+1,
// -1, 0 when not written), glide or screw part, location (for -1 and the
// rotoinversions also the point).
struct element {
  // Zero is not a kind that parse_symbol assigns, so it marks an element that was not recognised.
  int kind = 0;
  int sense = 0;
  vec part{0, 0, 0};
  affine where;
  bool has_point = false;
  vec point{0, 0, 0};
};

bool parse_symbol(const std::string& symbol, element& el) {
  std::string s = symbol;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const auto blank = s.find(' ');
  const std::string head = s.substr(0, blank);
  std::string rest = blank == std::string::npos ? "" : s.substr(blank + 1);
  // Takes a leading "(...)" off rest and stores it as the glide or screw part. Skipping two
  // characters drops the parenthesis and the blank after it: "(1/2,1/2,0) x,y,0" leaves "x,y,0".
  // If nothing follows the parenthesis, rest becomes empty.
  auto take_part = [&]() {
    if (rest.empty() || rest[0] != '(') return false;
    const auto close = rest.find(')');
    if (close == std::string::npos) return false;
    el.part = read_vec(rest.substr(1, close - 1));
    rest = close + 2 <= rest.size() ? rest.substr(close + 2) : "";
    return true;
  };
  // The identity has no location, so text after the "1" makes the symbol invalid.
  if (head == "1") {
    el.kind = 1;
    return rest.empty();
  }
  if (head == "t") {
    el.kind = 1;
    return take_part() && rest.empty();
  }
  if (head == "-1") {
    el.kind = -1;
    el.has_point = true;
    // A malformed point is reported inside read_vec as a test failure; the return value here stays
    // true.
    el.point = read_vec(rest);
    return true;
  }
  if (head == "m" || head == "a" || head == "b" || head == "c" || head == "n" || head == "d" ||
      head == "g") {
    el.kind = -2;
    // The letters a, b and c imply their half translation and print no vector, so it is filled in
    // here to be comparable with the reference. A plain m keeps the zero part, and n, d and g must
    // print theirs.
    if (head == "a") el.part = {0.5, 0, 0};
    if (head == "b") el.part = {0, 0.5, 0};
    if (head == "c") el.part = {0, 0, 0.5};
    if ((head == "n" || head == "d" || head == "g") && !take_part()) return false;
    return parse_locus(rest, el.where);
  }
  std::size_t k = 0;
  // "-3+" gives sign -1, digit 3 and sense +1, hence kind -3. A "2" has no character after the
  // digit, and its sense stays 0. A blank symbol leaves head empty and is rejected by the check on
  // k.
  const int sign = head[0] == '-' ? -1 : 1;
  if (sign < 0) ++k;
  if (k >= head.size() || !std::isdigit(static_cast<unsigned char>(head[k]))) return false;
  el.kind = sign * (head[k] - '0');
  if (k + 1 < head.size()) el.sense = head[k + 1] == '+' ? 1 : -1;
  if (sign < 0) {
    // Rotoinversions print the axis, then "; " and the inversion point, as in "0,0,z; 0,0,0". The
    // axis stays in rest for parse_locus below.
    const auto semi = rest.find("; ");
    if (semi == std::string::npos) return false;
    el.has_point = true;
    el.point = read_vec(rest.substr(semi + 2));
    rest = rest.substr(0, semi);
  } else if (!rest.empty() && rest[0] == '(') {
    if (!take_part()) return false;
  }
  return parse_locus(rest, el.where);
}

using test_fixture::split;

}  // namespace

TEST(SymmetryElements, EveryOperatorOfTheStandardSettingsAgreesWithCctbx) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/symmetry/elements_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, '|');
    // As used below, the fields are the operator, kind, sense, the direction that sense refers to,
    // the glide or screw part, a point of the element, and its spanning directions separated by
    // ";".
    ASSERT_EQ(f.size(), 7u) << line;
    const std::string symbol = symbol_of(f[0]);
    SCOPED_TRACE(f[0] + " -> " + symbol);
    element el;
    ASSERT_TRUE(parse_symbol(symbol, el));
    const int kind = std::stoi(f[1]);
    EXPECT_EQ(el.kind, kind);
    EXPECT_TRUE(near(el.part, read_vec(f[4]))) << "glide or screw part";
    const vec point = read_vec(f[5]);
    // Mirrors and glides (-2) are left out because they have a plane but no single inversion
    // point.
    if (kind == -1 || kind == -3 || kind == -4 || kind == -6) {
      EXPECT_TRUE(el.has_point && near(el.point, point)) << "inversion point";
    }
    // The identity, translations and the inversion have no axis or plane to compare. For the
    // others the reference point may lie anywhere on the element, since same_set compares point
    // sets, not texts.
    if (kind != 1 && kind != -1) {
      affine ref{point, {}};
      for (const std::string& d : split(f[6], ';')) {
        const auto v = split(d, ',');
        ref.dirs.push_back({std::stod(v[0]), std::stod(v[1]), std::stod(v[2])});
      }
      EXPECT_TRUE(same_set(el.where, ref)) << "location";
    }
    if (std::abs(kind) >= 3) {
      // The sense is written for the direction of the printed axis.
      const vec ev = read_vec(f[3]);
      ASSERT_EQ(el.where.dirs.size(), 1u);
      const vec& d = el.where.dirs[0];
      const double dot = d[0] * ev[0] + d[1] * ev[1] + d[2] * ev[2];
      // A turn that is positive about d is negative about -d. If the reference has sense 1 about
      // 1,1,1 and the printed axis runs along -1,-1,-1, the dot product is -3 and the expected
      // sense is -1.
      EXPECT_EQ(el.sense, std::stoi(f[2]) * (dot > 0 ? 1 : -1)) << "sense";
    } else {
      EXPECT_EQ(el.sense, 0);
    }
    ++count;
  }
  // Without this bound, an empty or cut-off data file would let the loop pass having checked
  // little or nothing.
  EXPECT_GT(count, 800);
}

TEST(SymmetryElements, WrittenForms) {
  struct row {
    const char* op;
    const char* symbol;
  };
  // These rows fix the exact text, where the comparison with cctbx accepts equivalent
  // descriptions. The location solves for the points left in place once the glide or screw part is
  // removed: "-x+1/2,-y,z+1/2" has x = 1/4 and y = 0 with screw 1/2 along z. A whole-cell shift
  // still counts as a translation but prints a zero vector.
  const row rows[] = {
      {"x,y,z", "1"},
      {"x,y,z+0.0001", "1"},
      {"x+1,y,z", "t (0,0,0)"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
      {"x,y,-z", "m x,y,0"},
      {"x,y,-z+1/2", "m x,y,1/4"},
      {"x+1/2,y,-z+1/2", "a x,y,1/4"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"-y,-x,z+1/2", "c x,-x,z"},
      {"-y+1/2,-x+1/2,z+1/2", "c x,-x+1/2,z"},
      {"x+1/4,-y+1/4,z+1/4", "d (1/4,0,1/4) x,1/8,z"},
      {"-x+y,y,z", "m x,2x,z"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x+1/2,-y,z+1/2", "2 (0,0,1/2) 1/4,0,z"},
      {"x,x-y,-z", "2 2x,x,0"},
      {"-y,x-y,z", "3+ 0,0,z"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"x-y,x,z+5/6", "6+ (0,0,5/6) 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"-z,-x,y", "3+ x,-x,-x"},
      {"y,-x+y,-z", "-3+ 0,0,z; 0,0,0"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,-z,-x", "-3- x,x,x; 0,0,0"},
  };
  for (const row& r : rows) EXPECT_EQ(symbol_of(r.op), r.symbol) << r.op;
}

TEST(SymmetryElements, OperatorAndTextForms) {
  // The caller's length is kept; a matrix that is no rotation gives blanks.
  std::string s(30, '#');
  cs::symmetry_symbol_op({imat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5f, 0.0f, 0.5f}}, s);
  EXPECT_EQ(s, "2 (0,0,1/2) 1/4,0,z" + std::string(11, ' '));
  // The string still holds the previous symbol, so this also checks that old text is overwritten.
  // The zero matrix and the matrix of determinant 2 below are both refused.
  cs::symmetry_symbol_str(imat3{}, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_EQ(s, std::string(30, ' '));
  cs::symmetry_symbol_str(imat3{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}, s);
  EXPECT_EQ(s, std::string(30, ' '));
  // The error flag is shared by the library's calls, so it is cleared first to make the last check
  // independent of earlier tests.
  cs::init_err_symm();
  std::string e;
  cs::symmetry_symbol_str(imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}, e);
  EXPECT_EQ(e, "1");
  EXPECT_FALSE(cs::err_symm);  // neither set nor cleared
}

TEST(SymmetryElements, SolutionSetTexts) {
  struct row {
    rvec3 t, x;
    std::array<int, 3> ix;
    const char* text;
  };
  // t holds the constants, x the coefficients, and ix the variable of each coordinate: 1 for x, 3
  // for z, 0 for none. Coefficients 0.5 and 1 are scaled up to "x,2x", whereas 2 and -2 are not
  // divided down.
  const row rows[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "0,0,0"},
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, "0,0,z"},
      {{0.25f, 0, 0}, {0, 0, 1}, {0, 0, 3}, "1/4,0,z"},
      {{0, 0.5f, 0.25f}, {1, -1, 0}, {1, 1, 0}, "x,-x+1/2,1/4"},
      {{0, 0, 0}, {0.5f, 1, 0}, {1, 1, 0}, "x,2x,0"},
      {{-0.5f, 1, 0.75f}, {0, 0, 0}, {0, 0, 0}, "-1/2,1,3/4"},
      {{0, 0, 0}, {2, -2, 0}, {1, 1, 0}, "2x,-2x,0"},
  };
  for (const row& r : rows) {
    std::string s;
    cs::get_string_resolv(r.t, r.x, r.ix, s);
    EXPECT_EQ(s, r.text);
  }
  // With a preset length of 12, the five characters of the text are followed by seven blanks.
  std::string fixed(12, '#');
  cs::get_string_resolv({0, 0, 0}, {0, 0, 1}, {0, 0, 3}, fixed);
  EXPECT_EQ(fixed, "0,0,z       ");
}
