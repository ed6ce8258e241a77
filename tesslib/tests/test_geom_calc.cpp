// geom_calculations: angles, principal ranges, distances, rotation matrices
// and frame angles. Rotations against scipy (tests/data/geom_calc/
// rotations_scipy.txt, tools/make_geom_calc_rotations.py); distance
// uncertainties against finite differences (sigmas_fd.txt,
// tools/make_geom_calc_sigmas.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_geom_calc.h"
#include "test_geom_calc_common.h"

namespace gc = geom_calculations;
namespace ct = crystal_types;
using gc::rmat3;
using gc::rvec3;

namespace {

// Expected values are worked out in double and narrowed to float last, so that the reference adds
// at most one rounding.
constexpr double pi = 3.14159265358979323846;

// Returns the numbers of each line whose first word equals tag; blank lines and lines with other
// tags are skipped, so one data file can hold several tables. With words given, the second word of
// a matching line goes there as text, and words[n] belongs to rows[n].
std::vector<std::vector<double>> read_rows(const std::string& file, const std::string& tag,
                                           std::vector<std::string>* words = nullptr) {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/geom_calc/" + file);
  // An ASSERT needs a function returning void, so a missing file is only recorded here. The result
  // is then empty, and the row count asserted by each caller ends the test before a row is
  // indexed.
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string t;
    if (!(w >> t) || t != tag) continue;
    // The text word has to be taken off before the numbers: reading "x" as a double would fail and
    // leave the row empty.
    if (words) {
      std::string word;
      w >> word;
      words->push_back(word);
    }
    rows.emplace_back();
    // Reading stops at the first word that is not a number, so a damaged line shows up as a short
    // row, not as an error.
    double x;
    while (w >> x) rows.back().push_back(x);
  }
  return rows;
}

// Column-vector convention: the first index of m is the row. The frame test relies on it when it
// reads the axes from the columns of a matrix.
rvec3 mat_apply(const rmat3& m, const rvec3& x) {
  rvec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return y;
}

}  // namespace

// Fixes the sign convention first on hand-made points with the central bond along z, then on a
// general triple of bond vectors. The planar trans case must come out as -180: EXPECT_NEAR does
// not wrap, so +180 would fail.
TEST(GeomAngles, DihedralSignAndDegenerateCases) {
  struct dihedral_case {
    rvec3 ti, tj, tk, tn;
    float want;
  };
  // In the first row, with u = tj - ti = (-1,0,0), v = tk - tj = (0,0,1) and w = tn - tk =
  // (0,1,0), u.(v x w) is +1 and the angle -90, which agrees with the sign rule checked below. The
  // last two rows define no plane, and 0 is expected, not NaN.
  const dihedral_case cases[] = {
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, -90.0f},
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 1}, 90.0f},
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0.0f},      // cis-planar
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, -180.0f},  // trans-planar
      {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, 0.0f},      // collinear start
      {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0f},      // coincident centre
  };
  for (const auto& c : cases)
    EXPECT_NEAR(gc::angle_dihedral_ijkn(c.ti, c.tj, c.tk, c.tn), c.want, 1.0e-4f);
  // The sign is opposite to u.(v x w), whatever the lengths of the bonds.
  const rvec3 u{0.3f, -1.2f, 0.4f}, v{1.1f, 0.2f, -0.3f}, w{0.2f, 0.9f, 1.4f};
  const rvec3 vw = {v[1] * w[2] - v[2] * w[1], v[2] * w[0] - v[0] * w[2], v[0] * w[1] - v[1] * w[0]};
  const float triple = u[0] * vw[0] + u[1] * vw[1] + u[2] * vw[2];
  const float ang = gc::angle_dihedral_uvw(u, v, w);
  // Near 0 the sign would be decided by rounding, so the angle must be clearly non-zero before its
  // sign is compared. Here v x w = (0.55, -1.60, 0.95) and the triple product is about 2.47, so
  // the angle has to be negative.
  EXPECT_GT(std::fabs(ang), 1.0f);
  EXPECT_EQ(ang < 0.0f, triple > 0.0f);
  // Tripling u triples the triple product but must leave the angle alone, which catches a length
  // that is not divided out.
  const rvec3 u3{3 * u[0], 3 * u[1], 3 * u[2]};
  EXPECT_NEAR(gc::angle_dihedral_uvw(u3, v, w), ang, 1.0e-3f);
}

// Without a metric the vectors are taken as Cartesian; with one, the scalar products and both
// lengths go through it.
TEST(GeomAngles, AngleBetweenVectorsInAMetric) {
  EXPECT_NEAR(gc::angle_uvr({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), 90.0f, 1.0e-5f);
  EXPECT_NEAR(gc::angle_uvr({1.0f, 1.0f}, {1.0f, 0.0f}), 45.0f, 1.0e-4f);
  const auto hex = geom_test::make_cell({3.0f, 3.0f, 5.0f}, {90.0f, 90.0f, 120.0f});
  // a.b = 3 * 3 * cos(120) = -4.5, and divided by the lengths 3 * 3 this gives -0.5, hence 120
  // degrees.
  EXPECT_NEAR(gc::angle_uvi({1, 0, 0}, {0, 1, 0}, hex.GD), 120.0f, 1.0e-3f);
  // a.(a + b) = 9 - 4.5 = 4.5 and |a + b| is 3 as well, so the cosine is 0.5.
  EXPECT_NEAR(gc::angle_uvi({1, 0, 0}, {1, 1, 0}, hex.GD), 60.0f, 1.0e-3f);
  // Reciprocal vectors of the hexagonal cell meet at 60 degrees.
  EXPECT_NEAR(gc::angle_uvr({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, hex.GR), 60.0f, 1.0e-3f);
  // Anti-parallel vectors reach 180 even when rounding puts the cosine below -1.
  EXPECT_FLOAT_EQ(gc::angle_uvr({0.1f, 0.7f, 0.3f}, {-0.1f, -0.7f, -0.3f}), 180.0f);
  // A vector shorter than 1e-5 gives 0.
  EXPECT_EQ(gc::angle_uvr({1.0e-6f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), 0.0f);
  // The integer form needs the same guard: a zero vector would otherwise lead to 0/0.
  EXPECT_EQ(gc::angle_uvi({0, 0, 0}, {0, 1, 0}), 0.0f);
}

// Angles are brought to about [-pi, pi) and fractional coordinates to [0, 1), but both only for
// inputs that are not too far below zero. The far negative cases record what callers get there.
TEST(GeomAngles, PrincipalRanges) {
  EXPECT_NEAR(gc::angle_modn(static_cast<float>(1.5 * pi)), static_cast<float>(-0.5 * pi), 1.0e-6f);
  EXPECT_NEAR(gc::angle_modn(-0.25f), -0.25f, 1.0e-6f);
  EXPECT_NEAR(gc::angle_modn(static_cast<float>(7.0 * pi / 2.0)), static_cast<float>(-pi / 2.0), 1.0e-5f);
  // pi in single precision lies just above pi: it comes back as about -pi.
  EXPECT_NEAR(gc::angle_modn(3.14159274f), static_cast<float>(-pi), 1.0e-6f);
  EXPECT_LT(gc::angle_modn(3.14159274f), 0.0f);
  // Below -6 pi the remainder keeps its sign.
  const float low = gc::angle_modn(static_cast<float>(-6.5 * pi));
  // Only the interval (-2 pi, 0] is required here, so a caller must not assume the principal range
  // for angles this low.
  EXPECT_LE(low, 0.0f);
  EXPECT_GT(low, static_cast<float>(-2.0 * pi));
  // These inputs are exact binary fractions, so exact equality is justified; 3.3 below is not, and
  // needs a tolerance.
  EXPECT_EQ(gc::coord_modn(-0.25f), 0.75f);
  EXPECT_EQ(gc::coord_modn(1.0f), 0.0f);
  // Far below zero the result stays negative: -12.5 gives -0.5, not 0.5. Code that uses the result
  // as a position in the cell must allow for this.
  EXPECT_EQ(gc::coord_modn(-12.5f), -0.5f);
  EXPECT_NEAR(gc::coord_modn(3.3f), 0.3f, 1.0e-6f);
  const std::vector<float> v{static_cast<float>(1.5 * pi), 0.5f};
  const auto mv = gc::angle_modv(v);
  ASSERT_EQ(mv.size(), 2u);
  EXPECT_NEAR(mv[0], static_cast<float>(-0.5 * pi), 1.0e-6f);
  EXPECT_NEAR(mv[1], 0.5f, 1.0e-7f);
  // The vector forms work element by element with the same conventions, including the negative
  // result for -12.5.
  const auto cv = gc::coord_modv(std::vector<float>{-0.25f, 2.5f, -12.5f});
  EXPECT_EQ(cv, (std::vector<float>{0.75f, 0.5f, -0.5f}));
  EXPECT_TRUE(gc::angle_modv(std::vector<float>{}).empty());
}

TEST(GeomDistances, FractionalCartesianSpherical) {
  const auto mono = geom_test::make_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f});
  // |a + c|^2 = a^2 + c^2 + 2ac cos(beta).
  const double want = std::sqrt(25.0 + 49.0 + 70.0 * std::cos(100.0 * pi / 180.0));
  // The points differ by exactly (1, 0, 1), that is by a + c. With cos(100) = -0.1736 the square
  // is 74 - 12.16 = 61.84 and the distance about 7.864.
  EXPECT_NEAR(gc::distance_fr({0.1f, 0.2f, 0.3f}, {1.1f, 0.2f, 1.3f}, mono), want, 2.0e-5);
  EXPECT_NEAR(gc::distance_sc({1.0f, 90.0f, 0.0f}, {1.0f, 90.0f, 90.0f}, "S"), std::sqrt(2.0f), 1.0e-6f);
  // The two poles of a sphere of radius 2, where the azimuth 33 must not matter. This case fixes
  // the order radius, polar angle, azimuth; with the two angles exchanged the distance would not
  // be 4.
  EXPECT_NEAR(gc::distance_sc({2.0f, 0.0f, 33.0f}, {2.0f, 180.0f, 0.0f}, "s"), 4.0f, 1.0e-5f);
  EXPECT_NEAR(gc::distance_sc({1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 3.0f}), 5.0f, 1.0e-6f);
  EXPECT_NEAR(gc::distance_sc({1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 3.0f}, "c"), 5.0f, 1.0e-6f);
  // An unknown code gives 0 without any other sign, the same value as for coincident points. Read
  // as Cartesian, these points would be 90 apart.
  EXPECT_EQ(gc::distance_sc({1.0f, 90.0f, 0.0f}, {1.0f, 90.0f, 90.0f}, "X"), 0.0f);
}

// Each row holds the cell lengths and angles, two more triples for set_crystal_cell, then position
// and uncertainty of both atoms, and in columns 24 and 25 the reference distance and its
// uncertainty.
TEST(GeomDistances, UncertaintiesAgreeWithFiniteDifferences) {
  const auto rows = read_rows("sigmas_fd.txt", "case");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 26u);
    // The same reference serves both frames, because neither a distance nor its uncertainty
    // depends on how the Cartesian axes are laid in the cell.
    for (const char* frame : {"A", "C"}) {
      ct::crystal_cell_type cell;
      ct::set_crystal_cell({float(r[0]), float(r[1]), float(r[2])}, {float(r[3]), float(r[4]), float(r[5])},
                           cell, std::string_view(frame), rvec3{float(r[6]), float(r[7]), float(r[8])},
                           rvec3{float(r[9]), float(r[10]), float(r[11])});
      ct::rmat3_deriv derm;
      // The derivatives must be built for the frame the cell was set with; otherwise they would
      // belong to another orthogonalisation matrix than the one in cell.
      ct::get_deriv_orth_cell(cell, derm, std::string_view(frame));
      const rvec3 x0{float(r[12]), float(r[13]), float(r[14])}, s0{float(r[15]), float(r[16]), float(r[17])};
      const rvec3 x1{float(r[18]), float(r[19]), float(r[20])}, s1{float(r[21]), float(r[22]), float(r[23])};
      float d = 0.0f, s = 0.0f;
      gc::distance_and_sigma(cell, derm, x0, x1, s0, s1, d, s);
      EXPECT_NEAR(d, r[24], 2.0e-6 * r[24]) << frame;
      // The looser relative tolerance leaves room for the finite differences of the reference; the
      // absolute term keeps the check usable when the expected value is close to zero.
      EXPECT_NEAR(s, r[25], 1.0e-3 * r[25] + 1.0e-8) << frame << " d=" << r[24];
      // Swapping the two points changes nothing.
      float d2 = 0.0f, s2 = 0.0f;
      // Positions and uncertainties are exchanged together, so that each uncertainty stays with
      // its own point.
      gc::distance_and_sigma(cell, derm, x1, x0, s1, s0, d2, s2);
      EXPECT_FLOAT_EQ(d2, d);
      EXPECT_NEAR(s2, s, 1.0e-6f * s + 1.0e-12f);
    }
  }
  // Coincident points: no uncertainty is defined, none is invented.
  const auto cub = geom_test::make_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  ct::rmat3_deriv derm;
  ct::get_deriv_orth_cell(cub, derm);
  // Starting from -1 shows that both outputs are really written with 0.
  float d = -1.0f, s = -1.0f;
  gc::distance_and_sigma(cub, derm, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, {0.01f, 0.01f, 0.01f},
                         {0.01f, 0.01f, 0.01f}, d, s);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(s, 0.0f);
}

// Each row is an axis letter, an angle in degrees and the nine matrix elements row by row, so
// element [1][2] is column 1 + 3 + 2 = 6.
TEST(GeomRotations, AxisRotationsAgreeWithScipy) {
  std::vector<std::string> axes;
  const auto rows = read_rows("rotations_scipy.txt", "axis", &axes);
  ASSERT_EQ(rows.size(), 21u);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const float ang = static_cast<float>(rows[n][0]);
    // The unit code is mixed on purpose between "D" and "d", so that both cases are covered.
    const rmat3 m = axes[n] == "x"   ? gc::matrix_rx(ang, "D")
                    : axes[n] == "y" ? gc::matrix_ry(ang, "d")
                                     : gc::matrix_rz(ang, "D");
    // The same rotations in radians, with the code left out or given as "R". Rounding the
    // converted angle to float adds an error, hence the wider tolerance for mr.
    const rmat3 mr = axes[n] == "x"   ? gc::matrix_rx(static_cast<float>(ang * pi / 180.0))
                     : axes[n] == "y" ? gc::matrix_ry(static_cast<float>(ang * pi / 180.0), "R")
                                      : gc::matrix_rz(static_cast<float>(ang * pi / 180.0));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(m[i][j], rows[n][1 + 3 * i + j], 2.0e-7) << axes[n] << " " << ang;
        EXPECT_NEAR(mr[i][j], rows[n][1 + 3 * i + j], 3.0e-7) << axes[n] << " " << ang;
      }
  }
  // 90 degrees about z takes x to y; without a code 90 is radians.
  const rvec3 y = mat_apply(gc::matrix_rz(90.0f, "D"), {1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(y[0], 0.0f, 1.0e-7f);
  EXPECT_NEAR(y[1], 1.0f, 1.0e-7f);
  const rvec3 r = mat_apply(gc::matrix_rz(90.0f), {1.0f, 0.0f, 0.0f});
  // 90 radians is 14 full turns and about 2.04, so the image has a negative x of about -0.448 and
  // a positive y of about 0.894, nowhere near the (0, 1) of 90 degrees.
  EXPECT_NEAR(r[0], std::cos(90.0), 1.0e-6);
  EXPECT_NEAR(r[1], std::sin(90.0), 1.0e-6);
}

// Checks both directions separately against the reference, angles to matrix and matrix to angles,
// before the round trip: an error of convention shared by both functions would cancel in the round
// trip alone.
TEST(GeomRotations, EulerMatricesAndTheirAnglesAgreeWithScipy) {
  const auto euler = read_rows("rotations_scipy.txt", "euler");
  ASSERT_EQ(euler.size(), 6u);
  for (const auto& e : euler) {
    const rmat3 m = gc::matrix_phithechi(float(e[0]), float(e[1]), float(e[2]), "D");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], e[3 + 3 * i + j], 3.0e-7);
    const rmat3 mr = gc::matrix_phithechi(float(e[0] * pi / 180), float(e[1] * pi / 180),
                                          float(e[2] * pi / 180));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(mr[i][j], e[3 + 3 * i + j], 5.0e-7);
  }
  // These rows have the opposite layout to the euler rows: nine matrix elements first, then phi,
  // theta and chi in columns 9 to 11.
  const auto angles = read_rows("rotations_scipy.txt", "angles");
  ASSERT_EQ(angles.size(), 12u);
  for (const auto& a : angles) {
    rmat3 m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(a[3 * i + j]);
    float phi = 0, theta = 0, chi = 0;
    // The error flag is shared by the whole module, so it is cleared first; a flag left by an
    // earlier call would otherwise be blamed on this matrix.
    gc::init_err_geom();
    gc::get_phithechi(m, phi, theta, chi, "D");
    ASSERT_FALSE(gc::err_geom);
    EXPECT_NEAR(phi, a[9], 2.0e-3);
    EXPECT_NEAR(theta, a[10], 2.0e-3);
    EXPECT_NEAR(chi, a[11], 2.0e-3);
    float pr = 0, tr = 0, cr = 0;
    // Without a code the angles come back in radians. The tolerance of 4e-5 is about 2.3e-3
    // degrees, close to the one used above.
    gc::get_phithechi(m, pr, tr, cr);
    EXPECT_NEAR(pr, a[9] * pi / 180.0, 4.0e-5);
    EXPECT_NEAR(tr, a[10] * pi / 180.0, 4.0e-5);
  }
  // The round trip of 30, 40, 50 degrees.
  float phi = 0, theta = 0, chi = 0;
  gc::get_phithechi(gc::matrix_phithechi(30.0f, 40.0f, 50.0f, "D"), phi, theta, chi, "d");
  EXPECT_NEAR(phi, 30.0f, 1.0e-4f);
  EXPECT_NEAR(theta, 40.0f, 1.0e-4f);
  EXPECT_NEAR(chi, 50.0f, 1.0e-4f);
}

// When theta is 0 or 180 the rotations phi and chi share one axis, so infinitely many pairs give
// the same matrix. The function then fixes phi at 0, and a matrix that is not orthogonal is
// refused through the error flag.
TEST(GeomRotations, DegenerateAndNonOrthogonalMatrices) {
  // Values other than the expected zeros, so that outputs left untouched would be noticed.
  float phi = 9, theta = 9, chi = 9;
  gc::init_err_geom();
  const rmat3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  gc::get_phithechi(id, phi, theta, chi);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_EQ(chi, 0.0f);
  // theta = 0: only phi + chi is defined, and it goes to chi.
  gc::get_phithechi(gc::matrix_phithechi(20.0f, 0.0f, 35.0f, "D"), phi, theta, chi, "D");
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_NEAR(chi, 55.0f, 1.0e-3f);
  // theta = 180: the difference goes to chi, theta is pi in single precision.
  gc::get_phithechi(gc::matrix_phithechi(70.0f, 180.0f, 20.0f, "D"), phi, theta, chi);
  // Exact equality with the float nearest to pi: the degenerate branch has to deliver this value
  // itself, not one that is merely close.
  EXPECT_EQ(theta, 3.14159274f);
  EXPECT_NEAR(chi, 50.0 * pi / 180.0, 1.0e-4);
  // A rounding step beyond 1 in the degenerate case is no NaN.
  const rmat3 near_id{{{1.000004f, 0, 0}, {0, 0.999998f, 0}, {0, 0, 1}}};
  // An arc cosine of 1.000004 would be NaN, and NaN fails the equality with 0 below. The matrix
  // also bounds the orthogonality check from one side: squared row lengths of 1.000008 and
  // 0.999996 must pass, while 1.002001 in the next case must not.
  gc::get_phithechi(near_id, phi, theta, chi);
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(chi, 0.0f);
  // Scaled by 1.001: not orthogonal; the angles are left as they were.
  rmat3 scaled = gc::matrix_phithechi(30.0f, 40.0f, 50.0f, "D");
  for (auto& row : scaled)
    for (auto& v : row) v *= 1.001f;
  // Three distinct marks, so that both overwriting and exchanging the angles on failure would
  // show.
  phi = 1.5f;
  theta = 2.5f;
  chi = 3.5f;
  gc::get_phithechi(scaled, phi, theta, chi, "D");
  EXPECT_TRUE(gc::err_geom);
  // The message is a fixed field of 150 characters padded with blanks, so it is trimmed before the
  // comparison; the leading blank belongs to the text.
  EXPECT_EQ(gc::err_geom_mess.size(), 150u);
  EXPECT_EQ(fortio::trim(gc::err_geom_mess), " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
  EXPECT_EQ(phi, 1.5f);
  EXPECT_EQ(theta, 2.5f);
  EXPECT_EQ(chi, 3.5f);
  // Resets the flag and blanks the message, which also keeps this deliberate error from reaching
  // later tests that share the state.
  gc::init_err_geom();
  EXPECT_FALSE(gc::err_geom);
  EXPECT_EQ(gc::err_geom_mess, std::string(150, ' '));
}

// The frame is checked by its geometry, not by reference numbers: its axes are the columns of e,
// compared with Cartesian vectors computed here independently.
TEST(GeomRotations, FrameOfThreePoints) {
  // With no right angle in the cell, fractional differences cannot pass for Cartesian ones, so a
  // skipped or transposed conversion shows up.
  const auto cell = geom_test::make_cell({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 110.0f});
  const rvec3 xo{0.1f, 0.2f, 0.3f}, x1{0.4f, 0.1f, 0.35f}, x2{0.2f, 0.5f, 0.1f};
  rmat3 e{};
  float phi = 0, theta = 0, chi = 0;
  gc::init_err_geom();
  // The origin xo comes third, after the point that sets z and the point that sets the plane.
  gc::get_euler_from_fract(x1, x2, xo, cell.Cr_Orth_cel, phi, theta, chi, &e, "D");
  ASSERT_FALSE(gc::err_geom);
  auto cart = [&](const rvec3& a, const rvec3& b) {
    return mat_apply(cell.Cr_Orth_cel, rvec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]});
  };
  const rvec3 z = cart(x1, xo), p2 = cart(x2, xo);
  const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i][2], z[i] / zl, 1.0e-6f);  // z towards x1
  // y is normal to the plane, x lies in it on the side of x2.
  EXPECT_NEAR(e[0][1] * p2[0] + e[1][1] * p2[1] + e[2][1] * p2[2], 0.0f, 1.0e-5f);
  // Orthogonality to y alone would also hold for an x axis turned by 180 degrees; the sign settles
  // which side it is on.
  EXPECT_GT(e[0][0] * p2[0] + e[1][0] * p2[1] + e[2][0] * p2[2], 0.0f);
  // The angles rebuild the frame.
  const rmat3 m = gc::matrix_phithechi(phi, theta, chi, "D");
  // The matrix and the three angles are two outputs of one call and must describe the same
  // rotation, with theta and phi giving the direction of z.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], e[i][j], 2.0e-6f);
  // Without the optional matrix and code: radians.
  float pr = 0, tr = 0, cr = 0;
  gc::get_euler_from_fract(x1, x2, xo, cell.Cr_Orth_cel, pr, tr, cr);
  // The angles are compared in degrees, after conversion in double, so the tolerance is the same
  // for all three.
  EXPECT_NEAR(pr * 180.0 / pi, phi, 1.0e-4);
  EXPECT_NEAR(tr * 180.0 / pi, theta, 1.0e-4);
  EXPECT_NEAR(cr * 180.0 / pi, chi, 1.0e-4);
}
