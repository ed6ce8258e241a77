// Three-dimensional geometry: products, inverses, rotations, coordinates,
// the Jacobi eigen-decomposition.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <random>

#include "TSLB_math_3D.h"

using namespace math_3d;

namespace {

// The accumulator starts from c{}, all zeros, because the innermost loop only adds to it. Elements
// are addressed as [row][column], so product(a, b) and product(b, a) test a right and a left
// inverse respectively.
rmat3 product(const rmat3& a, const rmat3& b) {
  rmat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// A tolerance of 0 demands an exact identity, which the diagonal eigenvector case below relies on.
// On failure the two indices are printed side by side, so 12 means row 1, column 2.
void expect_identity(const rmat3& m, float tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0f : 0.0f, tol) << i << j;
}

}  // namespace

TEST(Math3d, ProductsAndDeterminants) {
  EXPECT_EQ(cross_product(rvec3{1, 0, 0}, rvec3{0, 1, 0}), (rvec3{0, 0, 1}));
  // By components: 2*4 - 3*0.5 = 6.5, 3*(-2) - 1*4 = -10 and 1*0.5 - 2*(-2) = 4.5. These values
  // are exact in binary, so equality can be asked for.
  EXPECT_EQ(cross_product_dp({1, 2, 3}, {-2, 0.5, 4}), (dvec3{6.5, -10, 4.5}));
  const imat3 a = {{{2, -1, 0}, {1, 3, 2}, {0, 1, 4}}};
  EXPECT_EQ(determ_a_i(a), 2 * (12 - 2) + 1 * (4 - 0));
  EXPECT_EQ(determ_v_i(a[0], a[1], a[2]), determ_a_i(a));
  const rmat3 r = {{{0.5f, 1.5f, -2}, {3, 0.25f, 1}, {-1, 2, 0.75f}}};
  // The expansion along the first row is done in double and gives -0.90625 - 4.875 - 12.5 =
  // -18.28125, the reference for both single-precision forms.
  const double exact = 0.5 * (0.25 * 0.75 - 2) - 1.5 * (3 * 0.75 + 1) - 2 * (6 + 0.25);
  EXPECT_NEAR(determ_a_r(r), exact, 1e-5);
  EXPECT_NEAR(determ_v_r(r[0], r[1], r[2]), exact, 1e-5);
  // 32-bit wrap instead of undefined overflow
  const imat3 big = {{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 3}}};
  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, and the factor 3 leaves it at 0.
  EXPECT_EQ(determ_a_i(big), 0);
}

TEST(Math3d, InversesAndTheirSingularityBounds) {
  const rmat3 a = {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}};
  expect_identity(product(a, invert_sp(a)), 1e-6f);
  const dmat3 ad = {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}};
  const dmat3 inv = invert(ad);
  // The determinant is 2*11 - 1*4 = 18. The cofactors 11 and -4 divided by it give the first two
  // elements of the inverse.
  EXPECT_NEAR(inv[0][0], 11.0 / 18.0, 1e-15);
  EXPECT_NEAR(inv[0][1], -4.0 / 18.0, 1e-15);

  const rmat3 tiny = {{{1e-13f, 0, 0}, {0, 1e-13f, 0}, {0, 0, 1e-13f}}};  // det 1e-39
  // The function form has no error argument, so a determinant this small is answered with the zero
  // matrix, which a caller has to recognise.
  EXPECT_EQ(invert_sp(tiny), rmat3{});
  EXPECT_EQ(invert_dp(dmat3{}), dmat3{});

  rmat3 b;
  // The start value is neither 0 nor 1, so the first check also proves that the call writes the
  // flag.
  int32_t ifail = -1;
  const rmat3 sing = {{{1e-7f, 0, 0}, {0, 1e-7f, 0}, {0, 0, 1e-7f}}};  // det 1e-21
  matrix_inverse(sing, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(err_math3d);
  // The message is a fixed field of 150 characters, so the text is compared as a prefix and the
  // length separately.
  EXPECT_EQ(err_math3d_mess.substr(0, 37), "Singular Matrix: inversion impossible");
  EXPECT_EQ(err_math3d_mess.size(), 150u);
  // Although the inversion fails, b is still written: its first element is the cofactor 1e-7 *
  // 1e-7 = 1e-14, without division by the determinant.
  EXPECT_FLOAT_EQ(b[0][0], 1e-14f);  // the unscaled adjugate
  const rmat3 ok = {{{1e-7f, 0, 0}, {0, 1e-7f, 0}, {0, 0, 1e-5f}}};  // det 1e-19
  matrix_inverse(ok, b, ifail);
  // The accepted determinant 1e-19 and the refused 1e-21 bracket the singularity bound. Success
  // must also clear the flag and blank the message left by the failed call above.
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(err_math3d_mess, std::string(150, ' '));
  EXPECT_NEAR(b[2][2], 1e5f, 1.0f);
  matrix_inverse(a, b, ifail);
  expect_identity(product(b, a), 1e-6f);
  // A matrix with a NaN element has no inverse.
  rmat3 nan_m = a;
  // Ordered comparisons with NaN are false, so a plain "determinant too small" test would let this
  // matrix through.
  nan_m[1][2] = std::nanf("");
  matrix_inverse(nan_m, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(err_math3d);
}

TEST(Math3d, RotationsAndLengths) {
  // The three quarter turns are cyclic, x to y, y to z and z to x, which fixes the right-handed
  // sense of positive angles about each axis.
  const auto z = rotate_oz({1, 0, 0}, 90.0f), x = rotate_ox({0, 1, 0}, 90.0f), y = rotate_oy({0, 0, 1}, 90.0f);
  for (const auto& [got, want] : {std::pair{z, rvec3{0, 1, 0}}, std::pair{x, rvec3{0, 0, 1}}, std::pair{y, rvec3{1, 0, 0}}})
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-7f);
  const auto r = rotate_oz({1, 2, 3}, 30.0f);
  // This is x cos 30 - y sin 30 = 0.8660 - 1 = -0.1340; the opposite sense of rotation would give
  // 1.8660.
  EXPECT_NEAR(r[0], std::cos(M_PI / 6) - 2 * std::sin(M_PI / 6), 1e-6);
  EXPECT_FLOAT_EQ(r[2], 3.0f);
  const rmat3 m = {{{2, 0, 0}, {0, 3, 0}, {1, 0, 1}}};
  // The matrix acts on a column vector: (2, 3, 2) has length sqrt(17). Using the transpose would
  // give (3, 3, 1) and sqrt(19).
  EXPECT_FLOAT_EQ(veclength(m, {1, 1, 1}), std::sqrt(4.0f + 9.0f + 4.0f));
}

TEST(Math3d, CylindricalCoordinates) {
  float rho, phi, zeta;
  get_cylindr_coord_sp({1e-6f, -1e-6f, 3}, rho, phi, zeta);
  // Both x and y are within the tolerance of 1e-5, so the azimuth is set to 0 instead of -45
  // degrees, while rho keeps its true small value.
  EXPECT_EQ(phi, 0.0f);
  EXPECT_NEAR(rho, 1.414e-6f, 1e-9f);
  EXPECT_EQ(zeta, 3.0f);
  get_cylindr_coord(rvec3{-1, 1, 2}, rho, phi, zeta, "Degrees");
  EXPECT_FLOAT_EQ(phi, 135.0f);
  double r, p, zz;
  get_cylindr_coord(dvec3{0, -2, 1}, r, p, zz, "rad");
  // Azimuths are signed: the negative y axis is at -90 degrees, not 270.
  EXPECT_DOUBLE_EQ(p, -M_PI / 2);
  dvec3 xo;
  get_cart_from_cylin(2.0, 60.0, 5.0, xo, "d");
  EXPECT_NEAR(xo[0], 1.0, 1e-15);
  EXPECT_NEAR(xo[1], std::sqrt(3.0), 1e-15);
  EXPECT_EQ(xo[2], 5.0);
  rvec3 xs;
  get_cart_from_cylin(2.0f, static_cast<float>(M_PI / 2), 1.0f, xs);
  EXPECT_NEAR(xs[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xs[1], 2.0f, 1e-6f);
}

TEST(Math3d, SphericalCoordinates) {
  float r, t, p;
  // At the origin neither angle is defined; all three results must be plain zeros and not the NaN
  // of a 0/0.
  get_spheric_coord_sp({0, 0, 0}, r, t, p);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(p, 0.0f);
  get_spheric_coord_sp({0, 0, -2}, r, t, p, "D");
  EXPECT_EQ(r, 2.0f);
  // The polar angle is measured from +z, so the negative z axis is at 180 degrees.
  EXPECT_FLOAT_EQ(t, 180.0f);
  EXPECT_EQ(p, 0.0f);
  get_spheric_coord({1.0f, 1.0f, 0.0f}, r, t, p, "d");
  EXPECT_FLOAT_EQ(t, 90.0f);
  EXPECT_FLOAT_EQ(p, 45.0f);
  get_spheric_coord({1.0f, 1.0f, 0.0f}, r, t, p, "radians");
  EXPECT_FLOAT_EQ(t, static_cast<float>(M_PI / 2));
  // near a pole the azimuth is 0
  get_spheric_coord({1e-7f, 1e-7f, 1.0f}, r, t, p);
  EXPECT_EQ(p, 0.0f);
  // round trip in double
  double rd, td, pd;
  // The point has x < 0 and y > 0, an azimuth of about 116.6 degrees, so a lost quadrant would
  // show in the way back. Neither call names a unit, so both must share the same default.
  get_spheric_coord(dvec3{-1.0, 2.0, 0.5}, rd, td, pd);
  dvec3 back;
  get_cart_from_spher(rd, td, pd, back);
  EXPECT_NEAR(back[0], -1.0, 1e-14);
  EXPECT_NEAR(back[1], 2.0, 1e-14);
  EXPECT_NEAR(back[2], 0.5, 1e-14);
  rvec3 xs;
  get_cart_from_spher(2.0f, 90.0f, 90.0f, xs, "D");
  EXPECT_NEAR(xs[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xs[1], 2.0f, 1e-6f);
  EXPECT_NEAR(xs[2], 0.0f, 1e-6f);
}

TEST(Math3d, PlaneThroughThreePoints) {
  float a, b, c, d;
  get_plane_from_points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  // The order of the points sets the sign of the normal: (p2 - p1) x (p3 - p1) is x cross y, that
  // is +z.
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(d, 0.0f);
  get_plane_from_points({1, 0, 0}, {0, 2, 0}, {0, 0, 3}, a, b, c, d);
  // The plane is x + y/2 + z/3 = 1; only the residual at the three points is checked, since the
  // coefficients may carry any common factor.
  for (const rvec3 q : {rvec3{1, 0, 0}, rvec3{0, 2, 0}, rvec3{0, 0, 3}}) EXPECT_NEAR(a * q[0] + b * q[1] + c * q[2] + d, 0.0f, 1e-6f);
}

TEST(Math3d, JacobiEigenDecomposition) {
  rvec3 ev;
  rmat3 v;
  // distinct diagonal: itself and the identity after one sweep
  matrix_diageigen({{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, ev, v);
  EXPECT_FALSE(err_math3d);
  // The eigenvalues stay in diagonal order and are not sorted.
  EXPECT_EQ(ev, (rvec3{3, 1, 2}));
  expect_identity(v, 0.0f);
  // identity: 45-degree transforms applied, eigenvalues 1
  matrix_diageigen({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, ev, v);
  EXPECT_FALSE(err_math3d);
  for (float e : ev) EXPECT_NEAR(e, 1.0f, 1e-6f);
  // With three equal eigenvalues any orthonormal basis is valid, so callers cannot expect unit
  // vectors back even for an identity input.
  EXPECT_GT(std::fabs(v[0][1]), 0.1f);
  // zero matrix: no convergence
  matrix_diageigen(rmat3{}, ev, v);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(err_math3d_mess.substr(0, 43), " Convergence not reached in diagonalization");
  // symmetric matrices: A v_k = e_k v_k, orthonormal columns; the lower
  // triangle is never read
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  for (int rep = 0; rep < 20; ++rep) {
    rmat3 a{};
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) a[i][j] = a[j][i] = u(gen);
    rmat3 upper = a;
    // The wrong values go into the copy only. The residuals below use the symmetric a, so a solver
    // that read the lower triangle would fail them.
    upper[1][0] = 99.0f;
    upper[2][0] = -7.0f;
    upper[2][1] = 5.0f;
    matrix_diageigen(upper, ev, v);
    EXPECT_FALSE(err_math3d) << rep;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) {
        // Eigenvectors are the columns of v: this is row i of A times column k.
        const float av = a[i][0] * v[0][k] + a[i][1] * v[1][k] + a[i][2] * v[2][k];
        EXPECT_NEAR(av, ev[k] * v[i][k], 2e-5f) << rep;
      }
    rmat3 vt{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) vt[i][j] = v[j][i];
    expect_identity(product(vt, v), 2e-6f);
  }
}

TEST(Math3d, DiagEigenAtAnyScale) {
  rvec3 ev;
  rmat3 v;
  // eigenvalues 0.990e-8, 2.010e-8 and 3e-8: the thresholds follow the scale
  matrix_diageigen({{{1e-8f, 1e-9f, 0}, {1e-9f, 2e-8f, 0}, {0, 0, 3e-8f}}}, ev, v);
  EXPECT_FALSE(err_math3d);
  rvec3 sorted = ev;
  std::sort(sorted.begin(), sorted.end());
  // The upper 2 x 2 block has mean 1.5e-8, half difference 0.5e-8 and coupling 1e-9, so its
  // eigenvalues lie at the mean plus or minus r = 5.099e-9.
  const double r = std::sqrt(0.25e-16 + 1e-18);
  EXPECT_NEAR(sorted[0], 1.5e-8 - r, 1e-14);
  EXPECT_NEAR(sorted[1], 1.5e-8 + r, 1e-14);
  EXPECT_NEAR(sorted[2], 3e-8, 1e-14);
  // one matrix in several units: the same eigenvalues, scaled
  const rmat3 a{{{2.0f, -0.7f, 0.3f}, {-0.7f, 1.1f, 0.25f}, {0.3f, 0.25f, 0.6f}}};
  rvec3 ev1;
  rmat3 v1;
  matrix_diageigen(a, ev1, v1);
  for (float scale : {1e-12f, 1e-6f, 1e6f, 1e12f}) {
    rmat3 as{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) as[i][j] = a[i][j] * scale;
    matrix_diageigen(as, ev, v);
    EXPECT_FALSE(err_math3d) << scale;
    // The comparison goes index by index without sorting, so the scale must not alter the order of
    // the eigenvalues either.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ev[k] / scale, ev1[k], 2e-6f) << scale;
  }
}

TEST(Math3d, Tolerance) {
  EXPECT_FLOAT_EQ(math_3d_tolerance, 1e-5f);
  // The tolerance is shared by the whole module and this test has no fixture to restore it, so
  // set_eps_default must run before the end. With 1e-3, the components 5e-4 count as zero; at the
  // default they give a real azimuth again.
  set_eps(1e-3f);
  float rho, phi, zeta;
  get_cylindr_coord_sp({5e-4f, 5e-4f, 0}, rho, phi, zeta);
  EXPECT_EQ(phi, 0.0f);
  set_eps_default();
  EXPECT_FLOAT_EQ(math_3d_tolerance, 1e-5f);
  get_cylindr_coord_sp({5e-4f, 5e-4f, 0}, rho, phi, zeta);
  EXPECT_NE(phi, 0.0f);
}
