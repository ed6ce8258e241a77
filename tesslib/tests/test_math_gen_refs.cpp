// math_gen against independent references: scipy.special (J0, J1),
// numpy.linalg (det, inv, svd, matrix_rank, eigh) and
// scipy.interpolate.CubicSpline.  The fixtures under tests/data/math_gen are
// written by tools/make_math_gen_{special,linalg,spline}.py; tolerances are
// those of 32-bit arithmetic on well-conditioned problems.
#include "TSLB_math_gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace math_gen;

namespace {

// Whitespace-separated tokens of a fixture, comment lines skipped.
class Tokens {
 public:
  // Reads the whole fixture at once. A missing file does not throw but leaves ok() false with no
  // tokens, so a test must check ok() before its loop. Only a # in the first column marks a
  // comment line.
  explicit Tokens(const std::string& name) {
    std::ifstream in(std::string(TESS_DATA_DIR) + "/math_gen/" + name);
    // The state is saved here because the read loop ends by putting the stream into a failed
    // state, even for a good file.
    ok_ = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string t;
      while (ls >> t) toks_.push_back(t);
    }
  }
  bool ok() const { return ok_; }
  bool done() const { return pos_ >= toks_.size(); }
  // Each read moves the common position on by one token. at() throws if a record is cut short, so
  // the test fails instead of reading past the end.
  std::string word() { return toks_.at(pos_++); }
  // The conversions throw on a token that does not start with a number, which exposes a reader
  // that has lost its place in the record.
  int integer() { return std::stoi(word()); }
  double real() { return std::stod(word()); }
  // 32-bit input values are printed with 9 significant digits: exact.
  float real32() { return std::stof(word()); }

 private:
  bool ok_ = false;
  std::vector<std::string> toks_;
  std::size_t pos_ = 0;
};

// The tokens are stored row by row, so the row index must be the outer loop.
matrix<float> read_matrix(Tokens& t, int m, int n) {
  matrix<float> a(m, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) a(i, j) = t.real32();
  return a;
}

matrix<complex_sp> read_cmatrix(Tokens& t, int n) {
  matrix<complex_sp> a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The real part is read in its own statement because C++ does not fix the order in which
      // function arguments are evaluated. With both reads inside complex_sp(...) the two parts
      // could be swapped.
      const float re = t.real32();
      a(i, j) = complex_sp(re, t.real32());
    }
  return a;
}

// Gives the largest magnitude, used to scale a tolerance; an empty list gives 0.
double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

TEST(MathGenRefs, BesselAgainstScipy) {
  Tokens t("bessel.txt");
  ASSERT_TRUE(t.ok());
  int count = 0;
  while (!t.done()) {
    const float x = t.real32();
    // Declarators separated by commas are initialised from left to right, so j0 takes the first
    // token and j1 the second.
    const double j0 = t.real(), j1 = t.real();
    // For small x, J1(x) is about x/2, here up to 5e-6. That is ten times the tolerance used
    // below, so the values that are set to 0 need a branch of their own.
    if (std::fabs(x) < 1.0E-5f) {
      // Below the threshold the values are exactly 1 and 0 by construction.
      EXPECT_EQ(bessj0(x), 1.0f);
      EXPECT_EQ(bessj1(x), 0.0f);
    } else {
      EXPECT_NEAR(bessj0(x), j0, 5e-7) << x;
      EXPECT_NEAR(bessj1(x), j1, 5e-7) << x;
    }
    ++count;
  }
  // Guards against a fixture that opens but holds few or no records, for which the loop would pass
  // without comparing much.
  EXPECT_GT(count, 50);
}

TEST(MathGenRefs, LinearAlgebraAgainstNumpy) {
  Tokens t("linalg.txt");
  ASSERT_TRUE(t.ok());
  int records = 0;
  while (!t.done()) {
    // Each record starts with its kind, and the branch must consume exactly the tokens that belong
    // to it. One token too few or too many and the next kind is read from the middle of the data.
    const std::string kind = t.word();
    ++records;
    if (kind == "det") {
      const int n = t.integer();
      const matrix<float> a = read_matrix(t, n, n);
      const double ref = t.real();
      float det = 0;
      determinant_r(a, n, det);
      // The tolerance grows with the order and with the reference, but does not shrink below
      // magnitude 1: n = 4 and ref = 10 give 2e-6 * 4 * 10 = 8e-5.
      EXPECT_NEAR(det, ref, 2e-6 * n * std::max(1.0, std::fabs(ref))) << "det " << n;
    } else if (kind == "inv") {
      const int n = t.integer();
      const matrix<float> a = read_matrix(t, n, n);
      std::vector<double> ref(static_cast<std::size_t>(n * n));
      for (double& x : ref) x = t.real();
      const double scale = max_abs(ref);
      matrix<float> b(n, n);
      bool singular = true;
      invert_matrix(a, b, singular);
      ASSERT_FALSE(singular) << "inv " << n;
      // matinv works in place, so it gets a copy and both inversion routines start from the same
      // matrix.
      matrix<float> g = a;
      matinv(g, n);
      ASSERT_FALSE(err_mathgen);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          // The reference is a flat list by rows: for n = 3, element (1, 2) is at 1*3 + 2 = 5.
          // Errors are measured against the largest entry of the inverse, because small entries
          // carry the rounding of the large ones.
          const double r = ref[static_cast<std::size_t>(i * n + j)];
          EXPECT_NEAR(b(i, j), r, 2e-5 * scale) << "invert_matrix " << n << " " << i << "," << j;
          EXPECT_NEAR(g(i, j), r, 2e-5 * scale) << "matinv " << n << " " << i << "," << j;
        }
    } else if (kind == "detc") {
      const int n = t.integer();
      const matrix<complex_sp> a = read_cmatrix(t, n);
      const double ref = t.real();
      float det = 0;
      determinant_c(a, n, det);
      // The reference is a squared modulus and cannot be negative, so no absolute value is taken
      // here.
      EXPECT_NEAR(det, ref, 4e-6 * n * std::max(1.0, ref)) << "detc " << n;
    } else if (kind == "svd") {
      const int m = t.integer(), n = t.integer();
      const matrix<float> a = read_matrix(t, m, n);
      std::vector<double> ref(static_cast<std::size_t>(n));
      for (double& x : ref) x = t.real();
      matrix<float> u = a;
      std::vector<float> w(static_cast<std::size_t>(n));
      matrix<float> v(n, n);
      svdcmp_sp(u, w, v);
      ASSERT_FALSE(err_mathgen);
      matrix<double> ud(m, n);
      // Converting float to double is exact, so both precisions decompose the same matrix and the
      // double result can be held to a tolerance near 1e-12.
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) ud(i, j) = a(i, j);
      std::vector<double> wd(static_cast<std::size_t>(n));
      matrix<double> vd(n, n);
      svdcmp_dp(ud, wd, vd);
      ASSERT_FALSE(err_mathgen);
      // The references run from largest to smallest, and ref[0] serves as the scale below. Sorting
      // w alone breaks its link to the columns of u and v, which are not used after this point.
      std::sort(w.begin(), w.end(), std::greater<>());
      std::sort(wd.begin(), wd.end(), std::greater<>());
      for (int k = 0; k < n; ++k) {
        // The small constant term keeps the tolerance above zero when the largest singular value
        // is itself tiny.
        EXPECT_NEAR(w[static_cast<std::size_t>(k)], ref[static_cast<std::size_t>(k)], 2e-6 * ref[0] + 1e-6)
            << "svd_sp " << m << "x" << n;
        EXPECT_NEAR(wd[static_cast<std::size_t>(k)], ref[static_cast<std::size_t>(k)], 1e-12 * ref[0] + 1e-13)
            << "svd_dp " << m << "x" << n;
      }
    } else if (kind == "rank") {
      const int m = t.integer(), n = t.integer();
      const matrix<float> a = read_matrix(t, m, n);
      const int ref = t.integer();
      int r = -1;
      // The tolerance is absolute and must separate true singular values from rounding residue.
      // The residue is far smaller in double, hence 1e-9 there against 1e-3 here.
      rank_sp(a, 1e-3f, r);
      EXPECT_EQ(r, ref) << "rank_sp " << m << "x" << n;
      matrix<double> ad(m, n);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) ad(i, j) = a(i, j);
      rank_dp(ad, 1e-9, r);
      EXPECT_EQ(r, ref) << "rank_dp " << m << "x" << n;
    } else if (kind == "eigh") {
      const int n = t.integer();
      const matrix<float> a = read_matrix(t, n, n);
      std::vector<double> ev(static_cast<std::size_t>(n));
      for (double& x : ev) x = t.real();
      matrix<double> vref(n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) vref(i, j) = t.real();
      std::vector<float> w(static_cast<std::size_t>(n));
      matrix<float> z(n, n);
      diagonalize_symm(a, n, w, z.view());
      ASSERT_FALSE(err_mathgen);
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(w[static_cast<std::size_t>(j)], ev[static_cast<std::size_t>(j)], 3e-6 * n) << "eigh " << n;
        // The sign of an eigenvector is free, so |dot| = 1 is tested. This needs well separated
        // eigenvalues: within a repeated one any rotated pair of vectors would be equally right,
        // and the product could be anything from 0 to 1.
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += z(i, j) * vref(i, j);
        EXPECT_NEAR(std::fabs(dot), 1.0, 2e-5 * n) << "eigh vector " << n << " " << j;
      }
    } else if (kind == "eighc") {
      const int n = t.integer();
      const matrix<complex_sp> a = read_cmatrix(t, n);
      std::vector<double> ev(static_cast<std::size_t>(n));
      for (double& x : ev) x = t.real();
      std::vector<std::complex<double>> vref(static_cast<std::size_t>(n * n));
      for (auto& x : vref) {
        const double re = t.real();
        x = std::complex<double>(re, t.real());
      }
      std::vector<float> w(static_cast<std::size_t>(n));
      matrix<complex_sp> z(n, n);
      diagonalize_herm(a, n, w, z.view());
      ASSERT_FALSE(err_mathgen);
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(w[static_cast<std::size_t>(j)], ev[static_cast<std::size_t>(j)], 3e-6 * n) << "eighc " << n;
        // Unit vector, equal to the reference up to a phase.
        std::complex<double> dot = 0;
        // The norm is tested as well, because |dot| = 1 alone would also hold for a longer vector
        // pointing in a slightly different direction.
        double norm = 0;
        for (int i = 0; i < n; ++i) {
          const std::complex<double> zi(z(i, j).real(), z(i, j).imag());
          dot += std::conj(zi) * vref[static_cast<std::size_t>(i * n + j)];
          norm += std::norm(zi);
        }
        EXPECT_NEAR(norm, 1.0, 2e-5 * n) << "eighc norm " << n << " " << j;
        EXPECT_NEAR(std::abs(dot), 1.0, 2e-5 * n) << "eighc vector " << n << " " << j;
      }
    } else {
      // The length of an unknown record is not known, so the tokens after it cannot be
      // interpreted. FAIL ends the test here.
      FAIL() << "unknown record " << kind;
    }
  }
  EXPECT_GT(records, 40);
}

TEST(MathGenRefs, SplineAgainstCubicSpline) {
  Tokens t("spline.txt");
  ASSERT_TRUE(t.ok());
  int records = 0;
  while (!t.done()) {
    ASSERT_EQ(t.word(), "spline");
    ++records;
    // The order of the reads is the record layout: n, the two end slopes, n knots, n values, n
    // second derivatives, then k, k points and k reference values.
    const int n = t.integer();
    const float yp1 = t.real32(), ypn = t.real32();
    std::vector<float> x(static_cast<std::size_t>(n)), y(x.size());
    for (float& v : x) v = t.real32();
    for (float& v : y) v = t.real32();
    std::vector<double> d2(x.size());
    for (double& v : d2) v = t.real();
    const int k = t.integer();
    std::vector<float> pts(static_cast<std::size_t>(k));
    for (float& v : pts) v = t.real32();
    std::vector<double> ref(pts.size());
    for (double& v : ref) v = t.real();

    std::vector<float> y2(x.size());
    // Clears the flag before every record, so the checks after spline and after the splint calls
    // speak for this record alone.
    init_err_mathgen();
    spline(x, y, n, yp1, ypn, y2);
    ASSERT_FALSE(err_mathgen);
    double ys = 0, d2s = 0;
    // The largest magnitudes set the tolerances: errors in y2 are judged against the second
    // derivatives, errors in the interpolated values against y.
    for (float v : y) ys = std::max(ys, std::fabs(double(v)));
    for (double v : d2) d2s = std::max(d2s, std::fabs(v));
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(y2[static_cast<std::size_t>(i)], d2[static_cast<std::size_t>(i)], 2e-5 * std::max(d2s, 1.0))
          << "y2 record " << records << " knot " << i;
    for (int i = 0; i < k; ++i) {
      float v = 0;
      // splint takes the y2 computed by spline just above, not the reference d2, so this checks
      // the two routines working together.
      splint(x, y, y2, n, pts[static_cast<std::size_t>(i)], v);
      EXPECT_NEAR(v, ref[static_cast<std::size_t>(i)], 2e-6 * std::max(ys, 1.0) * 4)
          << "record " << records << " at " << pts[static_cast<std::size_t>(i)];
    }
    EXPECT_FALSE(err_mathgen);
  }
  // The exact count catches a shortened fixture; it has to be changed along with the number of
  // records in spline.txt.
  EXPECT_EQ(records, 8);
}
