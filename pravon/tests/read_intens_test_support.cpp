// Test support for the pattern readers: the bodies.
#include "read_intens_test_support.h"

namespace pravon_test {

// Reads the fixture line by line: the first word of a line chooses which fields the rest fills,
// and a line with an unknown first word is ignored. A missing fixture records a failure but does
// not stop the test; the result then comes back with npts 0 and empty vectors. const_step and
// x_next are not read here and keep their zeros.
pattern_result reference(const std::string& name) {
  pattern_result r;
  std::ifstream in(fixture(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    is >> kind;
    if (kind == "npts") {
      is >> r.npts;
    } else if (kind == "range") {
      is >> r.thmin >> r.step >> r.thmax;
    } else if (kind == "var_ratio") {
      is >> r.var_ratio;
    } else if (kind == "numor") {
      // t and b take up the words standing before the two values, so the line must hold five items
      // after its kind.
      std::string t, b;
      is >> r.numor >> t >> r.tsample >> b >> r.bank;
    } else if (kind == "point") {
      // The point number i is read only to step past it: points are stored in file order, which
      // therefore has to be the pattern's order.
      int i = 0, w = 0;
      float x = 0, y = 0, v = 0;
      is >> i >> x >> y >> v >> w;
      r.x.push_back(x);
      r.y.push_back(y);
      r.var.push_back(v);
      r.iww.push_back(w);
    }
  }
  return r;
}

std::vector<std::pair<double, double>> xy_rows(const std::string& name) {
  std::vector<std::pair<double, double>> rows;
  std::ifstream in(fixture(name));
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    double x = 0, y = 0;
    is >> x >> y;
    rows.emplace_back(x, y);
  }
  return rows;
}

bool close_to(double a, double b, double rel) {
  // The floor of 1.0 makes the test absolute for small values and relative for large ones: with
  // rel 2e-6, values near 50 may differ by 1e-4, values below 1 by 2e-6. A NaN on either side
  // fails.
  return std::fabs(a - b) <= rel * std::max({1.0, std::fabs(a), std::fabs(b)});
}

void expect_pattern(const pattern_result& got, const pattern_result& want, bool ranges) {
  // A different point count ends the comparison here, since the loop below indexes both sets of
  // vectors by got.npts.
  ASSERT_EQ(got.npts, want.npts);
  if (ranges) {
    EXPECT_TRUE(close_to(got.thmin, want.thmin)) << got.thmin << " " << want.thmin;
    EXPECT_TRUE(close_to(got.step, want.step)) << got.step << " " << want.step;
    EXPECT_TRUE(close_to(got.thmax, want.thmax)) << got.thmax << " " << want.thmax;
  }
  EXPECT_TRUE(close_to(got.var_ratio, want.var_ratio)) << got.var_ratio << " " << want.var_ratio;
  for (int i = 0; i < got.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_TRUE(close_to(got.x[k], want.x[k])) << "X of point " << i + 1 << ": " << got.x[k] << " " << want.x[k];
    EXPECT_TRUE(close_to(got.y[k], want.y[k])) << "Y of point " << i + 1 << ": " << got.y[k] << " " << want.y[k];
    EXPECT_TRUE(close_to(got.var[k], want.var[k]))
        << "VAR of point " << i + 1 << ": " << got.var[k] << " " << want.var[k];
    EXPECT_EQ(got.iww[k], want.iww[k]) << "IWW of point " << i + 1;
  }
}

}  // namespace pravon_test
