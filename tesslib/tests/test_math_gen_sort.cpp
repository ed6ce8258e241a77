// math_gen: index sort, text sort, cubic splines and exchanges.
#include "TSLB_math_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace math_gen;

namespace {

// Library calls report trouble through the global err_mathgen and do not clear it themselves, so a
// flag left by one test would fail the EXPECT_FALSE checks of the next. Clearing it in SetUp makes
// the tests independent of their order.
class SortSpline : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
};

// Checks an index table without knowing how ties were placed. The entries of idx count from 1, so
// v = {3, 1, 2} with idx = {2, 3, 1} reads 1, 2, 3. The ASSERT macros leave only this helper when
// they fail; the calling test goes on.
template <class T>
void expect_ordered_permutation(const std::vector<T>& v, const std::vector<int>& idx, int n) {
  std::vector<int> seen(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    // The range must hold before the entry is used as a subscript of seen, otherwise the increment
    // would write outside the vector.
    ASSERT_GE(idx[k], 1);
    ASSERT_LE(idx[k], n);
    ++seen[static_cast<std::size_t>(idx[k] - 1)];
  }
  for (int s : seen) ASSERT_EQ(s, 1);
  // The comparison is "less or equal", so equal values may stand in either order and no stability
  // is demanded of the sort.
  for (int k = 1; k < n; ++k) ASSERT_LE(v[idx[k - 1] - 1], v[idx[k] - 1]) << k;
}

}  // namespace

TEST_F(SortSpline, IndexSortSmallCases) {
  std::vector<int> idx{-1, -1};
  // With n = 0 nothing may be written: the -1 marks must survive although the value vector has two
  // entries.
  sort_i(std::vector<int>{5, 4}, 0, idx);
  EXPECT_EQ(idx, (std::vector<int>{-1, -1}));
  // One value writes one index; the second mark shows that idx is not touched past n.
  sort_r(std::vector<float>{5.f}, 1, idx);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], -1);
  std::vector<int> i3(3);
  // The smallest value, 1, stands at position 2, then 2 at position 3 and 3 at position 1, hence
  // {2, 3, 1}.
  sort(std::vector<float>{3, 1, 2}, 3, i3);
  EXPECT_EQ(i3, (std::vector<int>{2, 3, 1}));
  // Only the first n values take part.
  std::vector<int> i4(4, 0);
  // If the fourth value took part, -100 would put index 4 in front; instead the last entry of i4
  // keeps its 0.
  sort_i(std::vector<int>{9, 7, 8, -100}, 3, i4);
  EXPECT_EQ(i4, (std::vector<int>{2, 3, 1, 0}));
}

TEST_F(SortSpline, IndexSortLargeTablesAndTies) {
  // Descending, random with many ties, and already sorted, across the
  // insertion/partition boundary and well above it.
  std::mt19937 gen(7);
  for (int n : {7, 8, 9, 50, 1000, 20000}) {
    std::vector<float> down(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) down[static_cast<std::size_t>(k)] = static_cast<float>(n - k);
    // One idx vector serves the three sorts of this size, so each sort has to overwrite the order
    // left by the one before.
    std::vector<int> idx(static_cast<std::size_t>(n));
    sort_r(down, n, idx);
    EXPECT_FALSE(err_mathgen);
    expect_ordered_permutation(down, idx, n);

    std::vector<int> ties(static_cast<std::size_t>(n));
    // Only eleven different values can occur, so from n = 50 on repeats are certain.
    std::uniform_int_distribution<int> d(-5, 5);
    for (int& t : ties) t = d(gen);
    sort_i(ties, n, idx);
    EXPECT_FALSE(err_mathgen);
    expect_ordered_permutation(ties, idx, n);

    std::vector<int> up(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) up[static_cast<std::size_t>(k)] = k;
    sort(up, n, idx);
    expect_ordered_permutation(up, idx, n);
  }
}

TEST_F(SortSpline, TextSortAndPartition) {
  std::vector<std::string> t{"b", "a", "c"};
  int q = 0;
  // One exchange of the first two entries is enough to order this input, and the marker q is
  // expected to come back as 2.
  partition(t, q);
  EXPECT_EQ(q, 2);
  EXPECT_EQ(t[0], "a");
  EXPECT_EQ(t[1], "b");
  t = {"b", "a", "c"};
  sort_strings(t);
  EXPECT_EQ(t, (std::vector<std::string>{"a", "b", "c"}));

  // Species names of fixed length, byte order (upper case before lower case).
  std::vector<std::string> sp{"O2- ", "Fe3+", "Ca2+", "o   ", "Fe2+", "C   ", "Ca2+"};
  // A blank sorts before the letters, which puts "C   " ahead of "Ca2+", and the repeated "Ca2+"
  // must be kept twice.
  sort_strings(sp);
  EXPECT_EQ(sp, (std::vector<std::string>{"C   ", "Ca2+", "Ca2+", "Fe2+", "Fe3+", "O2- ", "o   "}));
  std::vector<std::string> one{"x"};
  sort_strings(one);
  EXPECT_EQ(one[0], "x");
  // An empty view only has to return; there is nothing to compare.
  sort_strings(vec_view<std::string>{});

  std::mt19937 gen(3);
  std::uniform_int_distribution<int> c('A', 'F');
  // Four letters out of six give 1296 possible strings, so 300 draws very likely hold repeats.
  std::vector<std::string> r(300, "    ");
  for (auto& s : r)
    for (auto& ch : s) ch = static_cast<char>(c(gen));
  std::vector<std::string> expect = r;
  // std::sort is the reference. Equal strings cannot be told apart, so its freedom in ordering
  // them does not matter.
  std::sort(expect.begin(), expect.end());
  sort_strings(r);
  EXPECT_EQ(r, expect);
}

TEST_F(SortSpline, SplineNaturalAndClampedEnds) {
  const std::vector<float> x{0, 1, 2}, y{0, 1, 0};
  std::vector<float> y2(3, 9.0f);
  // An end slope of 1.0e30 asks for a natural end with zero second derivative. For unit spacing
  // the middle equation is then 4 * y2[1] = 6 * (0 - 2 + 0) = -12, which gives -3. The fill value
  // 9 shows that the ends are written too.
  spline(x, y, 3, 1.0e30f, 1.0e30f, y2);
  EXPECT_EQ(y2[0], 0.0f);
  EXPECT_FLOAT_EQ(y2[1], -3.0f);
  EXPECT_EQ(y2[2], 0.0f);
  float v = 0;
  // Halfway the linear part is 0.5 and the cubic part is (0.125 - 0.5) * (-3) / 6 = 0.1875,
  // together 0.6875.
  splint(x, y, y2, 3, 0.5f, v);
  EXPECT_FLOAT_EQ(v, 0.6875f);
  splint(x, y, y2, 3, 3.0f, v);
  EXPECT_FLOAT_EQ(v, -1.0f);  // extrapolated with the last interval's cubic
  EXPECT_FALSE(err_mathgen);

  // 0.99e30 is a slope, not the natural-end marker.
  std::vector<float> c(3);
  spline(x, y, 3, 0.99e30f, 1.0e30f, c);
  EXPECT_NE(c[0], 0.0f);
  // Zero end slopes: y2(1) from the clamped start.
  spline(x, y, 3, 0.0f, 0.0f, c);
  // At a tabulated abscissa the second derivatives drop out of the cubic, so the ordinate itself
  // must come back whatever the slopes were.
  splint(x, y, c, 3, 1.0f, v);
  EXPECT_FLOAT_EQ(v, 1.0f);
  splint(x, y, c, 3, 0.0f, v);
  EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST_F(SortSpline, SplineWithCoincidentAbscissaeStaysFinite) {
  // A tabulated curve with a repeated point.
  const std::vector<float> x{0, 1, 1, 2}, y{0, 1, 1, 4};
  std::vector<float> y2(4, 9.0f);
  // The two abscissae at 1 leave an interval of width zero to divide by. The call is expected to
  // raise the flag and deliver zeros in place of the fill value.
  spline(x, y, 4, 1.0e30f, 1.0e30f, y2);
  EXPECT_TRUE(err_mathgen);
  EXPECT_EQ(y2, (std::vector<float>(4, 0.0f)));
  init_err_mathgen();
  float v = -1;
  splint(x, y, y2, 4, 0.5f, v);
  EXPECT_FLOAT_EQ(v, 0.5f);  // linear between the tabulated points
  // Between (1, 1) and (2, 4) the midpoint is 2.5; zero second derivatives leave only the straight
  // line.
  splint(x, y, y2, 4, 1.5f, v);
  EXPECT_FLOAT_EQ(v, 2.5f);
  EXPECT_FALSE(err_mathgen);

  // Duplicated end points bracket the argument: the nearer ordinate, flagged.
  const std::vector<float> xe{0, 1, 1}, ye{0, 1, 3}, z3(3, 0.0f);
  // The argument 2 lies past the end, so the bracket is the pair at x = 1 with ordinates 1 and 3,
  // and the outer one, 3, is returned.
  splint(xe, ye, z3, 3, 2.0f, v);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(v, 3.0f);
  EXPECT_TRUE(err_mathgen);
  init_err_mathgen();
  const std::vector<float> xs{5, 5, 6}, ys{1, 2, 3};
  // The mirror case: 4 lies before the pair at x = 5, so the first ordinate, 1, is returned. The
  // flag was cleared just above, so it must be raised anew here.
  splint(xs, ys, z3, 3, 4.0f, v);
  EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(err_mathgen);

  // One point and no point at all.
  init_err_mathgen();
  const std::vector<float> x1{2}, y1{7};
  std::vector<float> y21(1, 9.0f);
  // A single point has no interval, so spline flags it and writes a zero.
  spline(x1, y1, 1, 0.0f, 0.0f, y21);
  EXPECT_EQ(y21[0], 0.0f);
  EXPECT_TRUE(err_mathgen);
  splint(x1, y1, y21, 1, 3.0f, v);
  EXPECT_EQ(v, 7.0f);
  // With n = 0 the vectors are not consulted: the result is 0 and not the stored 7.
  splint(x1, y1, y21, 0, 3.0f, v);
  EXPECT_EQ(v, 0.0f);
}

TEST_F(SortSpline, Exchanges) {
  int i1 = 1, i2 = 2;
  swap_i(i1, i2);
  EXPECT_EQ(i1, 2);
  float r1 = 1, r2 = 2;
  swap_r(r1, r2);
  EXPECT_EQ(r1, 2.0f);
  // After swap_r the pair is (2, 1). A false mask must keep it, a true one turns it back to (1,
  // 2).
  masked_swap_r(r1, r2, false);
  EXPECT_EQ(r1, 2.0f);
  masked_swap_r(r1, r2, true);
  EXPECT_EQ(r1, 1.0f);
  complex_sp c1(1, 2), c2(3, 4);
  swap_c(c1, c2);
  EXPECT_EQ(c1, complex_sp(3, 4));

  std::vector<float> a{1, 2}, b{3, 4};
  const std::array<bool, 2> mask{true, false};
  // The mask acts element by element: position 0 is exchanged, position 1 stays with its owner.
  masked_swap_rv(a, b, mask);
  EXPECT_EQ(a, (std::vector<float>{3, 2}));
  EXPECT_EQ(b, (std::vector<float>{1, 4}));

  // Rows of a column-major matrix are strided vectors.
  matrix<float> m{{1, 2, 3}, {4, 5, 6}};
  // The row views are temporaries, but the exchange has to write through them into m, which is
  // what the two reads below check.
  swap_rv(m.view().row(0), m.view().row(1));
  EXPECT_EQ(m(0, 2), 6.0f);
  EXPECT_EQ(m(1, 0), 1.0f);
  std::vector<int> iv{1, 2, 3}, jv{4, 5, 6};
  swap_iv(iv, jv);
  EXPECT_EQ(iv, (std::vector<int>{4, 5, 6}));
  // c1 and c2 were exchanged earlier, so cv starts with (3, 4) and must end with c2, now (1, 2).
  std::vector<complex_sp> cv{c1}, dv{c2};
  swap_cv(cv, dv);
  EXPECT_EQ(cv[0], c2);

  matrix<float> p{{1, 2}, {3, 4}}, q{{5, 6}, {7, 8}};
  swap_rm(p, q);
  EXPECT_EQ(p(1, 0), 7.0f);
  EXPECT_EQ(q(0, 1), 2.0f);
  bool mm[2][2] = {{false, true}, {true, false}};
  // Only the off-diagonal elements are exchanged back: p(0, 1) returns to 2 while p(0, 0) keeps
  // the 5 from swap_rm.
  masked_swap_rm(p, q, mm);
  EXPECT_EQ(p(0, 1), 2.0f);
  EXPECT_EQ(p(0, 0), 5.0f);
  int ia[2][2] = {{1, 2}, {3, 4}};
  std::array<std::array<int, 2>, 2> ib{{{5, 6}, {7, 8}}};
  // A built-in array and a nested std::array are mixed in one call, so both must be accepted as
  // matrix arguments.
  swap_im(ia, ib);
  EXPECT_EQ(ia[1][1], 8);
  EXPECT_EQ(ib[0][0], 1);
  matrix<complex_sp> ca(1, 1, c1), cb(1, 1, c2);
  swap_cm(ca, cb);
  EXPECT_EQ(ca(0, 0), c2);
}
