// The spline, smoothing and sort procedures shared by the pattern tools.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pvu_math.h"

namespace {

struct spline_reference {
  std::vector<float> x, y;                   // nodes
  std::vector<double> xe, value, slope;      // evaluation points
  std::vector<double> node_derivative;       // centred difference at the nodes
};

// Reads the block file written by tools/make_plotvue_spline_reference.py (scipy).
spline_reference read_reference() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/math/clamped_spline.txt");
  std::stringstream body;
  std::string line;
  while (std::getline(in, line))
    if (!line.starts_with('#')) body << line << '\n';
  spline_reference r;
  int n = 0;
  body >> n;
  r.x.resize(n);
  r.y.resize(n);
  for (int i = 0; i < n; ++i) body >> r.x[i] >> r.y[i];
  int m = 0;
  body >> m;
  r.xe.resize(m);
  r.value.resize(m);
  r.slope.resize(m);
  for (int i = 0; i < m; ++i) body >> r.xe[i] >> r.value[i] >> r.slope[i];
  int k = 0;
  body >> k;
  r.node_derivative.resize(k);
  for (int i = 0; i < k; ++i) {
    double xn;
    body >> xn >> r.node_derivative[i];
  }
  return r;
}

}  // namespace

// The clamped spline of an uneven peak profile equals scipy's CubicSpline with the end
// slopes of the end intervals, inside the table and beyond both ends.
TEST(MathSpline, EqualsTheClampedReferenceSpline) {
  const auto r = read_reference();
  ASSERT_EQ(r.x.size(), 12u);
  ASSERT_EQ(r.xe.size(), 55u);
  const int n = static_cast<int>(r.x.size());
  std::vector<float> y2(n);
  math::derivee_seconde(r.x.data(), r.y.data(), n, y2.data());
  for (std::size_t i = 0; i < r.xe.size(); ++i) {
    float v = -1.0f;
    math::splint(r.x.data(), r.y.data(), n, y2.data(), static_cast<float>(r.xe[i]), v);
    EXPECT_NEAR(v, r.value[i], 2e-5 * std::fabs(r.value[i]) + 1e-3) << "x = " << r.xe[i];
    float one = -1.0f;
    math::interpolation_cubic_spline(r.x.data(), r.y.data(), n, static_cast<float>(r.xe[i]), one);
    EXPECT_EQ(one, v) << "one-call interpolation at x = " << r.xe[i];
  }
  std::vector<float> dy(n);
  math::derivee_premiere(r.x.data(), r.y.data(), n, dy.data(), y2.data());
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(dy[i], r.node_derivative[i], 1e-3 * std::fabs(r.node_derivative[i]) + 0.05)
        << "node " << i + 1;
}

// Straight lines, two points, nodes and a zero-width interval.
TEST(MathSpline, EdgeCases) {
  const std::vector<float> x = {1, 2, 4, 7, 8};
  std::vector<float> line;
  for (float v : x) line.push_back(3.0f - 0.5f * v);
  std::vector<float> y2(5, 99.0f), dy(5, 99.0f);

  math::derivee_seconde(x.data(), line.data(), 5, y2.data());
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-6f) << "a line has no curvature";
  math::derivee_premiere(x.data(), line.data(), 5, dy.data(), y2.data());
  for (float v : dy) EXPECT_NEAR(v, -0.5f, 1e-5f) << "the slope at every node, the last one too";

  const float x2[] = {0.0f, 2.0f}, yv2[] = {1.0f, 5.0f};
  float y22[2] = {7.0f, 7.0f};
  math::derivee_seconde(x2, yv2, 2, y22);
  EXPECT_EQ(y22[0], 0.0f);
  EXPECT_EQ(y22[1], 0.0f);
  float v = 0.0f;
  math::splint(x2, yv2, 2, y22, 0.5f, v);
  EXPECT_FLOAT_EQ(v, 2.0f);

  // A node gives its tabulated value.
  const std::vector<float> yc = {5, -1, 4, 10, 2};
  math::derivee_seconde(x.data(), yc.data(), 5, y2.data());
  for (int i = 0; i < 5; ++i) {
    math::splint(x.data(), yc.data(), 5, y2.data(), x[i], v);
    EXPECT_NEAR(v, yc[i], 1e-5f);
  }

  // Two equal abscissae around x (the last two nodes): the result is left as it was.
  const float xs[] = {1.0f, 2.0f, 2.0f}, ys[] = {1.0f, 2.0f, 3.0f};
  const float y2s[] = {0, 0, 0};
  v = 42.0f;
  math::splint(xs, ys, 3, y2s, 2.5f, v);
  EXPECT_EQ(v, 42.0f);

  // One node: a zero second derivative and a zero slope (no step to take).
  float one_y2 = 5.0f, one_dy = 5.0f;
  math::derivee_seconde(x.data(), yc.data(), 1, &one_y2);
  math::derivee_premiere(x.data(), yc.data(), 1, &one_dy, &one_y2);
  EXPECT_EQ(one_y2, 0.0f);
  EXPECT_EQ(one_dy, 0.0f);
}

// The 1-5-10 filter: the end rows, the interior row, a spike, constants and passes.
TEST(MathSmoothing, WeightsEndsAndPasses) {
  struct row {
    const char* what;
    std::vector<float> y;
    int niter;
    std::vector<float> expected;
  };
  const std::vector<float> ramp = {1, 2, 4, 8, 16, 32, 64};
  const std::vector<row> rows = {
      {"no pass", {1, 5, 2, 8, 3, 9, 4}, 0, {1, 5, 2, 8, 3, 9, 4}},
      {"negative count", {1, 5, 2, 8, 3, 9, 4}, -2, {1, 5, 2, 8, 3, 9, 4}},
      {"constant, three passes", std::vector<float>(9, 7.5f), 3, std::vector<float>(9, 7.5f)},
      {"spike at point 7 of 13",
       {0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0},
       1,
       {0, 0, 0, 1, 5, 10, 0, 10, 5, 1, 0, 0, 0}},
      {"ends of a ramp",
       ramp,
       1,
       {48 / 16.0f, 106 / 26.0f, 217 / 31.0f, 435 / 32.0f, 742 / 31.0f, 844 / 26.0f, 408 / 16.0f}},
      // Shorter than the end rows need: the same weights over the neighbours there are.
      {"three points", {2, 0, 4}, 1, {(10 * 0 + 5 * 4) / 15.0f, (10 * 2 + 10 * 4) / 20.0f, (10 * 0 + 5 * 2) / 15.0f}},
      {"one point", {3}, 2, {3}},
  };
  for (const auto& r : rows) {
    auto y = r.y;
    math::smoothing_proc(y.data(), static_cast<int>(y.size()), r.niter);
    ASSERT_EQ(y.size(), r.expected.size());
    for (std::size_t i = 0; i < y.size(); ++i)
      EXPECT_NEAR(y[i], r.expected[i], 1e-5f * std::fabs(r.expected[i]) + 1e-6f) << r.what << ", point " << i + 1;
  }
  // Two passes are one pass applied twice (a spike spreads further, mass kept inside).
  std::vector<float> a = {0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0}, b = a;
  math::smoothing_proc(a.data(), 13, 2);
  math::smoothing_proc(b.data(), 13, 1);
  math::smoothing_proc(b.data(), 13, 1);
  EXPECT_EQ(a, b);
  EXPECT_GT(a[6], 0.0f);
  EXPECT_GT(a[0], 0.0f);
}

// The exchange sort carries every companion array; equal values swap through a third.
TEST(MathSort, CarriesCompanionsAndIsNotStable) {
  {
    float v[] = {1, 2, 3};
    int tags[] = {10, 20, 30};
    math::classement_par_ordre_croissant(v, tags, 3);
    EXPECT_EQ(std::vector<int>(tags, tags + 3), (std::vector<int>{10, 20, 30}));
  }
  {
    float v[] = {2, 2, 1};
    int tags[] = {1, 2, 3};
    math::classement_par_ordre_croissant(v, tags, 3);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1, 2, 2}));
    EXPECT_EQ(std::vector<int>(tags, tags + 3), (std::vector<int>{3, 2, 1})) << "the equal values end reversed";
  }
  {
    float v[] = {30.5f, 10.25f, 20.0f, 5.0f};
    float tags[] = {3.5f, 1.5f, 2.5f, 0.5f};  // reals carried as tags
    std::string texts[] = {"c", "a", "b", "z"};
    int ea[] = {300, 100, 200, 0};
    float eb[] = {-3, -1, -2, 0};
    math::classement_par_ordre_croissant(v, tags, 4, texts, ea, eb);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{5.0f, 10.25f, 20.0f, 30.5f}));
    EXPECT_EQ(std::vector<float>(tags, tags + 4), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(std::vector<std::string>(texts, texts + 4), (std::vector<std::string>{"z", "a", "b", "c"}));
    EXPECT_EQ(std::vector<int>(ea, ea + 4), (std::vector<int>{0, 100, 200, 300}));
    EXPECT_EQ(std::vector<float>(eb, eb + 4), (std::vector<float>{0, -1, -2, -3}));
  }
  {
    // An unordered comparison exchanges nothing: the NaN keeps its place.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float v[] = {3, nan, 1};
    int tags[] = {1, 2, 3};
    math::classement_par_ordre_croissant(v, tags, 3);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(tags[1], 2);
  }
}
