// Test helpers: reading the point, line and plane texts of symmetry-element
// symbols ("x,-x+1/2,1/4") as sets of points.
#pragma once

#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace symmetry_test {

using vec = std::array<double, 3>;

// A linear expression in x, y, z: constant and coefficients.
struct expr {
  double c = 0;
  vec k{0, 0, 0};
};

// Reads an unsigned integer or fraction at i. Without a digit there, it returns false and leaves i
// and v alone, which parse_expr relies on. Decimals are not supported: "0.5" stops at the point,
// and parse_expr then returns false.
inline bool parse_number(const std::string& s, std::size_t& i, double& v) {
  std::size_t j = i;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
  if (j == i) return false;
  v = std::stod(s.substr(i, j - i));
  i = j;
  if (i < s.size() && s[i] == '/') {
    std::size_t k = i + 1;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    v /= std::stod(s.substr(i + 1, k - i - 1));
    i = k;
  }
  return true;
}

// Reads "-x+1/2", "2x", "1/4", ...; false on anything else.
inline bool parse_expr(const std::string& s, expr& e) {
  std::size_t i = 0;
  if (s.empty()) return false;
  while (i < s.size()) {
    double sign = 1;
    if (s[i] == '+' || s[i] == '-') {
      sign = s[i] == '-' ? -1 : 1;
      ++i;
    }
    // The default of 1 is the coefficient of a bare variable. "-x+1/2" gives k[0] = -1 and c =
    // 0.5, and "2x" replaces the 1 by 2.
    double v = 1;
    const bool has_number = parse_number(s, i, v);
    if (i < s.size() && (s[i] == 'x' || s[i] == 'y' || s[i] == 'z')) {
      e.k[s[i] - 'x'] += sign * v;
      ++i;
    } else if (has_number) {
      e.c += sign * v;
    } else {
      return false;
    }
  }
  return true;
}

// A point, line or plane: point + span of the directions.
struct affine {
  vec p{0, 0, 0};
  std::vector<vec> dirs;
};

inline bool parse_locus(const std::string& s, affine& a) {
  std::stringstream ss(s);
  std::string part;
  std::array<expr, 3> e;
  int n = 0;
  while (std::getline(ss, part, ',')) {
    // A fourth component is refused before it could be written past the end of e.
    if (n == 3 || !parse_expr(part, e[n])) return false;
    ++n;
  }
  if (n != 3) return false;
  for (int i = 0; i < 3; ++i) a.p[i] = e[i].c;
  for (int l = 0; l < 3; ++l) {
    // The direction of one variable is its coefficient in the three coordinates. "x,-x+1/2,1/4"
    // gives the point 0,1/2,1/4 and the direction 1,-1,0. A variable that does not occur adds no
    // direction.
    vec d{e[0].k[l], e[1].k[l], e[2].k[l]};
    if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) > 0) a.dirs.push_back(d);
  }
  return true;
}

inline int rank(std::vector<vec> m) {
  // Gauss-Jordan elimination on a copy of the rows, with the largest remaining entry of a column
  // as pivot. Entries up to 1e-6 count as zero, and a column without a pivot is passed over
  // without raising the rank.
  int r = 0;
  for (int c = 0; c < 3 && r < static_cast<int>(m.size()); ++c) {
    int p = -1;
    for (int i = r; i < static_cast<int>(m.size()); ++i)
      if (std::fabs(m[i][c]) > 1e-6 && (p < 0 || std::fabs(m[i][c]) > std::fabs(m[p][c]))) p = i;
    if (p < 0) continue;
    std::swap(m[r], m[p]);
    for (int i = 0; i < static_cast<int>(m.size()); ++i)
      if (i != r) {
        const double f = m[i][c] / m[r][c];
        for (int j = 0; j < 3; ++j) m[i][j] -= f * m[r][j];
      }
    ++r;
  }
  return r;
}

// The same set of points: equal spans and the points of one in the other.
inline bool same_set(const affine& a, const affine& b) {
  const int ra = rank(a.dirs);
  // Both sets must have the same number of directions, and those of a must be independent.
  if (ra != static_cast<int>(a.dirs.size()) || ra != static_cast<int>(b.dirs.size())) return false;
  std::vector<vec> both = a.dirs;
  both.insert(both.end(), b.dirs.begin(), b.dirs.end());
  if (rank(both) != ra) return false;
  // The points agree if their difference lies in the common span. For the axis 0,0,z a difference
  // of 0,0,0.3 keeps the rank at 1, but 1/4,0,0 raises it to 2.
  both.push_back({a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]});
  return rank(both) == ra;
}

// Keeps only the constants, so a variable in the text is dropped. Components that are not given
// stay 0.
inline vec read_vec(const std::string& s) {
  expr e;
  vec v{};
  std::stringstream ss(s);
  std::string part;
  for (int i = 0; i < 3 && std::getline(ss, part, ','); ++i) {
    expr x;
    EXPECT_TRUE(parse_expr(part, x)) << s;
    v[i] = x.c;
  }
  return v;
}

// An absolute comparison, not one modulo the cell: 0 and 1 are different.
inline bool near(const vec& a, const vec& b) {
  return std::fabs(a[0] - b[0]) < 1e-4 && std::fabs(a[1] - b[1]) < 1e-4 &&
         std::fabs(a[2] - b[2]) < 1e-4;
}

}  // namespace symmetry_test
