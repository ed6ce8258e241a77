// The exact operator arithmetic of the construction (Seitz matrices with
// translations in 24ths, never reduced), the phase exponent, and the
// numerical routines: the stored form of a complex number and the null
// space of the intertwining system.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "fortio.h"
#include "karep_proc.h"
#include "kovrep_stop.h"

namespace {

namespace kp = karep_proc;

kp::seitz op(const kp::imat3& r, std::array<int, 3> t) { return kp::seitz::from(r, t); }

const kp::imat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const kp::imat3 two_z = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
const kp::imat3 inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
const kp::imat3 mirror_z = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
const kp::imat3 two_x = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

TEST(KarepOps, ProductsKeepTheTrueTranslation) {
  kp::op_table t{};
  t[1] = op(two_x, {12, 0, 0});
  t[2] = op(identity, {18, 0, 0});
  kp::matmult(t, 1, t, 2, t, 3);
  EXPECT_EQ(t[3].m[0][3], 30);  // not 6
  // Same rotation, translations 0 and 24: the same element of G/T.
  t[4] = op(two_x, {0, 0, 0});
  t[5] = op(two_x, {24, 0, 0});
  EXPECT_TRUE(kp::equal(3, t, 4, t, 5));
  // The inverse carries -R^-1 t, not reduced.
  t[6] = op(two_z, {6, 18, 12});
  kp::invert(t, 6, t, 7);
  EXPECT_EQ(t[7].rot(), two_z);
  EXPECT_EQ(t[7].m[0][3], 6);
  EXPECT_EQ(t[7].m[1][3], 18);
  EXPECT_EQ(t[7].m[2][3], -12);
  kp::matmult(t, 6, t, 7, t, 8);
  EXPECT_EQ(t[8].m, kp::seitz::identity().m);
}

TEST(KarepOps, ClosureListsCosetsInSeriesOrder) {
  kp::op_table g{};
  g[48] = op(two_z, {0, 0, 0});
  g[47] = op(inversion, {0, 0, 0});
  kp::series_list series{};
  int order = 0;
  kp::symgen(series, 2, order, g);
  ASSERT_EQ(order, 4);
  EXPECT_EQ(g[1].rot(), identity);
  EXPECT_EQ(g[2].rot(), two_z);
  EXPECT_EQ(g[3].rot(), inversion);
  EXPECT_EQ(g[4].rot(), mirror_z);
  EXPECT_EQ(series[1], 2);
  EXPECT_EQ(series[2], 3);

  // A generator already in the group adds nothing: its series entry equals
  // the next one.
  kp::op_table h{};
  h[48] = op(two_z, {0, 0, 0});
  h[47] = op(two_z, {0, 0, 24});
  h[46] = op(inversion, {0, 0, 0});
  kp::symgen(series, 3, order, h);
  EXPECT_EQ(order, 4);
  EXPECT_EQ(series[2], 3);
  EXPECT_EQ(series[3], 3);
}

TEST(KarepOps, PhaseExponentFoldedIntoOneTurn) {
  struct row {
    kp::rvec3 k;
    std::array<int, 3> ta, tb;
    float expected;
  };
  const row rows[] = {
      {{0.5f, 0, 0}, {24, 0, 0}, {0, 0, 0}, 12.0f},
      {{0.5f, 0, 0}, {0, 0, 0}, {6, 0, 0}, 21.0f},  // -3 folded
      {{0.25f, 0.5f, 0}, {12, 24, 0}, {0, 0, 0}, 15.0f},
      {{1.f / 3, 0, 0}, {72, 0, 0}, {0, 0, 0}, 0.0f},
      {{0.0416665f, 0, 0}, {575, 0, 0}, {0, 0, 0}, 23.958f},
      {{0.99999875f, 0, 0}, {24, 0, 0}, {0, 0, 0}, 0.0f},  // 23.99997: counts as a whole turn
  };
  for (const auto& r : rows) {
    kp::op_table a{}, b{};
    a[1] = op(identity, r.ta);
    b[1] = op(identity, r.tb);
    EXPECT_NEAR(kp::expon(r.k, a, 1, b, 1), r.expected, 1e-3);
  }
}

TEST(KarepOps, StoredFormOfComplexNumbers) {
  struct row {
    float re, im, modulus, phase;
  };
  const row rows[] = {
      {0, 0, 0, 0},       {1, 0, 1, 0},         {-1, 0, 1, 12},    {0, 1, 1, 6},
      {0, -1, 1, 18},     {0.6f, -0.8f, 1, 20.458f},
      // Small numbers keep the sign of their imaginary part.
      {0.05f, -0.05f, 0.0707107f, 21}, {-0.1f, -0.0001f, 0.1f, 12.0038f},
      {0.0f, -0.001f, 0.001f, 18},
  };
  for (const auto& r : rows) {
    float m = -1, p = -1;
    kp::decmpl({r.re, r.im}, m, p);
    EXPECT_NEAR(m, r.modulus, 1e-5) << r.re << " " << r.im;
    EXPECT_NEAR(p, r.phase, 1e-3) << r.re << " " << r.im;
    EXPECT_GE(p, 0.0f);
    EXPECT_LT(p, 24.0f);
  }
}

TEST(KarepOps, NullSpaceOfARankDeficientSystem) {
  // Rows of rank 3 in 4 unknowns: the null space is (1, -i, i, 1) times a
  // number; the result is normalised on its first d = 2 components.
  kp::system_matrix m;
  const kp::cplx i(0, 1);
  const std::array<kp::cplx, 4> v = {1.0f, -i, i, 1.0f};
  const std::array<std::array<kp::cplx, 4>, 3> rows = {{{i, 1.0f, 0.0f, 0.0f},
                                                        {0.0f, 0.0f, 1.0f, -i},
                                                        {2.0f, 0.0f, 2.0f * i, 0.0f}}};
  for (int r = 0; r < 3; ++r) {
    kp::cplx s = 0;
    for (int c = 0; c < 4; ++c) {
      m.a[r][c] = rows[r][c];
      s += rows[r][c] * v[c];
    }
    ASSERT_LT(std::abs(s), 1e-6);  // v solves the system
  }
  int rank = 0;
  std::array<int, 9> pivots{};
  kp::gausz(m, 3, 4, rank, pivots);
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(kp::getout(m, 4, rank, pivots, 2), 1);
  // U = v / |(v1, v2)| up to a common factor of modulus 1.
  const kp::cplx f = m.a[0][0] / v[0] * std::sqrt(2.0f);
  EXPECT_NEAR(std::abs(f), 1.0f, 1e-5);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_LT(std::abs(m.a[r][c] - f * v[r * 2 + c] / std::sqrt(2.0f)), 1e-5);
}

}  // namespace

namespace {

// A series whose steps are not of index 2 or 3, or whose generator moves an
// element out of the subgroup before it, stops the run with a message
// instead of listing representations of something that is not a group.
TEST(KarepOps, ZakRefusesWhatIsNoCompositionSeries) {
  const kp::imat3 three = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};  // z,x,y
  struct row {
    std::vector<kp::seitz> table;  // slots 1..
    std::vector<int> series;       // entries 1..n_gen
    int order;
    const char* message;
  };
  const row rows[] = {
      {{op(identity, {0, 0, 0}), op(two_z, {0, 0, 0}), op(two_x, {0, 0, 0}), op(mirror_z, {0, 0, 0})},
       {2},
       4,
       " => A step of the composition series of G_k does not have index 2 or 3"},
      // H = {E, 2z} and g the three-fold rotation along [111]: g^-1 2z g is 2y.
      {{op(identity, {0, 0, 0}), op(two_z, {0, 0, 0}), op(three, {0, 0, 0})},
       {2, 3},
       6,
       " => A conjugate of an element of a subgroup of G_k is not in it"},
  };
  for (const auto& r : rows) {
    kp::op_table gk{};
    for (std::size_t i = 0; i < r.table.size(); ++i) gk[i + 1] = r.table[i];
    kp::series_list series{};
    series[0] = 1;
    for (std::size_t i = 0; i < r.series.size(); ++i) series[i + 1] = r.series[i];
    const int n_gen = static_cast<int>(r.series.size());
    auto w = std::make_unique<kp::zak_buffers>();
    int order = 0, current = 0;
    fortio::capture_output out;
    EXPECT_THROW(kp::zak({0, 0, 0}, series, n_gen, r.order, n_gen, gk, *w, order, current),
                 kovrep::program_stop);
    EXPECT_EQ(out.lines().at(0), r.message);
  }
}

}  // namespace
