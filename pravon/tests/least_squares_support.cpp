// Test support for the least-squares pieces: the bodies.
#include "least_squares_support.h"

namespace least_squares_test {

// Sets just the diagonal element of RJAC; correlations with other parameters stay as they were.
void solution(int n, float vx, float variance) {
  pravon_params::VX(n) = vx;
  pravon_params::RJAC(n, n) = variance;
}

test_fixture::keyed_rows fixture(const std::string& name) {
  return test_fixture::load_keyed_rows("least_squares/" + name);
}

// The returned rows still carry the key as their first number, so the data start at index 1. The
// key is compared exactly, which suits whole numbers such as parameter numbers.
std::vector<std::vector<double>> rows_of(const test_fixture::keyed_rows& rows, const std::string& kind,
                                         double key) {
  std::vector<std::vector<double>> out;
  auto [b, e] = rows.equal_range(kind);
  for (auto it = b; it != e; ++it)
    if (!it->second.empty() && it->second[0] == key) out.push_back(it->second);
  return out;
}

::testing::AssertionResult near_rel(double a, double b, double rel, double abs) {
  // For 100 and 100.05 with rel 0.001 the bound is 0.10005, so they agree. A NaN fails, since its
  // comparison with the bound is false.
  const double bound = rel * std::max(std::fabs(a), std::fabs(b)) + abs;
  if (std::fabs(a - b) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (difference " << std::fabs(a - b) << " > " << bound
                                       << ")";
}

void expect_golden(const std::string& name, const std::vector<std::string>& lines) {
  // Written before the comparison, so the new text is available even when the check below fails.
  // The first line written is the header that the reader skips.
  if (const char* dir = std::getenv("TESS_GOLDEN_OUT")) {
    std::ofstream f(std::string(dir) + "/" + name);
    f << "# golden " << name << ": reviewed output of the refinement program's report\n";
    for (const std::string& l : lines) f << l << "\n";
  }
  const std::vector<std::string> golden = test_fixture::lines_after_header("least_squares/" + name);
  EXPECT_EQ(lines.size(), golden.size()) << name;
  // Stops at the shorter list, so a difference in length is reported above without reading past an
  // end. The reported number is i + 2 because the file counts from 1 and starts with a header.
  for (std::size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
    EXPECT_EQ(lines[i], golden[i]) << name << " line " << i + 2;
}

void fresh_run_points(int npatt, int nph, int maxparam, int maxpoint, int maxreflt) {
  fresh_run(npatt, nph, maxparam, maxreflt);
  rs.MaxPOINT = maxpoint;
  // Called after MaxPOINT is set, so that the arrays get room for the requested points.
  pravon_params::allocate_arrays();
}

}  // namespace least_squares_test
