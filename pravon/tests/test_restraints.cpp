// Restraints: distances and angles against gemmi with the same operator and
// translation, their derivatives by central differences, the matrix and
// vector terms of a distance restraint against a numpy weighted row
// (tools/make_least_squares_reference.py); linear restraints; moment
// restraints on the atoms whose labels begin with the restraint's prefix;
// skipped restraints.
#include <gtest/gtest.h>

#include <cmath>

#include "least_squares_support.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;
namespace cs = crystallographic_symmetry;

// The signed standard-rotation number of a fixture rotation.
int rotation_number(const test_fixture::keyed_rows& rows, int k, int sign) {
  // Column 0 of a rotation row is passed over; columns 1 to 9 hold the matrix row by row, so
  // element (1, 2) counted from zero is r[6].
  const auto r = rows_of(rows, "rotation", k).at(0);
  for (std::size_t n = 0; n < cs::ref_rotations.size(); ++n) {
    bool same = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) same &= cs::ref_rotations[n][static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == r[static_cast<std::size_t>(1 + 3 * i + j)];
    // The table is indexed from 0 but operators are numbered from 1, which leaves the sign free to
    // carry a second meaning: a match at index 3 with sign -1 gives -4. The elements are compared
    // exactly, so the fixture must hold the same whole numbers as the table.
    if (same) return sign * static_cast<int>(n + 1);
  }
  // ADD_FAILURE marks the test failed without leaving it, so the caller still goes on with the 0
  // returned below.
  ADD_FAILURE() << "rotation " << k << " is not a standard rotation";
  return 0;
}

// Takes three consecutive columns starting at first and narrows them to float; the row must reach
// at least column first + 2.
real3 vec(const std::vector<double>& v, std::size_t first) {
  return {static_cast<float>(v[first]), static_cast<float>(v[first + 1]), static_cast<float>(v[first + 2])};
}

// One phase in the fixture's cell with two (or three) atoms.
void restraint_phase(const test_fixture::keyed_rows& rows) {
  fresh_run(1, 1, 16);
  // Unlike the rotation rows, the cell row has no leading key: its six values start at column 0.
  // The fixture must contain this row.
  const auto c = rows.find("cell")->second;
  set_phase(1, "P 1", {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                       static_cast<float>(c[3]), static_cast<float>(c[4]), static_cast<float>(c[5])});
}

class Restraints : public pravon_test::scratch_test {};

// A distance row holds its key in column 0, the two positions from 1 and 4, the rotation key and
// sign in 7 and 8, the translation from 9 and the expected distance in 12. Each row becomes the
// only restraint of phase 1 before distan2 is called, because the operator and translation reach
// distan2 through that restraint and not through its arguments.
TEST_F(Restraints, DistancesAgreeWithGemmiAndTheirDerivativesWithDifferences) {
  const auto rows = fixture("restraints.txt");
  restraint_phase(rows);
  auto [b, e] = rows.equal_range("distance");
  int n = 0;
  for (auto it = b; it != e; ++it, ++n) {
    const auto& v = it->second;
    pp::distance_constraint r;
    r.ITnum = rotation_number(rows, static_cast<int>(v[7]), static_cast<int>(v[8]));
    r.T = vec(v, 9);
    rs.phase[1].dist_constraints = {r};
    const real3 x1 = vec(v, 1), x2 = vec(v, 4);
    float d = 0.0f;
    real3 d1{}, d2{};
    distan2(x1, x2, d, d1, d2, 1, 1);
    EXPECT_TRUE(near_rel(d, v[12], 2e-6)) << "distance " << v[0];
    // d1, d2: derivatives of d^2/2.
    const double h = 1e-3;
    for (int atom = 0; atom < 2; ++atom)
      for (std::size_t m = 0; m < 3; ++m) {
        // All four positions start unshifted and only the chosen coordinate of the chosen atom
        // moves, so the other atom enters both calls unchanged.
        real3 up1 = x1, dn1 = x1, up2 = x2, dn2 = x2;
        (atom == 0 ? up1 : up2)[m] += static_cast<float>(h);
        (atom == 0 ? dn1 : dn2)[m] -= static_cast<float>(h);
        float du = 0, dd = 0;
        real3 t1{}, t2{};
        distan2(up1, up2, du, t1, t2, 1, 1);
        distan2(dn1, dn2, dd, t1, t2, 1, 1);
        // The halves of the squares are differenced to match d1 and d2. With du = 2.01 and dd =
        // 1.99 this gives (2.02005 - 1.98005) / 0.002 = 20, the distance 2 times its slope 10;
        // differencing the distances themselves would give only 10.
        const double numeric = (0.5 * du * du - 0.5 * dd * dd) / (2 * h);
        // The tolerance is far wider than for the distance because du and dd are floats: their
        // rounding is divided by 2h = 0.002, which magnifies it 500 times.
        EXPECT_TRUE(near_rel((atom == 0 ? d1 : d2)[m], numeric, 2e-3, 2e-3)) << "distance " << v[0] << " atom " << atom;
      }
  }
  // The count keeps the test from passing on an empty range, where the loop would check nothing.
  EXPECT_EQ(n, 5);
}

// An angle row holds its key, three positions from columns 1, 4 and 7, then two operators of five
// columns each (rotation key, sign, translation) from 10 and 15, and the expected angle in 20. The
// flow is that of the distance test, with two operators in the one restraint.
TEST_F(Restraints, AnglesAgreeWithGemmiAndTheirDerivativesWithDifferences) {
  const auto rows = fixture("restraints.txt");
  restraint_phase(rows);
  auto [b, e] = rows.equal_range("angle");
  int n = 0;
  for (auto it = b; it != e; ++it, ++n) {
    const auto& v = it->second;
    pp::angle_constraint r;
    r.ITnum = {rotation_number(rows, static_cast<int>(v[10]), static_cast<int>(v[11])),
               rotation_number(rows, static_cast<int>(v[15]), static_cast<int>(v[16]))};
    r.T = {vec(v, 12), vec(v, 17)};
    rs.phase[1].angle_constraints = {r};
    const std::array<real3, 3> x = {vec(v, 1), vec(v, 4), vec(v, 7)};
    float a = 0.0f;
    std::array<real3, 3> d{};
    angle2(x[0], x[1], x[2], a, d[0], d[1], d[2], 1, 1);
    EXPECT_TRUE(near_rel(a, v[20], 2e-6)) << "angle " << v[0];
    const double h = 1e-3;
    for (std::size_t atom = 0; atom < 3; ++atom)
      for (std::size_t m = 0; m < 3; ++m) {
        auto up = x, dn = x;
        up[atom][m] += static_cast<float>(h);
        dn[atom][m] -= static_cast<float>(h);
        float au = 0, ad = 0;
        std::array<real3, 3> t{};
        angle2(up[0], up[1], up[2], au, t[0], t[1], t[2], 1, 1);
        angle2(dn[0], dn[1], dn[2], ad, t[0], t[1], t[2], 1, 1);
        // Here the derivatives are those of the angle itself, so the two angles are differenced
        // directly, without the half squares used for distances.
        EXPECT_TRUE(near_rel(d[atom][m], (au - ad) / (2 * h), 5e-3, 5e-2)) << "angle " << v[0] << " atom " << atom;
      }
  }
  EXPECT_EQ(n, 3);
}

TEST_F(Restraints, DistanceRestraintAddsTheWeightedRow) {
  const auto rows = fixture("restraints.txt");
  restraint_phase(rows);
  // Column 0 of row_case names the distance row to use. Columns 1 to 6 give the parameter numbers
  // of the six coordinates, 7 to 12 their multipliers, and 13 to 15 the target, sigma and chi2.
  const auto row = rows.find("row_case")->second;
  const auto v = rows_of(rows, "distance", row[0]).at(0);
  const int a1 = add_atom(1, "Fe1", "Fe", vec(v, 1), 0.5f, 1.0f);
  const int a2 = add_atom(1, "O1", "O", vec(v, 4), 0.5f, 1.0f);
  for (std::size_t j = 0; j < 6; ++j) {
    // The six coordinates run through the first atom and then the second, and atom_param counts
    // from 1: j = 4 is atom a2, atom_param[2], with its number in row[5] and multiplier in
    // row[11]. A number of 0 leaves the coordinate unrefined.
    pp::coded_value& c = rs.atom(j < 3 ? a1 : a2).atom_param[j % 3 + 1];
    if (row[1 + j] > 0) refine(c, static_cast<int>(row[1 + j]), static_cast<float>(row[7 + j]));
  }
  pp::distance_constraint r;
  r.ITnum = rotation_number(rows, static_cast<int>(v[7]), static_cast<int>(v[8]));
  r.T = vec(v, 9);
  r.DIST = static_cast<float>(row[13]);
  r.SIGMA = static_cast<float>(row[14]);
  r.atom = {a1, a2};
  rs.phase[1].dist_constraints = {r};
  slack(static_cast<float>(row[15]));
  const auto vx = rows.find("row_vx")->second;
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(near_rel(pp::VX(i), vx[static_cast<std::size_t>(i - 1)], 2e-4, 1e-2)) << "VX " << i;
  auto [b, e] = rows.equal_range("row_rjac");
  for (auto it = b; it != e; ++it) {
    const int i = static_cast<int>(it->second[0]);
    for (int j = 1; j <= 4; ++j) {
      const double expected = j >= i ? it->second[static_cast<std::size_t>(j)] : 0.0;  // upper triangle only
      EXPECT_TRUE(near_rel(pp::RJAC(i, j), expected, 2e-4, 1e-2)) << "RJAC " << i << "," << j;
    }
  }
  const pp::restraint_statistics& st = rs.phase[1].restraint_stats[pp::distance_restraints];
  // With one restraint the mean weighted square is its own penalty and the rms is the size of its
  // difference, so both follow from delta and w alone.
  const double delta = row[13] - v[12], w = row[15] / (row[14] * row[14]);
  EXPECT_EQ(st.count, 1);
  EXPECT_TRUE(near_rel(st.mean_weighted, w * delta * delta, 1e-4));
  EXPECT_TRUE(near_rel(st.rms, std::fabs(delta), 1e-4));
  EXPECT_TRUE(near_rel(rs.phase[1].dist_constraints[0].calc, v[12], 2e-6));
}

TEST_F(Restraints, UnresolvedRestraintsAreSkippedWithAWarningAndZeroStatistics) {
  const auto rows = fixture("restraints.txt");
  restraint_phase(rows);
  const int a1 = add_atom(1, "Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f);
  pp::distance_constraint d;
  // Atom index 0 stands for a label that was not resolved. One such index is enough to skip a
  // restraint, also in the angle below, where the other two are valid.
  d.atom = {a1, 0};
  d.SIGMA = 0.01f;
  pp::angle_constraint an;
  an.atom = {a1, a1, 0};
  an.sigma = 1.0f;
  rs.phase[1].dist_constraints = {d, d};
  rs.phase[1].angle_constraints = {an};
  // The capture has to exist before slack runs, or the warnings would not be collected. Their
  // numbering starts again for each kind of restraint.
  report_capture cap;
  slack(1.0f);
  const std::vector<std::string> expected = {" => Warning distance constraint:   1 not applied!",
                                             " => Warning distance constraint:   2 not applied!",
                                             " => Warning angle constraint:   1 not applied!"};
  EXPECT_EQ(cap.console.lines(), expected);
  for (const auto& st : rs.phase[1].restraint_stats) {
    EXPECT_EQ(st.count, 0);
    EXPECT_EQ(st.mean_weighted, 0.0f);
    EXPECT_EQ(st.rms, 0.0f);
  }
}

TEST_F(Restraints, MomentRestraintsApplyToTheAtomsOfTheirPrefix) {
  fresh_run(1, 1, 16);
  set_phase(1, "P 1", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f});
  rs.phase[1].Jbt = 1;
  const std::array<std::array<float, 3>, 3> moments = {{{1.0f, 2.0f, 0.5f}, {0.3f, -1.5f, 2.2f}, {2.0f, 0.0f, 0.0f}}};
  const char* labels[] = {"Fe1", "Fe2", "O1"};
  for (int i = 0; i < 3; ++i) {
    const int a = add_atom(1, labels[i], labels[i], {0.1f * i, 0.2f, 0.3f}, 0.5f, 1.0f, 1);
    for (int k = 0; k < 3; ++k) {
      rs.atom(a).atom_param(6 + k).value = moments[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
      // Parameters are numbered atom by atom, so component k = 2 of atom i = 1 is parameter 6. The
      // multiplier -0.5 on the middle component shows whether the sign and size of a multiplier
      // reach the derivatives.
      refine(rs.atom(a).atom_param(6 + k), 3 * i + k + 1, k == 1 ? -0.5f : 1.0f);
    }
  }
  rs.phase[1].moment_constraints = {{"Fe", 2.5f, 0.05f}};
  const float chi2 = 2.0f;
  slack(chi2);
  const pp::restraint_statistics& st = rs.phase[1].restraint_stats[pp::moment_restraints];
  EXPECT_EQ(st.count, 2);
  // mu = sqrt(M^T G M), G the cosines of the cell angles (beta = 100).
  const double cb = std::cos(100.0 * M_PI / 180.0);
  auto mu = [&](const std::array<double, 3>& m) {
    return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + 2.0 * cb * m[0] * m[2]);
  };
  double penalty = 0.0, squares = 0.0;
  const double w = chi2 / (0.05 * 0.05);
  for (int i = 0; i < 2; ++i) {
    const std::array<double, 3> m = {moments[static_cast<std::size_t>(i)][0], moments[static_cast<std::size_t>(i)][1], moments[static_cast<std::size_t>(i)][2]};
    // For Fe1 the squared moment is 1 + 4 + 0.25 + 2 cb 0.5 = 5.076, so mu is about 2.253 and
    // delta about 0.247. Only the first and third components share a cross term, since beta is the
    // only oblique angle.
    const double delta = 2.5 - mu(m);
    penalty += w * delta * delta;
    squares += delta * delta;
    // The vector terms against derivatives of mu by differences.
    for (int k = 0; k < 3; ++k) {
      auto up = m, dn = m;
      up[static_cast<std::size_t>(k)] += 1e-5;
      dn[static_cast<std::size_t>(k)] -= 1e-5;
      // The chain rule brings in the parameter's multiplier: a unit step of the parameter changes
      // the middle component by -0.5.
      const double g = (k == 1 ? -0.5 : 1.0) * (mu(up) - mu(dn)) / 2e-5;
      EXPECT_TRUE(near_rel(pp::VX(3 * i + k + 1), w * delta * g, 1e-4, 1e-3)) << "atom " << i << " component " << k;
      EXPECT_TRUE(near_rel(pp::RJAC(3 * i + k + 1, 3 * i + k + 1), w * g * g, 1e-4, 1e-3));
    }
  }
  // The atom O1 takes no part.
  for (int n = 7; n <= 9; ++n) EXPECT_EQ(pp::VX(n), 0.0f);
  EXPECT_TRUE(near_rel(st.mean_weighted, penalty / 2, 1e-5));
  EXPECT_TRUE(near_rel(st.rms, std::sqrt(squares / 2), 1e-5));
}

TEST_F(Restraints, LinearRestraints) {
  fresh_run(1, 1, 16);
  rs.n_refined = 4;
  pp::VALX[1] = 0.6f;
  pp::VALX[2] = 0.3f;
  pp::VALX[3] = 2.0f;
  pp::VALX[0] = 55.0f;  // what an unnumbered slot may have left
  rs.NLI = 3;
  // 1: x1 + x2 = 1 (sigma 0.01): w = chi2 / 1e-4.
  rs.lin_restraint[1] = {"occsum", 2, 1.0f, 0.01f, {0, 1.0f, 1.0f}, {0, 1, 2}};
  // 2: two terms on parameter 3 and one on an unrefined number (5 > n_refined).
  rs.lin_restraint[2] = {"twice", 3, 4.0f, 0.5f, {0, 1.0f, 1.0f, 2.0f}, {0, 3, 3, 5}};
  // 3: a term without parameter number, value at its target otherwise.
  rs.lin_restraint[3] = {"zero", 2, 0.6f, 0.1f, {0, 1.0f, 3.0f}, {0, 1, 0}};
  // Parameter 5 lies beyond n_refined, so it gets no derivative, yet its value still counts in the
  // sum: 2 x 0.25 = 0.5 of the 4.5 expected for restraint 2.
  pp::VALX[5] = 0.25f;
  report_capture cap;
  const float chi2 = 1.5f;
  l_restrain(chi2);
  const double w1 = chi2 / 1e-4, w2 = chi2 / 0.25, w3 = chi2 / 0.01;
  const double d1 = 1.0 - 0.9, d2 = 4.0 - (2.0 + 2.0 + 0.5), d3 = 0.0;
  EXPECT_TRUE(near_rel(rs.lin_restraint[1].current, 0.9, 1e-6));
  EXPECT_TRUE(near_rel(rs.lin_restraint[2].current, 4.5, 1e-6));
  // The term without a number must be left out of the sum; reading slot 0 for it would give 0.6 +
  // 3 x 55 = 165.6.
  EXPECT_TRUE(near_rel(rs.lin_restraint[3].current, 0.6, 1e-6));
  // Vector: restraint 1 on parameters 1 and 2, restraint 2 twice on 3 and
  // restraint 3 on parameter 1 with no difference (matrix only).
  EXPECT_TRUE(near_rel(pp::VX(1), w1 * d1 + w3 * d3, 1e-5));
  EXPECT_TRUE(near_rel(pp::VX(2), w1 * d1, 1e-5));
  // Both terms on parameter 3 add to the same element: 2 x 6 x (-0.5) = -6.
  EXPECT_TRUE(near_rel(pp::VX(3), 2.0 * w2 * d2, 1e-5));
  EXPECT_EQ(pp::VX(4), 0.0f);
  EXPECT_TRUE(near_rel(pp::RJAC(1, 1), w1 + w3, 1e-5));
  EXPECT_TRUE(near_rel(pp::RJAC(1, 2), w1, 1e-5));
  EXPECT_EQ(pp::RJAC(2, 1), 0.0f);
  // The coefficients must be summed before squaring: 6 x 2^2 = 24, whereas squaring each term
  // alone would give 12.
  EXPECT_TRUE(near_rel(pp::RJAC(3, 3), w2 * (1.0 + 1.0) * (1.0 + 1.0), 1e-5));  // (c_j + c_k)^2
  EXPECT_TRUE(near_rel(rs.linear_restraint_penalty, w1 * d1 * d1 + w2 * d2 * d2, 1e-5));
  // The unnumbered term is reported once in the run.
  const std::string warning = " => Warning linear restraint:  3 has a term without parameter number: the term adds nothing";
  EXPECT_EQ(cap.out.lines(), std::vector<std::string>{warning});
  EXPECT_EQ(cap.console.lines(), std::vector<std::string>{warning});
  // A second call with the same restraints must add no further line.
  l_restrain(chi2);
  EXPECT_EQ(cap.out.lines().size(), 1u);
}

TEST_F(Restraints, WeightFollowsTheGoodnessOfFit) {
  // sigma 0.01 A with chi2 = 1: weight 1e4 per A^-2; chi2 = 3 pulls three
  // times as hard.
  const auto rows = fixture("restraints.txt");
  std::array<float, 2> diag{};
  for (int k = 0; k < 2; ++k) {
    // Each round sets up the run and its atoms anew, because the two diagonals are compared as the
    // result of one slack call each.
    restraint_phase(rows);
    const int a1 = add_atom(1, "A1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f);
    const int a2 = add_atom(1, "A2", "Fe", {0.3f, 0.2f, 0.3f}, 0.5f, 1.0f);
    // Only x of the second atom is refined, and the atoms differ only in x, so RJAC(1, 1) holds
    // the single derivative along a. The target does not enter it; DIST affects only the vector
    // term.
    refine(rs.atom(a2).atom_param[1], 1, 1.0f);
    pp::distance_constraint r;
    r.atom = {a1, a2};
    r.DIST = 1.0f;
    r.SIGMA = 0.01f;
    rs.phase[1].dist_constraints = {r};
    slack(k == 0 ? 1.0f : 3.0f);
    diag[static_cast<std::size_t>(k)] = pp::RJAC(1, 1);
  }
  // Along a the distance changes by a per unit of x: RJAC = w a^2.
  EXPECT_TRUE(near_rel(diag[0], 1.0e4 * std::pow(rs.phase[1].phase_cell.cell[0], 2), 1e-5));
  EXPECT_TRUE(near_rel(diag[1], 3.0 * diag[0], 1e-6));
}

}  // namespace
