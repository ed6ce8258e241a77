// math_gen: degree trigonometry, scalar functions, vector/matrix predicates,
// and the array views every caller passes.
#include "TSLB_math_gen.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace math_gen;

namespace {

// Restores the process-wide tolerance whatever a test does to it.
class MathGen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tolerance and the error pair outlive a single call, so each test starts from known
    // values of both.
    set_epsg_default();
    init_err_mathgen();
  }
  // The framework runs this even when an ASSERT leaves a test early. Tests that end with a widened
  // tolerance, such as ZbelongIntegerTests, depend on it.
  void TearDown() override { set_epsg_default(); }
};

}  // namespace

// --------------------------------------------------------------------------
// Degree trigonometry
// --------------------------------------------------------------------------

TEST_F(MathGen, InverseTrigGuardsOutsideUnitInterval) {
  struct Case { float x; float acos_deg; float asin_deg; };
  const Case cases[] = {
      {1.5f, 0.0f, 90.0f},  {-1.5f, 180.0f, -90.0f}, {2.0f, 0.0f, 90.0f},
      {-2.0f, 180.0f, -90.0f}, {1.0f, 0.0f, 90.0f}, {-1.0f, 180.0f, -90.0f},
  };
  for (const Case& c : cases) {
    // Arguments beyond the interval are answered with the value at the nearer end, where std::acos
    // would return NaN. The results must be exact, at 1 and -1 as well.
    EXPECT_EQ(acosd_sp(c.x), c.acos_deg) << c.x;
    EXPECT_EQ(asind_sp(c.x), c.asin_deg) << c.x;
    EXPECT_EQ(acosd_dp(static_cast<double>(c.x)), static_cast<double>(c.acos_deg)) << c.x;
    EXPECT_EQ(asind_dp(static_cast<double>(c.x)), static_cast<double>(c.asin_deg)) << c.x;
  }
  EXPECT_NEAR(acosd(0.5f), 60.0f, 2e-5f);
  EXPECT_NEAR(asind(-0.5), -30.0, 1e-12);
}

TEST_F(MathGen, DegreeFunctionsUseTheRadianFactorInDoublePrecision) {
  // cos(90 deg) is the double cosine of the rounded radian value, not zero.
  EXPECT_EQ(cosd_sp(90.0f), static_cast<float>(std::cos(90.0 * 0.017453292519943295)));
  EXPECT_NE(cosd_sp(90.0f), 0.0f);
  // The double sine lies just under 0.5 and rounds to exactly 0.5 in single precision, so equality
  // holds here although cos(90) above misses zero.
  EXPECT_EQ(sind_sp(30.0f), 0.5f);
  EXPECT_EQ(cosd(60.0), std::cos(60.0 * 0.017453292519943295));
  EXPECT_NEAR(tand(45.0f), 1.0f, 1e-7f);
  EXPECT_NEAR(sind(-270.0), 1.0, 1e-15);
  EXPECT_NEAR(atand(1.0f), 45.0f, 1e-5f);
  EXPECT_NEAR(atand(-1.0), -45.0, 1e-12);
}

TEST_F(MathGen, Atan2dQuadrants) {
  // The arguments come as y, then x: (0, -1) is the negative x axis at 180 degrees, and (-1, 0)
  // the negative y axis at -90.
  EXPECT_EQ(atan2d_sp(0.0f, -1.0f), 180.0f);
  EXPECT_EQ(atan2d_sp(-1.0f, 0.0f), -90.0f);
  EXPECT_NEAR(atan2d(1.0, 1.0), 45.0, 1e-12);
  EXPECT_NEAR(atan2d(-1.0f, -1.0f), -135.0f, 2e-5f);
  // The single-precision radian value is rounded before conversion.
  const float r = static_cast<float>(std::atan2(1.0, 3.0));
  // The order of roundings matters: radians to float, product in double, result to float.
  // Converting before the first rounding could change the last bit.
  EXPECT_EQ(atan2d_sp(1.0f, 3.0f), static_cast<float>(static_cast<double>(r) * 57.29577951308232));
}

// --------------------------------------------------------------------------
// Scalar functions
// --------------------------------------------------------------------------

TEST_F(MathGen, BesselSmallArgumentsAndParity) {
  EXPECT_EQ(bessj0(0.0f), 1.0f);
  EXPECT_EQ(bessj1(0.0f), 0.0f);
  EXPECT_EQ(bessj0(9.9e-6f), 1.0f);
  // Near zero J1(x) is about x/2, here -4.95e-6, but arguments this small return exactly 0.
  EXPECT_EQ(bessj1(-9.9e-6f), 0.0f);
  EXPECT_NEAR(bessj0(1.0f), 0.7651977f, 2e-7f);
  EXPECT_NEAR(bessj1(1.0f), 0.4400506f, 2e-7f);
  for (float x : {0.3f, 2.5f, 7.99f, 8.0f, 15.0f, 60.0f}) {
    // J1 is odd and J0 even to the last bit, so the sign of the argument must not enter the
    // approximation itself.
    EXPECT_EQ(bessj1(-x), -bessj1(x)) << x;
    EXPECT_EQ(bessj0(-x), bessj0(x)) << x;
  }
}

TEST_F(MathGen, FactorialInAndBeyondRange) {
  struct Case { int n; int f; };
  // A negative argument counts by its magnitude, so -4 gives 4! = 24. 12! = 479001600 is the last
  // factorial below 2^31; 13! is already 6227020800.
  const Case cases[] = {{0, 1}, {1, 1}, {-1, 1}, {-4, 24}, {5, 120}, {12, 479001600}, {-12, 479001600}};
  for (const Case& c : cases) {
    EXPECT_EQ(factorial(c.n), c.f) << c.n;
    EXPECT_FALSE(err_mathgen) << c.n;
  }
  // Beyond 12! the product does not fit 32 bits: a defined 0 and the error pair.
  for (int n : {13, -13, 100, std::numeric_limits<int>::min()}) {
    // Clearing inside the loop ensures that the flag seen below was raised by this very call.
    init_err_mathgen();
    EXPECT_EQ(factorial(n), 0) << n;
    EXPECT_TRUE(err_mathgen) << n;
    EXPECT_EQ(err_mathgen_mess.size(), 150u);
  }
}

TEST_F(MathGen, GcdIncludingZeroAndNegativeArguments) {
  struct Case { int a, b, g; };
  // Signs are ignored, a zero yields the magnitude of the other argument, and two zeros yield 0.
  // The smallest int is -2^31, which shares only the factor 2 with 6.
  const Case cases[] = {
      {12, 18, 6}, {18, 12, 6}, {7, 13, 1}, {5, 0, 5}, {0, 5, 5}, {0, 0, 0},
      {-12, 18, 6}, {-12, -18, 6}, {0, -7, 7}, {2147483647, 1, 1},
      {std::numeric_limits<int>::min(), 6, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(pgcd(c.a, c.b), c.g) << c.a << " " << c.b;
}

TEST_F(MathGen, LcmTakesTheLargerWhenTheSmallerIsAtMostOne) {
  struct Case { int a, b, m; };
  // With a smaller argument of 1 or less the larger is returned unchanged, so (0, 5) gives 5 and
  // (7, -3) gives 7. The last pair is coprime and its multiple 4295032832 exceeds 32 bits; the
  // answer is 0, not the wrapped product 65536.
  const Case cases[] = {{5, 1, 5}, {0, 5, 5}, {7, -3, 7}, {4, 6, 12}, {3, 2, 6},
                        {14, 7, 14}, {1, 1, 1}, {6, 6, 6}, {65536, 65537, 0}};
  for (const Case& c : cases) EXPECT_EQ(ppcm(c.a, c.b), c.m) << c.a << " " << c.b;
  // The multiple-cell search folds the denominators pairwise from 1.
  int m = 1;
  // The running value goes 2, 6, 12, 12, 12. Starting from 1 is neutral because of the rule for
  // small arguments.
  for (int d : {2, 3, 4, 6, 1}) m = ppcm(m, d);
  EXPECT_EQ(m, 12);
}

TEST_F(MathGen, NegligibleFollowsTheModuleTolerance) {
  EXPECT_FLOAT_EQ(math_gen_tolerance, 1.0E-5f);
  // The bound itself still counts as negligible, for either sign.
  EXPECT_TRUE(negligibler(1.0E-5f));
  EXPECT_TRUE(negligible(-1.0E-5f));
  EXPECT_FALSE(negligibler(1.1E-5f));
  EXPECT_TRUE(negligiblec(complex_sp(6.0E-6f, 8.0E-6f)));   // modulus 1e-5
  // The modulus decides, not the single parts: sqrt(6^2 + 8.5^2) is about 10.4, so 1.04e-5 is over
  // the bound although both parts are under it.
  EXPECT_FALSE(negligible(complex_sp(6.0E-6f, 8.5E-6f)));
  set_epsg(0.001f);
  EXPECT_TRUE(negligibler(5E-4f));
  set_epsg_default();
  EXPECT_FALSE(negligibler(5E-4f));
}

TEST_F(MathGen, PythagAvoidsOverflowAndUnderflow) {
  EXPECT_EQ(pythag_sp(3.0f, 4.0f), 5.0f);
  EXPECT_EQ(pythag(4.0f, -3.0f), 5.0f);
  EXPECT_EQ(pythag_sp(0.0f, 0.0f), 0.0f);
  // Squaring 1E30 would overflow a float, yet the result fits. Dividing by the expected value
  // turns the check into a relative one.
  EXPECT_NEAR(pythag_sp(1E30f, 1E30f) / 1.4142135E30f, 1.0f, 1e-6f);
  EXPECT_FALSE(std::isfinite(pythag_sp(3E38f, 3E38f)));  // the true result exceeds FLT_MAX
  EXPECT_NEAR(pythag_sp(2E38f, 1E37f) / 2.0024984E38f, 1.0f, 1e-6f);
  EXPECT_EQ(pythag_sp(1E-39f, 1E-39f), 0.0f);  // below the smallest normal number
  EXPECT_NEAR(pythag_dp(1E300, 1E300), 1.4142135623730951E300, 1E285);
  // Below the smallest normal number the order of the arguments matters: zero first gives 0, zero
  // second returns 1E-310 unchanged.
  EXPECT_EQ(pythag_dp(0.0, 1E-310), 0.0);  // the larger one below DBL_MIN
  EXPECT_EQ(pythag_dp(1E-310, 0.0), 1E-310);
  EXPECT_EQ(pythag(5.0, 12.0), 13.0);
}

TEST_F(MathGen, RtanQuadrantAngles) {
  struct Case { float y, x, deg; };
  // Components within the tolerance count as zero. The pair (1, 5E-6) therefore gives 90, where
  // the true angle is short of it by 2.9e-4 degrees, more than the check allows; two tiny
  // components give 0 and not 45.
  const Case cases[] = {{0, 0, 0},   {1, 0, 90},     {0, -1, 180},  {-1, -1, -135},
                        {1, 5E-6f, 90}, {-1, 0, -90}, {1, 1, 45},   {1, -1, 135},
                        {5E-6f, 5E-6f, 0}};
  for (const Case& c : cases) {
    // The start value is no valid angle, so a call that left the output untouched would fail.
    float a = -99.0f;
    rtan_sp(c.y, c.x, a, "d");
    EXPECT_NEAR(a, c.deg, 2e-5f) << c.y << " " << c.x;
    double ad = -99.0;
    rtan(static_cast<double>(c.y), static_cast<double>(c.x), ad, "degrees");
    EXPECT_NEAR(ad, c.deg, 1e-9) << c.y << " " << c.x;
  }
  float a = 0.0f;
  rtan(1.0f, 0.0f, a);  // no unit flag: radians
  EXPECT_FLOAT_EQ(a, 1.5707964f);
  rtan(0.0f, -2.0f, a);
  EXPECT_FLOAT_EQ(a, 3.1415927f);
}

TEST_F(MathGen, InitErrBlanksTheWholeMessage) {
  err_mathgen = true;
  // The message is deliberately shorter than the field, so the reset has to restore the full width
  // of 150 and not just overwrite what is there.
  err_mathgen_mess = "x";
  init_err_mathgen();
  EXPECT_EQ(err_mathgen_mess, std::string(150, ' '));
  EXPECT_FALSE(err_mathgen);
}

// --------------------------------------------------------------------------
// Views
// --------------------------------------------------------------------------

TEST_F(MathGen, ViewsCoverStridedRowsLeadingBlocksAndNestedArrays) {
  // A 4 x 3 column-major array; its leading 2 x 2 block and its second row.
  float store[12];
  // Each element holds its own offset, so a value read through a view tells which address was
  // used: column-major (i, j) of this array is i + 4j, and (1, 2) reads 9.
  for (int k = 0; k < 12; ++k) store[k] = static_cast<float>(k);
  auto m = mat_view<float>::col_major(store, 4, 3);
  EXPECT_EQ(m(1, 2), 9.0f);
  // A row of a column-major array is not contiguous: this view steps by 4 and sees 1, 5, 9.
  vec_view<float> r = m.row(1);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_EQ(r[2], 9.0f);
  // The last argument is the column stride of the parent array. With it the diagonal is 0 and 5; a
  // stride of 2 would read 3 in place of 5.
  auto blk = mat_view<const float>::col_major(store, 2, 2, 4);
  EXPECT_EQ(traza_r(blk), 0.0f + 5.0f);

  std::array<std::array<int, 3>, 3> rot{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  // Nested arrays are stored by rows, but the view keeps the same (row, column) order of indices,
  // so callers can mix layouts.
  mat_view<const int> rv = rot;
  EXPECT_EQ(rv(0, 1), -1);
  EXPECT_EQ(rv(1, 0), 1);
  EXPECT_EQ(traza_i(rot), 0);
  int carr[2][3] = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(traza(mat_view<const int>(carr)), 6);

  matrix<float> mm{{4, 7}, {2, 6}};
  EXPECT_EQ(mm(0, 1), 7.0f);
  EXPECT_EQ(mm.view().col(1)[1], 6.0f);
}

// --------------------------------------------------------------------------
// Vector and matrix predicates
// --------------------------------------------------------------------------

TEST_F(MathGen, LocateAscendingAndDescendingTables) {
  const std::vector<float> up{1, 2, 3};
  const std::vector<float> down{3, 2, 1};
  struct Case { float x; int j_up; int j_down; };
  // ascending: xx(j) < x <= xx(j+1); descending: xx(j) >= x > xx(j+1)
  const Case cases[] = {{0.5f, 0, 3}, {1.0f, 0, 3}, {1.5f, 1, 2}, {2.0f, 1, 2},
                        {3.0f, 2, 1}, {3.5f, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(locate_r(up, 3, c.x), c.j_up) << c.x;
    EXPECT_EQ(locate(down, 3, c.x), c.j_down) << c.x;
  }
  const std::vector<int> ui{10, 20, 30, 40};
  EXPECT_EQ(locate_i(ui, 4, 25), 2);
  // With the table cut to {10, 20}, 35 lies past its end and the answer is the count 2, not 3.
  EXPECT_EQ(locate(ui, 2, 35), 2);   // only the first n elements count
  EXPECT_EQ(locate(ui, 0, 35), 0);
  EXPECT_EQ(locate(ui, 9, 45), 4);   // count limited to the table
  // A constant table counts as descending.
  const std::vector<float> flat{2, 2, 2};
  // With x equal to every entry, xx(j) >= x holds up to the end, giving 3; a larger x fails at the
  // first entry, giving 0.
  EXPECT_EQ(locate(flat, 3, 2.0f), 3);
  EXPECT_EQ(locate(flat, 3, 2.5f), 0);
}

TEST_F(MathGen, ExtremeLocationsTakeTheFirstOccurrence) {
  // Positions count from 1, which leaves 0 free to mean that no position was found, as for the
  // empty views below.
  EXPECT_EQ(imaxloc_i({1, 5, 5, 2}), 2);
  EXPECT_EQ(iminloc_r({3.f, 1.f, 1.f}), 2);
  EXPECT_EQ(imaxloc(vec_view<const float>{}), 0);
  EXPECT_EQ(iminloc(vec_view<const int>{}), 0);
  EXPECT_EQ(iminloc_i({4, -7, 9, -7}), 2);
  const float inf = std::numeric_limits<float>::infinity();
  // A float array with nothing above minus infinity yields 0, just like an empty one, while
  // -FLT_MAX is already enough to be found. The smallest int, in contrast, does get a position.
  EXPECT_EQ(imaxloc_r({-inf, -inf}), 0);
  EXPECT_EQ(iminloc_r({inf}), 0);
  EXPECT_EQ(imaxloc_r({-inf, -FLT_MAX}), 2);
  EXPECT_EQ(imaxloc_i({std::numeric_limits<int>::min()}), 1);
  // A strided view: every other element.
  const float v[] = {9, 0, 1, 0, 8, 0};
  // Starting at v + 1 the view sees 0, 0, 0 and takes the first; starting at v it sees 9, 1, 8,
  // with the maximum at 1 and the minimum at 2.
  EXPECT_EQ(imaxloc_r(vec_view<const float>(v + 1, 3, 2)), 1);
  EXPECT_EQ(imaxloc_r(vec_view<const float>(v, 3, 2)), 1);
  EXPECT_EQ(iminloc_r(vec_view<const float>(v, 3, 2)), 2);
}

TEST_F(MathGen, ModuloLatReducesIntoTheCell) {
  const std::array<float, 3> u{-0.25f, 1.5f, 0.0f};
  const std::array<float, 3> r = modulo_lat(u);
  EXPECT_EQ(r[0], 0.75f);
  EXPECT_EQ(r[1], 0.5f);
  EXPECT_EQ(r[2], 0.0f);
  // -9.5 is still above -10 and is reduced to 0.5, whereas -12.25 keeps its sign and becomes
  // -0.25. Callers with coordinates that far out cannot count on a value in [0, 1).
  const std::vector<float> w = modulo_lat(std::vector<float>{-9.5f, 3.0f, -12.25f, 0.999f});
  ASSERT_EQ(w.size(), 4u);
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_FLOAT_EQ(w[2], -0.25f);  // at or below -10 the value lies in (-1, 0]
  EXPECT_NEAR(w[3], 0.999f, 1e-6f);
}

TEST_F(MathGen, ZbelongIntegerTests) {
  // What counts is the distance to the nearest integer: 9e-6 is within the tolerance of 1e-5, 2e-5
  // is not.
  EXPECT_TRUE(zbelongn(2.000009f));
  EXPECT_FALSE(zbelongn(2.00002f));
  EXPECT_FALSE(zbelongn(2.5f));
  EXPECT_TRUE(zbelong(-3.0f));
  EXPECT_FALSE(zbelongv({1.f, -1.f, 0.5f}));
  EXPECT_TRUE(zbelongv({1.f, -1.f, 4.000001f}));
  // An empty vector has no element that fails, so the answer is true.
  EXPECT_TRUE(zbelongv(vec_view<const float>{}));
  std::array<std::array<float, 2>, 2> m{{{1.f, 0.f}, {0.f, -2.f}}};
  EXPECT_TRUE(zbelongm(m));
  m[1][0] = 0.001f;
  EXPECT_FALSE(zbelong(mat_view<const float>(m)));
  set_epsg(0.002f);
  // The element 0.001 is unchanged; only the wider tolerance makes it pass as the integer 0.
  EXPECT_TRUE(zbelong(mat_view<const float>(m)));
}

TEST_F(MathGen, CoLinearRealIntegerComplex) {
  // The leading zeros cannot give a ratio; the second components do, 2/1 = 2, and the third agree
  // with it, 4 = 2*2. In the next case 0 against 1 breaks proportionality at once.
  EXPECT_TRUE(co_linear_r({0.f, 2.f, 4.f}, {0.f, 1.f, 2.f}, 3));
  EXPECT_FALSE(co_linear_r({0.f, 2.f, 4.f}, {1.f, 1.f, 2.f}, 3));
  EXPECT_FALSE(co_linear_r({0.f, 2.f, 4.f}, {0.f, 1.f, 2.1f}, 3));
  // Same vectors as before, but the count of 2 leaves out the component that spoiled them.
  EXPECT_TRUE(co_linear_r({0.f, 2.f, 4.f}, {0.f, 1.f, 2.1f}, 2));
  EXPECT_TRUE(co_linear_i({2, 4, 6}, {1, 2, 3}, 3));
  EXPECT_FALSE(co_linear_i({2, 4, 7}, {1, 2, 3}, 3));
  // The factor may be negative: (-3, 0, 6) is -3 times (1, 0, -2).
  EXPECT_TRUE(co_linear_i({-3, 0, 6}, {1, 0, -2}, 3));
  const complex_sp i1(0.f, 1.f);
  // The factor may be complex: i times (1, i) is (i, -1). The pair after it has equal moduli but
  // phases that no single factor can match, so it must fail.
  EXPECT_TRUE(co_linear_c({i1, complex_sp(-1.f, 0.f)}, {complex_sp(1.f, 0.f), i1}, 2));
  EXPECT_FALSE(co_linear_c({complex_sp(1.f, 0.f), -i1}, {complex_sp(1.f, 0.f), i1}, 2));
  // No significant component: a definite answer without reading past n.
  EXPECT_TRUE(co_linear_r({0.f, 0.f}, {0.f, 0.f}, 2));
  EXPECT_FALSE(co_linear_r({0.f, 0.f}, {0.f, 1.f}, 2));
  // With a count of 0 nothing is compared, hence true.
  EXPECT_TRUE(co_linear_i({1}, {2}, 0));
}

TEST_F(MathGen, EqualVectorAndMatrix) {
  EXPECT_TRUE(equal_vector_r({0.f}, {1.0E-5f}, 1));
  EXPECT_FALSE(equal_vector_r({0.f}, {2.0E-5f}, 1));
  EXPECT_TRUE(equal_vector_i({1, 2, 3}, {1, 2, 4}, 2));
  EXPECT_FALSE(equal_vector(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 3));
  matrix<float> a{{1, 2}, {3, 4}}, b{{1, 2}, {3, 5}};
  // The order limits the comparison to the leading block: 0 compares nothing, 1 only the first
  // element, and 2 reaches the differing 4 and 5.
  EXPECT_TRUE(equal_matrix_r(a, b, 0));
  EXPECT_TRUE(equal_matrix_r(a, b, 1));
  EXPECT_FALSE(equal_matrix(a, b, 2));
  set_epsg(1.5f);
  // The difference of 1 is now within the tolerance, so the same matrices compare equal.
  EXPECT_TRUE(equal_matrix(a, b, 2));
  // Integer 4 x 4 operator images compared in a 3 x 3 order, mixed layouts.
  int ra[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  std::array<std::array<int, 3>, 3> rb{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  EXPECT_TRUE(equal_matrix_i(ra, rb, 3));
  // An order of 4 would run past the 3 x 3 array, so it is reduced to the smaller extent of the
  // two operands.
  EXPECT_TRUE(equal_matrix(mat_view<const int>(ra), mat_view<const int>(rb), 4));  // limited to 3
  rb[2][2] = -1;
  EXPECT_FALSE(equal_matrix_i(ra, rb, 3));
}

TEST_F(MathGen, OuterProductAndTrace) {
  // The shape comes from the operands, rows from the first and columns from the second, and r(i,
  // j) = a[i] * b[j]: r(1, 2) = 2 * 5 = 10. The shape is asserted before any element is read.
  matrix<float> r = outerprod_sp({1.f, 2.f}, {3.f, 4.f, 5.f});
  ASSERT_EQ(r.rows(), 2);
  ASSERT_EQ(r.cols(), 3);
  EXPECT_EQ(r(1, 2), 10.0f);
  EXPECT_EQ(r(0, 1), 4.0f);
  matrix<double> rd = outerprod(vec_view<const double>({0.5, 1.0}), vec_view<const double>({2.0}));
  EXPECT_EQ(rd(1, 0), 2.0);
  // For a matrix that is not square the sum runs over the shorter side, 1 + 2 = 3; the nines would
  // expose any read off the diagonal.
  int m23[2][3] = {{1, 9, 9}, {9, 2, 9}};
  EXPECT_EQ(traza_i(m23), 3);
  EXPECT_EQ(traza_r(matrix<float>()), 0.0f);
  matrix<complex_sp> c(2, 2);
  c(0, 0) = complex_sp(1, 2);
  c(1, 1) = complex_sp(3, -1);
  // Only the diagonal was assigned, and only it enters the sum: (1 + 2i) + (3 - i) = 4 + i.
  EXPECT_EQ(traza_c(c), complex_sp(4, 1));
}
