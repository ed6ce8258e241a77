// crystal_types against cctbx (tests/data/cryst_types/cells_cctbx.txt, from
// tools/make_cryst_types_cctbx.py): metrics, reciprocal cells, the A frame
// directly, the C frame through its invariants, the matrix derivatives,
// displacement conversions and changes of setting, to single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"

namespace ct = crystal_types;

namespace {

// One block of the data file. The six cell parameters are kept in the map as well, under the tag
// "cell", where build() looks for them.
struct cell_case {
  std::string name;
  std::map<std::string, std::vector<double>> v;  // tag -> numbers
};

// One change of setting: six parameters of the starting cell, nine matrix elements row by row, and
// the six parameters expected afterwards.
struct setting_case {
  std::string name, convention;
  std::vector<double> cell, mat, want;
};

struct fixture {
  std::vector<cell_case> cells;
  std::vector<setting_case> settings;
};

// The file is read once, on the first call, and the tests share the constant result. If it cannot
// be opened the loop does not run and both lists stay empty; FixtureIsComplete is the test that
// reports this.
const fixture& data() {
  static const fixture f = [] {
    fixture r;
    std::ifstream in(std::string(TESS_DATA_DIR) + "/cryst_types/cells_cctbx.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream w(line);
      std::string tag;
      w >> tag;
      // A cell line opens a new block and takes the name, then goes on to the general reading
      // below, which stores the rest of the line under "cell".
      if (tag == "cell") {
        r.cells.emplace_back();
        w >> r.cells.back().name;
      } else if (tag == "setting") {
        setting_case s;
        w >> s.name >> s.convention;
        double x;
        // The count is tested before the read, so the loop stops without consuming a seventh
        // number, which is the first matrix element. The order of the three loops is the order of
        // the numbers on the line.
        for (int k = 0; k < 6 && w >> x; ++k) s.cell.push_back(x);
        for (int k = 0; k < 9 && w >> x; ++k) s.mat.push_back(x);
        for (int k = 0; k < 6 && w >> x; ++k) s.want.push_back(x);
        r.settings.push_back(s);
        // A setting belongs to no cell block; without this its tag would be added to the latest
        // cell.
        continue;
      } else if (tag == "end") {
        continue;
      }
      // Other tags belong to the latest cell, so a cell line must come before them in the file:
      // back() is not defined on an empty list. A tag repeated within a block adds to the same
      // numbers.
      auto& vec = r.cells.back().v[tag];
      for (double x; w >> x;) vec.push_back(x);
    }
    return r;
  }();
  return f;
}

// The file's doubles are rounded to float here, which limits how closely results can agree with
// it. A null frame becomes nullopt and leaves the choice to the constructor. A failed construction
// is recorded against the test that called.
ct::crystal_cell_type build(const cell_case& c, const char* frame) {
  const auto& p = c.v.at("cell");
  ct::crystal_cell_type cell;
  ct::set_crystal_cell({float(p[0]), float(p[1]), float(p[2])}, {float(p[3]), float(p[4]), float(p[5])}, cell,
                       frame ? std::optional<std::string_view>(frame) : std::nullopt);
  EXPECT_FALSE(ct::err_crys);
  return cell;
}

// Single precision: a few units in the 7th significant digit of the scale.
constexpr double rel = 4e-6;

// The largest absolute element. Tolerances are taken relative to it because many elements are zero
// or nearly so, and an error relative to such an element would be meaningless.
double mat_scale(const ct::rmat3& m) {
  double s = 0;
  for (const auto& row : m)
    for (float x : row) s = std::max(s, std::fabs(double(x)));
  return s;
}

}  // namespace

// The counts have to change together with the data file. Without them an empty fixture would let
// the loops of the other tests pass without checking anything, and a missing tag would only appear
// there as an exception from at().
TEST(CellsAgainstCctbx, FixtureIsComplete) {
  EXPECT_EQ(data().cells.size(), 8u);
  EXPECT_EQ(data().settings.size(), 5u);
  for (const auto& c : data().cells)
    for (const char* tag : {"metric", "recip", "volume", "orth_A", "frac_A", "deriv_A", "deriv_C", "u_cif", "beta_u",
                            "u_eq", "b_cif", "beta_b"})
      EXPECT_TRUE(c.v.count(tag)) << c.name << " " << tag;
}

TEST(CellsAgainstCctbx, MetricsReciprocalCellAndVolumes) {
  for (const auto& c : data().cells) {
    SCOPED_TRACE(c.name);
    const auto cell = build(c, nullptr);
    const auto& g = c.v.at("metric");  // G11 G22 G33 G12 G13 G23
    // Off-diagonal elements vanish at right angles, so errors are measured against the largest
    // squared edge. For a longest edge of 10 the scale is 100 and the tolerance 4e-4.
    const double gs = std::max({g[0], g[1], g[2]});
    // Translates the file's order of six numbers into matrix indices; number 3, for instance, is
    // element (0,1).
    const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(cell.GD[ij[k][0]][ij[k][1]], g[k], rel * gs) << "G" << k;
      EXPECT_EQ(cell.GD[ij[k][0]][ij[k][1]], cell.GD[ij[k][1]][ij[k][0]]);
    }
    const auto& r = c.v.at("recip");
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell.rcell[k], r[k], rel * r[k]) << "a*" << k;
      // Angles are in degrees and get an absolute tolerance. They follow the three reciprocal
      // edges in the same list, hence the shift by 3.
      EXPECT_NEAR(cell.rang[k], r[3 + k], 2e-4) << "alpha*" << k;
    }
    const auto& vol = c.v.at("volume");
    EXPECT_NEAR(cell.cell_vol, vol[0], rel * vol[0]);
    EXPECT_NEAR(cell.rcell_vol, vol[1], rel * vol[1]);
    // GR is the inverse of GD.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += double(cell.GD[i][k]) * cell.GR[k][j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 2e-5) << i << j;
      }
  }
}

TEST(CellsAgainstCctbx, FrameAIsTheOrthogonalisationMatrix) {
  for (const auto& c : data().cells) {
    SCOPED_TRACE(c.name);
    const auto cell = build(c, "A");
    const auto& o = c.v.at("orth_A");
    const auto& f = c.v.at("frac_A");
    // One matrix holds lengths and the other inverse lengths, so each needs a scale of its own.
    const double os = mat_scale(cell.Cr_Orth_cel), fs = mat_scale(cell.Orth_Cr_cel);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The file lists matrices row by row: element (1,2) is number 3 * 1 + 2 = 5.
        EXPECT_NEAR(cell.Cr_Orth_cel[i][j], o[3 * i + j], rel * os) << i << j;
        EXPECT_NEAR(cell.Orth_Cr_cel[i][j], f[3 * i + j], rel * fs) << i << j;
      }
  }
}

TEST(CellsAgainstCctbx, FrameCThroughItsInvariants) {
  for (const auto& c : data().cells) {
    SCOPED_TRACE(c.name);
    const auto cell = build(c, nullptr);
    const auto& m = cell.Cr_Orth_cel;
    // z along c, y in the bc-plane: the matrix is lower triangular with a
    // positive diagonal.
    EXPECT_EQ(m[0][1], 0.0f);
    // These zeros are compared exactly; a small rounding residue above the diagonal is a failure.
    // The determinant check below also relies on them.
    EXPECT_EQ(m[0][2], 0.0f);
    EXPECT_EQ(m[1][2], 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_GT(m[i][i], 0.0f);
    // M^T M is the metric of cctbx; det M the volume.
    const auto& g = c.v.at("metric");
    // Spreads the six numbers over a full symmetric matrix; they come as 11, 22, 33, 12, 13, 23,
    // so g[4] belongs at (0,2).
    const double gd[3][3] = {{g[0], g[3], g[4]}, {g[3], g[1], g[5]}, {g[4], g[5], g[2]}};
    const double gs = std::max({g[0], g[1], g[2]});
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        // The sum runs down columns i and j, which are cell axes in Cartesian coordinates, so it
        // gives their dot product.
        for (int k = 0; k < 3; ++k) s += double(m[k][i]) * m[k][j];
        EXPECT_NEAR(s, gd[i][j], rel * gs) << i << j;
      }
    const double vol = c.v.at("volume")[0];
    // For a triangular matrix the determinant is the product of the diagonal.
    EXPECT_NEAR(double(m[0][0]) * m[1][1] * m[2][2], vol, rel * vol);
    // The frames differ by a rotation: the two matrices give equal lengths
    // to every Cartesian vector.
    const auto cell_a = build(c, "A");
    for (const ct::rvec3& v : {ct::rvec3{1, -2, 3}, ct::rvec3{0.5f, 0.25f, -1}}) {
      const auto x = ct::cart_vector("D", v, cell);
      const auto y = ct::cart_vector("D", v, cell_a);
      EXPECT_NEAR(std::hypot(x[0], x[1], x[2]), std::hypot(y[0], y[1], y[2]), rel * 30);
    }
  }
}

TEST(CellsAgainstCctbx, DerivativesOfBothFrames) {
  for (const auto& c : data().cells) {
    for (const char* frame : {"A", "C"}) {
      SCOPED_TRACE(c.name + " frame " + frame);
      const auto cell = build(c, nullptr);  // the record's own frame does not matter
      ct::rmat3_deriv d;
      ct::get_deriv_orth_cell(cell, d, frame);
      const auto& want = c.v.at(std::string("deriv_") + frame);
      // Six parameters times nine elements make 54. The check must stop the test, because the
      // loops below index the list without looking at its length.
      ASSERT_EQ(want.size(), 54u);
      // Derivatives with respect to an angle grow with the edges, so the longest edge sets the
      // tolerance for all six parameters.
      const double scale = std::max({double(cell.cell[0]), double(cell.cell[1]), double(cell.cell[2])});
      // Parameter k starts at number 9 * k and its elements follow row by row: for k = 3, element
      // (0,1) is number 28.
      for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(d[k][i][j], want[9 * k + 3 * i + j], 1e-5 * scale) << "param " << k + 1 << " (" << i + 1
                                                                             << "," << j + 1 << ")";
    }
  }
}

TEST(CellsAgainstCctbx, DisplacementConversions) {
  for (const auto& c : data().cells) {
    SCOPED_TRACE(c.name);
    const auto cell = build(c, nullptr);
    const auto to6 = [](const std::vector<double>& v) {
      ct::rvec6 r{};
      for (int k = 0; k < 6; ++k) r[k] = float(v[k]);
      return r;
    };
    const ct::rvec6 u = to6(c.v.at("u_cif"));
    const ct::rvec6 b = to6(c.v.at("b_cif"));
    const auto& beta_u = c.v.at("beta_u");
    const auto& beta_b = c.v.at("beta_b");
    // This scale also serves the betas made from b: b_cif is the same tensor as u_cif in other
    // units, as the comparison of ub with it shows.
    const double bs = std::max({beta_u[0], beta_u[1], beta_u[2]});
    const ct::rvec6 bu = ct::convert_u_betas(u, cell);
    const ct::rvec6 bb = ct::convert_b_betas(b, cell);
    const ct::rvec6 ub = ct::convert_u_b(u);
    // The way back starts from the betas just computed, not from those in the file, so these two
    // calls test that each pair of conversions cancels.
    const ct::rvec6 back_u = ct::convert_betas_u(bu, cell);
    const ct::rvec6 back_b = ct::convert_betas_b(bb, cell);
    const ct::rvec6 bu2 = ct::convert_b_u(b);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(bu[k], beta_u[k], rel * bs) << k;
      EXPECT_NEAR(bb[k], beta_b[k], rel * bs) << k;
      // U and B values differ widely in size, so the factors 2 and 0.03 turn the relative
      // precision into absolute tolerances of 8e-6 and 1.2e-7.
      EXPECT_NEAR(ub[k], c.v.at("b_cif")[k], rel * 2) << k;
      EXPECT_NEAR(bu2[k], u[k], rel * 0.03) << k;
      EXPECT_NEAR(back_u[k], u[k], rel * 0.03) << k;
      EXPECT_NEAR(back_b[k], b[k], rel * 2) << k;
    }
    const double ueq = c.v.at("u_eq")[0];
    EXPECT_NEAR(ct::u_equiv(cell, u), ueq, rel * ueq);
  }
}

TEST(CellsAgainstCctbx, ChangesOfSetting) {
  for (const auto& s : data().settings) {
    SCOPED_TRACE(s.name);
    ct::crystal_cell_type cell, neu;
    // Frame A and uncertainties of 1 are set on purpose: if the change of setting copied them from
    // the old cell, the last three checks would fail.
    ct::set_crystal_cell({float(s.cell[0]), float(s.cell[1]), float(s.cell[2])},
                         {float(s.cell[3]), float(s.cell[4]), float(s.cell[5])}, cell, "A", ct::rvec3{1, 1, 1},
                         ct::rvec3{1, 1, 1});
    ct::rmat3 m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = float(s.mat[3 * i + j]);
    // With "IT" the new axes are taken from the columns of the matrix, otherwise from its rows.
    // The matrix itself is passed unchanged in both cases.
    if (s.convention == "it")
      ct::change_setting_cell(cell, m, neu, "IT");
    else
      ct::change_setting_cell(cell, m, neu);
    EXPECT_FALSE(ct::err_crys);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(neu.cell[k], s.want[k], rel * s.want[k]) << k;
      EXPECT_NEAR(neu.ang[k], s.want[3 + k], 2e-4) << k;
    }
    // The new cell is a plain C-frame cell without uncertainties.
    EXPECT_EQ(neu.cart_type, 'C');
    EXPECT_EQ(neu.cell_std, (ct::rvec3{}));
    EXPECT_EQ(neu.ang_std, (ct::rvec3{}));
  }
}
