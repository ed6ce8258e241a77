// crystal_types: the cell constructor, frames, Cartesian vectors, rotations,
// the cell listing and the record's byte image.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_math_3D.h"
#include "fortio.h"
#include "test_fixture.h"

namespace ct = crystal_types;

namespace {

// A null frame leaves the argument out of the call, so the constructor's own default is exercised
// and not an explicit letter. The returned record says nothing about failure: a caller that passes
// bad parameters has to read ct::err_crys before the next cell is built, because a later good cell
// clears it.
ct::crystal_cell_type make_cell(const ct::rvec3& l, const ct::rvec3& a, const char* frame = nullptr) {
  ct::crystal_cell_type c;
  if (frame)
    ct::set_crystal_cell(l, a, c, frame);
  else
    ct::set_crystal_cell(l, a, c);
  return c;
}

// The tolerance is absolute, in the units of the matrix. The wanted values are written row by row,
// and failure messages count rows and columns from 1.
void expect_matrix(const ct::rmat3& m, const std::array<std::array<double, 3>, 3>& want, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

std::vector<std::string> golden(const std::string& name) {
  return test_fixture::lines_after_header("cryst_types/" + name);
}

// Puts four bytes together with the lowest first, so the image is checked as little-endian
// whatever the host's own byte order. The bytes 00 00 80 3F give 0x3F800000, which is 1.0f. The
// offset may be at most crystal_cell_image_size - 4.
float f32_at(const std::array<std::uint8_t, ct::crystal_cell_image_size>& img, std::size_t off) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(img[off + k]) << (8 * k);
  return std::bit_cast<float>(v);
}

}  // namespace

TEST(CrystalCell, ZeroAnglesMeanRightAngles) {
  const auto c = make_cell({5, 6, 7}, {0, 0, 0});
  EXPECT_FALSE(ct::err_crys);
  // Exact comparison: 90 itself must be stored in place of the zeros, so a later reader of the
  // record never meets the 0 that was passed in.
  for (float x : c.ang) EXPECT_EQ(x, 90.0f);
  // With right angles the volume is the plain product 5 * 6 * 7 = 210, and each reciprocal edge is
  // one over its direct edge.
  EXPECT_NEAR(c.cell_vol, 210.0f, 1e-4);
  EXPECT_NEAR(c.rcell_vol, 1.0 / 210.0, 1e-9);
  EXPECT_NEAR(c.rcell[0], 0.2, 1e-7);
  EXPECT_NEAR(c.rcell[1], 1.0 / 6.0, 1e-7);
  EXPECT_NEAR(c.rcell[2], 1.0 / 7.0, 1e-7);
  for (float x : c.rang) EXPECT_NEAR(x, 90.0f, 1e-5);
  // GD holds the dot products of the axes, here only the squared edges 25, 36 and 49; GR holds
  // their inverses.
  expect_matrix(c.GD, {{{25, 0, 0}, {0, 36, 0}, {0, 0, 49}}}, 1e-5);
  expect_matrix(c.GR, {{{0.04, 0, 0}, {0, 1.0 / 36, 0}, {0, 0, 1.0 / 49}}}, 1e-8);
  EXPECT_EQ(c.cart_type, 'C');
  for (float x : c.cell_std) EXPECT_EQ(x, 0.0f);
}

TEST(CrystalCell, OnlyAnglesBelowTheLimitAreReplaced) {
  // The two small angles sit on either side of the limit: 1e-6 becomes 90 and 1e-5 is kept. A cell
  // with an angle of 1e-5 degrees is almost flat, so only the stored angles are compared.
  const auto c = make_cell({5, 6, 7}, {1.0e-6f, 1.0e-5f, 90.0f});
  EXPECT_EQ(c.ang[0], 90.0f);
  EXPECT_EQ(c.ang[1], 1.0e-5f);
}

TEST(CrystalCell, UncertaintiesNeedBothArrays) {
  ct::crystal_cell_type c;
  ct::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, ct::rvec3{0.001f, 0.002f, 0.003f},
                       ct::rvec3{0.01f, 0.02f, 0.03f});
  EXPECT_EQ(c.cell_std, (ct::rvec3{0.001f, 0.002f, 0.003f}));
  EXPECT_EQ(c.ang_std, (ct::rvec3{0.01f, 0.02f, 0.03f}));
  // The same record is used again with the angle uncertainties left out. Both arrays must go back
  // to zero, otherwise the values of the first call would pass for uncertainties of the new cell.
  ct::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, ct::rvec3{0.001f, 0.002f, 0.003f});
  EXPECT_EQ(c.cell_std, (ct::rvec3{}));
  EXPECT_EQ(c.ang_std, (ct::rvec3{}));
  // The opposite half of the pair: angle uncertainties alone are dropped too, not stored.
  ct::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, std::nullopt, ct::rvec3{0.01f, 0.02f, 0.03f});
  EXPECT_EQ(c.ang_std, (ct::rvec3{}));
}

TEST(CrystalCell, FramesOfAHexagonalCell) {
  // Frame A: x along a. The letter counts by its first character only.
  for (const char* letter : {"A", "a", "Along a"}) {
    SCOPED_TRACE(letter);
    const auto c = make_cell({5, 6, 7}, {90, 90, 120}, letter);
    // The columns are the cell axes in Cartesian coordinates. With gamma = 120, b is (6 cos 120, 6
    // sin 120) = (-3, 5.196152).
    expect_matrix(c.Cr_Orth_cel, {{{5, -3, 0}, {0, 5.196152, 0}, {0, 0, 7}}}, 2e-6);
    // The letter is stored as it was given, without a change of case: "a" leaves 'a' in the
    // record, "Along a" leaves 'A'.
    EXPECT_EQ(c.cart_type, letter[0]);
  }
  // Frame C: the default, and any other letter.
  for (const char* letter : {static_cast<const char*>(nullptr), "C", "x"}) {
    const auto c = make_cell({5, 6, 7}, {90, 90, 120}, letter);
    // Here c lies along z and, as alpha is 90, b lies along y. The a axis takes up the angle: (5
    // sin 120, 5 cos 120) = (4.330127, -2.5).
    expect_matrix(c.Cr_Orth_cel, {{{4.330127, 0, 0}, {-2.5, 6, 0}, {0, 0, 7}}}, 2e-6);
    // An unknown letter is computed as frame C but still stored, so "x" leaves 'x' in cart_type.
    // Code that reads cart_type has to treat whatever is not 'A' or 'a' as frame C.
    EXPECT_EQ(c.cart_type, letter ? letter[0] : 'C');
  }
}

TEST(CrystalCell, InverseMatrixAndFrameSplit) {
  // A triclinic cell: Orth_Cr_cel inverts Cr_Orth_cel; get_cryst_orthog_matrix
  // gives the same matrices outside the record.
  for (const char* letter : {"A", "C"}) {
    SCOPED_TRACE(letter);
    const auto c = make_cell({5.2f, 5.9f, 6.8f}, {78.5f, 96.2f, 107.1f}, letter);
    ct::rmat3 m;
    ct::get_cryst_orthog_matrix(c.cell, c.ang, m, letter);
    // Exact equality: both routes must give the same floats, not merely close ones.
    EXPECT_EQ(m, c.Cr_Orth_cel);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        // The sum runs in double, so the tolerance covers the rounding of the two stored matrices
        // and not that of the check.
        for (int k = 0; k < 3; ++k) s += static_cast<double>(c.Cr_Orth_cel[i][k]) * c.Orth_Cr_cel[k][j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6);
      }
  }
}

TEST(CrystalCell, SingularMatrixKeepsTheOldMetrics) {
  // A good cell first, so that GD and GR hold known values that the failing call could overwrite.
  auto c = make_cell({4, 4, 4}, {90, 90, 90});
  const ct::rmat3 gd = c.GD, gr = c.GR;
  // An edge of 0 makes a column of the matrix zero, and it has no inverse. The record is then a
  // mixture: edges, frame letter and Cr_Orth_cel belong to the new cell, GD and GR to the old one.
  // A caller must test err_crys before using any of it.
  ct::set_crystal_cell({0, 5, 6}, {90, 90, 90}, c, "A");
  EXPECT_TRUE(ct::err_crys);
  // The message has a fixed length of 150 characters padded with blanks, so comparisons need the
  // padded text; when there is no error it is all blanks.
  EXPECT_EQ(ct::err_crys_mess, fortio::fixlen(" Bad cell parameters", 150));
  EXPECT_TRUE(math_3d::err_math3d);
  EXPECT_EQ(c.GD, gd);
  EXPECT_EQ(c.GR, gr);
  EXPECT_EQ(c.cell, (ct::rvec3{0, 5, 6}));
  EXPECT_EQ(c.cart_type, 'A');
  // In frame A this element is b sin(gamma) = 5 * 1, which shows that the new matrix was stored
  // before the failure.
  EXPECT_EQ(c.Cr_Orth_cel[1][1], 5.0f);
  // The next good cell clears the pair.
  ct::set_crystal_cell({4, 4, 4}, {90, 90, 90}, c);
  EXPECT_FALSE(ct::err_crys);
  EXPECT_EQ(ct::err_crys_mess, std::string(150, ' '));
}

TEST(CrystalCell, AnglesThatCloseNoCellAreBadParameters) {
  // 170 > 10 + 10: the sine of the reciprocal angle is undefined.
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    // The returned cell is dropped, since only the error pair matters. The cosine of the third
    // reciprocal angle would be (cos 10 cos 10 - cos 170) / (sin 10 sin 10), about 65, far outside
    // -1 to 1.
    make_cell({5, 6, 7}, {10, 10, 170}, frame);
    EXPECT_TRUE(ct::err_crys);
    EXPECT_EQ(ct::err_crys_mess, fortio::fixlen(" Bad cell parameters", 150));
  }
}

TEST(CrystalCell, TheFirstFaultOfSixNumbersUnderEachReadersRules) {
  using kind = ct::cell_fault_found::kind;
  const ct::cell_rules free_format{};  // small angles stand for 90, no metric check
  const ct::cell_rules strict{.small_angle_is_right = false, .metric_check = true};
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The index counts through the six numbers, 0 to 2 for edges and 3 to 5 for angles. A row with
  // -1 has no single number to blame, and its index is not compared.
  struct row {
    std::array<float, 6> cell;
    ct::cell_rules rules;
    kind what;
    int index;
  };
  // Equality counts as a fault: 60 + 60 = 120 gives a flat cell and is refused like 10 + 10 < 170.
  // Three angles of 150 pass that comparison, but their sum of 450 is beyond 360.
  const row rows[] = {
      {{5, 6, 7, 90, 100, 120}, strict, kind::none, -1},
      // The first bad number is the one named, edges before angles.
      {{5, -6, -7, 90, 90, 200}, free_format, kind::not_positive_edge, 1},
      {{5, 6, 7, nan, 90, 90}, free_format, kind::not_finite, 3},
      {{inf, 6, 7, 90, 90, 90}, strict, kind::not_finite, 0},
      {{5, 6, 7, 90, 180, 90}, free_format, kind::angle_out_of_range, 4},
      {{5, 6, 7, -1, 90, 90}, free_format, kind::angle_out_of_range, 3},
      // An angle of 0 is a right angle for the free-format readers, an error for the strict one.
      {{5, 6, 7, 0, 90, 90}, free_format, kind::none, -1},
      {{5, 6, 7, 0, 90, 90}, strict, kind::angle_out_of_range, 3},
      // Angles that close no cell, whichever rules.
      {{5, 5, 5, 150, 150, 150}, strict, kind::angles_reach_360, -1},
      {{5, 5, 5, 10, 10, 170}, free_format, kind::angle_not_below_others, 5},
      {{5, 5, 5, 60, 60, 120}, strict, kind::angle_not_below_others, 5},
      // Only the metric check refuses a cell flatter than single precision
      // describes, or one whose volume overflows.
      {{5, 5, 5, 90, 90, 179.99f}, free_format, kind::none, -1},
      {{5, 5, 5, 90, 90, 179.99f}, strict, kind::no_volume, -1},
      {{1e25f, 1e25f, 5, 90, 90, 90}, free_format, kind::none, -1},
      {{1e25f, 1e25f, 5, 90, 90, 90}, strict, kind::volume_out_of_range, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.cell) + (r.rules.metric_check ? " strict" : " free format"));
    const ct::cell_fault_found f = ct::find_cell_fault(r.cell, r.rules);
    EXPECT_EQ(f.what, r.what);
    if (r.index >= 0) {
      EXPECT_EQ(f.index, r.index);
    }
    // The result converts to true exactly when a fault was found, so callers can test it directly.
    EXPECT_EQ(static_cast<bool>(f), r.what != kind::none);
  }
  // The product 1e25 * 1e25 * 5 = 5e50 exceeds the largest float, about 3.4e38, and the volume is
  // handed back as infinity along with the fault.
  EXPECT_TRUE(std::isinf(ct::find_cell_fault(std::array<float, 6>{1e25f, 1e25f, 5, 90, 90, 90}, strict).volume));
}

TEST(CrystalCell, MetricsAndRecipStandAlone) {
  ct::rvec3 ar, angr;
  float v = 0, vr = 0;
  // Worked by hand: the volume is 4 * 4 * 9 * sin 120, about 124.7; a* is 1 / (4 sin 120), about
  // 0.2887; gamma* is 180 - 120 = 60.
  ct::recip({4, 4, 9}, {90, 90, 120}, ar, angr, v, vr);
  EXPECT_NEAR(v, 16 * 9 * std::sqrt(3.0) / 2, 2e-4);
  EXPECT_NEAR(ar[0], 2 / (4 * std::sqrt(3.0)), 1e-7);
  EXPECT_NEAR(ar[2], 1.0 / 9, 1e-7);
  EXPECT_NEAR(angr[2], 60.0, 2e-5);
  const ct::rmat3 g = ct::metrics({4, 4, 9}, {90, 90, 120});
  // The element is the dot product of a and b, 4 * 4 * cos 120 = -8. The two mirrored elements
  // must agree exactly.
  EXPECT_NEAR(g[0][1], -8.0, 2e-6);
  EXPECT_EQ(g[0][1], g[1][0]);
  EXPECT_NEAR(g[2][2], 81.0, 0);
}

TEST(CrystalCell, CartesianVectors) {
  const auto cubic = make_cell({4, 4, 4}, {90, 90, 90});
  const ct::rvec3 r = ct::cart_vector("r", {1, 0, 0}, cubic);
  EXPECT_NEAR(r[0], 0.25, 1e-7);
  EXPECT_NEAR(r[1], 0.0, 1e-7);
  EXPECT_NEAR(r[2], 0.0, 1e-7);
  const auto tric = make_cell({5.2f, 5.9f, 6.8f}, {78.5f, 96.2f, 107.1f});
  for (int k = 0; k < 3; ++k) {
    ct::rvec3 e{};
    e[k] = 1;
    // A unit vector along cell axis k picks out column k of Cr_Orth_cel, so no rounding is
    // allowed. Upper and lower case letters both work for direct and reciprocal vectors.
    const ct::rvec3 d = ct::cart_vector("D", e, tric);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i], tric.Cr_Orth_cel[i][k]);
    // A reciprocal vector h: its length is 1/d = sqrt(h GR h); a direct axis
    // is perpendicular to the reciprocal axes of the other two.
    const ct::rvec3 rk = ct::cart_vector("R", e, tric);
    EXPECT_NEAR(std::hypot(rk[0], rk[1], rk[2]), tric.rcell[k], 1e-6);
    for (int j = 0; j < 3; ++j) {
      ct::rvec3 ej{};
      ej[j] = 1;
      const ct::rvec3 dj = ct::cart_vector("d", ej, tric);
      const double dot = rk[0] * dj[0] + rk[1] * dj[1] + rk[2] * dj[2];
      EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 2e-6);
    }
  }
  const ct::rvec3 u = ct::cart_u_vector("D", {1, 1, 1}, tric);
  EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1.0, 1e-6);
  // A zero vector has no direction; it comes back as zeros, not as the NaN a division by its
  // length would give.
  EXPECT_EQ(ct::cart_u_vector("D", {0, 0, 0}, tric), (ct::rvec3{}));
}

TEST(CrystalCell, Rotations) {
  const auto apply = [](const ct::rmat3& m, const ct::rvec3& v) {
    ct::rvec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
  };
  // About z by 90 degrees: x goes to y. A zero axis means z.
  for (const ct::rvec3& axis : {ct::rvec3{0, 0, 1}, ct::rvec3{0, 0, 3}, ct::rvec3{0, 0, 0}}) {
    // The axis need not have unit length: (0,0,3) gives the same matrix as (0,0,1). The check on y
    // fixes the sense of rotation, since the opposite sign would send x to -y.
    const ct::rvec3 y = apply(ct::rot_matrix(axis, 90.0f), {1, 0, 0});
    EXPECT_NEAR(y[0], 0, 1e-7);
    EXPECT_NEAR(y[1], 1, 1e-7);
    EXPECT_NEAR(y[2], 0, 1e-7);
  }
  // A cell's c axis in frame C is z: the same rotation.
  const auto mono = make_cell({5, 6, 7}, {90, 100, 90});
  // With a cell the axis is given along the cell axes. As beta is 100, c* is tilted 10 degrees
  // from c, so taking the axis as a reciprocal one would show up here.
  const ct::rmat3 rc = ct::rot_matrix({0, 0, 1}, 90.0f, &mono);
  const ct::rmat3 rz = ct::rot_matrix({0, 0, 1}, 90.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rc[i][j], rz[i][j], 1e-7);
  // Rotations keep lengths and fix their axis; three times 120 about [111].
  const ct::rmat3 r3 = ct::rot_matrix({1, 1, 1}, 120.0f);
  const ct::rvec3 x = apply(r3, {1, 0, 0});
  EXPECT_NEAR(x[1], 1, 1e-6);
  const ct::rvec3 ax = apply(r3, {1, 1, 1});
  for (float v : ax) EXPECT_NEAR(v, 1, 1e-6);
}

TEST(CrystalCell, ListingsMatchTheGoldenFiles) {
  struct Case {
    const char* file;
    ct::rvec3 l, a;
    const char* frame;
  };
  const Case cases[] = {
      {"listing_triclinic_A.txt", {5.2f, 5.9f, 6.8f}, {78.5f, 96.2f, 107.1f}, "A"},
      {"listing_triclinic_C.txt", {4.5f, 4.6f, 5.5f}, {86.3f, 94.7f, 98.2f}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto cell = make_cell(c.l, c.a, c.frame);
    const auto want = golden(c.file);
    // A golden file of the wrong length ends the whole test here, before the listings are
    // compared.
    ASSERT_EQ(want.size(), 30u);
    {
      // The inner braces end the life of the capture before the listing is written to unit 21.
      fortio::capture_output out;
      ct::write_crystal_cell(cell);
      EXPECT_EQ(out.lines(), want);
    }
    // To a file unit.
    ASSERT_TRUE(fortio::open(21, "cell.lst", fortio::file_status::replace).ok());
    ct::write_crystal_cell(cell, 21);
    // The unit is closed before the file is read back, so that the complete listing is on disk.
    fortio::close(21);
    std::ifstream in("cell.lst");
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    EXPECT_EQ(got, want);
  }
}

TEST(CrystalCellImage, RoundTripsWithTheDocumentedOffsets) {
  ct::crystal_cell_type c;
  ct::set_crystal_cell({5.2f, 5.9f, 6.8f}, {78.5f, 96.2f, 107.1f}, c, "A", ct::rvec3{0.001f, 0.002f, 0.003f},
                       ct::rvec3{0.01f, 0.02f, 0.03f});
  const auto img = ct::write_image(c);
  // The size adds up as 18 floats for the six triples, 36 for the four matrices and 2 for the
  // volumes, 224 bytes, then the frame letter and three padding bytes.
  static_assert(sizeof(img) == 228);
  struct Field {
    std::size_t offset;
    float value;
  };
  // Matrices are stored column by column: element [i][j] lies 4 * (3 * j + i) bytes into its
  // matrix, so Cr_Orth_cel[1][2] is at 144 + 28 = 172. GD and GR are symmetric and cannot reveal
  // swapped indices; the two frame matrices can.
  const Field fields[] = {
      {0, c.cell[0]},          {8, c.cell[2]},       {12, c.ang[0]},       {24, c.cell_std[0]},
      {36, c.ang_std[0]},      {44, c.ang_std[2]},   {48, c.rcell[0]},     {60, c.rang[0]},
      {72, c.GD[0][0]},        {76, c.GD[1][0]},     {84, c.GD[0][1]},     {104, c.GD[2][2]},
      {108, c.GR[0][0]},       {120, c.GR[0][1]},    {144, c.Cr_Orth_cel[0][0]},
      {156, c.Cr_Orth_cel[0][1]}, {172, c.Cr_Orth_cel[1][2]}, {180, c.Orth_Cr_cel[0][0]},
      {204, c.Orth_Cr_cel[0][2]}, {216, c.cell_vol},  {220, c.rcell_vol},
  };
  for (const auto& f : fields) EXPECT_EQ(f32_at(img, f.offset), f.value) << "offset " << f.offset;
  EXPECT_EQ(img[224], 'A');
  EXPECT_EQ(img[225] | img[226] | img[227], 0);

  ct::crystal_cell_type back;
  ct::read_image(img, back);
  // Comparing the bytes of a second image also covers the members that are not compared one by one
  // below, such as the uncertainties and volumes.
  EXPECT_EQ(std::memcmp(&ct::write_image(back)[0], &img[0], img.size()), 0);
  EXPECT_EQ(back.cell, c.cell);
  EXPECT_EQ(back.GR, c.GR);
  EXPECT_EQ(back.Cr_Orth_cel, c.Cr_Orth_cel);
  EXPECT_EQ(back.Orth_Cr_cel, c.Orth_Cr_cel);
  EXPECT_EQ(back.cart_type, 'A');

  // Padding bytes of a stored image are ignored.
  auto dirty = img;
  dirty[225] = dirty[226] = dirty[227] = 0xAB;
  ct::read_image(dirty, back);
  // Equality with the clean image shows that the padding is written as zeros and that the 0xAB
  // bytes are not carried through the record.
  EXPECT_EQ(ct::write_image(back), img);
}
