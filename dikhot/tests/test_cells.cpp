// Reduced cells against the Niggli cells of cctbx and spglib, and the
// comparison of cells.
#include <algorithm>
#include <cmath>

#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;

void set_constants() {
  vpi.pi = 4.0f * std::atan(1.0f);
  search_common.rad_to_deg = 180.0f / vpi.pi;
  search_common.deg_to_rad = vpi.pi / 180.0f;
  err = err_block{};
}

TEST(acosr, EndsWithinTheTolerance) {
  set_constants();
  EXPECT_EQ(acosr(-0.99995f), vpi.pi);
  EXPECT_EQ(acosr(0.99995f), 0.0f);
  EXPECT_EQ(acosr(1.00004f), 0.0f);
  EXPECT_NEAR(acosr(0.5f), vpi.pi / 3.0f, 1.0e-6f);
}

// The reduced edges and volume of every fixture cell equal those of the
// Niggli cell (cctbx niggli_cell, spglib niggli_reduce).
TEST(reduimai, EdgesAndVolumeOfTheNiggliCell) {
  set_constants();
  const auto lines = read_lines(data_path("niggli_cells.txt"));
  int n = 0;
  for (std::size_t i = 1; i + 2 < lines.size(); i += 3) {
    std::istringstream c(lines[i]), ng(lines[i + 1]), sp(lines[i + 2]);
    std::string w;
    cell6 in;
    c >> w >> in.a >> in.b >> in.c >> in.alpha >> in.beta >> in.gamma;
    float nc[7], sg[3];
    ng >> w;
    for (float& x : nc) ng >> x;
    sp >> w >> sg[0] >> sg[1] >> sg[2];
    cell6 out;
    float rv = 0;
    const cell6 given = in;
    reduimai(in, out, rv);
    std::array<float, 3> edges{out.a, out.b, out.c};
    std::sort(edges.begin(), edges.end());
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(edges[static_cast<std::size_t>(k)], nc[k], 2.0e-4f) << lines[i];
      EXPECT_NEAR(edges[static_cast<std::size_t>(k)], sg[k], 2.0e-4f) << lines[i];
    }
    EXPECT_NEAR(rv, nc[6], 2.0e-5f * nc[6]) << lines[i];
    // A monoclinic input comes back in the monoclinic setting: beta obtuse,
    // alpha and gamma right.
    if (given.alpha == 90.0f && given.gamma == 90.0f) {
      EXPECT_NEAR(out.alpha, 90.0f, 0.01f) << lines[i];
      EXPECT_NEAR(out.gamma, 90.0f, 0.01f) << lines[i];
      EXPECT_GE(out.beta, 90.0f) << lines[i];
    }
    ++n;
  }
  EXPECT_EQ(n, 17);
}

// A monoclinic cell whose lattice is metrically orthorhombic (its angle within
// 0.15 degrees of 90) keeps its found lengths and right angles, and still gets
// its volume.
TEST(reduimai, AMetricallyOrthorhombicCellKeepsItsLengths) {
  set_constants();
  cell6 in{6.0f, 4.0f, 5.0f, 90.0f, 90.1f, 90.0f}, out;
  float rv = 0;
  reduimai(in, out, rv);
  EXPECT_NEAR(out.a, 4.0f, 1.0e-4f);
  EXPECT_NEAR(out.b, 5.0f, 1.0e-4f);
  EXPECT_NEAR(out.c, 6.0f, 1.0e-4f);
  for (float x : {out.alpha, out.beta, out.gamma}) EXPECT_NEAR(x, 90.0f, 0.15f);
  EXPECT_NEAR(rv, 120.0f * std::sin(90.1f * search_common.deg_to_rad), 1.0e-3f);
}

TEST(cmp_cel, SameCellsAllowForExchangedEqualEdges) {
  set_constants();
  struct c_case {
    cell6 kept, cand;
    bool same;
  };
  const c_case cases[] = {
      // Equal edges a = b: alpha and beta may change places.
      {{5.00f, 5.00f, 7.0f, 90.0f, 95.0f, 90.0f}, {5.00f, 5.00f, 7.0f, 95.0f, 90.0f, 90.0f}, true},
      // The same cell with its edges in another order.
      {{4.9614f, 7.9671f, 5.7404f, 90, 90, 90}, {7.9671f, 5.7404f, 4.9614f, 90, 90, 90}, true},
      // The tolerances are strict: 0.03 A and 0.15 degrees are different.
      {{5.0f, 6.0f, 7.0f, 90, 90, 90}, {5.03f, 6.0f, 7.0f, 90, 90, 90}, false},
      {{5.0f, 6.0f, 7.0f, 90, 90, 90}, {5.02f, 6.0f, 7.0f, 90, 90, 90}, true},
      {{5.0f, 6.0f, 7.0f, 90, 100.0f, 90}, {5.0f, 6.0f, 7.0f, 90, 100.16f, 90}, false},
      // Three equal edges: the angles may be permuted.
      {{5.0f, 5.0f, 5.0f, 80, 85, 95}, {5.0f, 5.0f, 5.0f, 95, 80, 85}, true},
      {{5.0f, 5.0f, 5.0f, 80, 85, 95}, {5.0f, 5.0f, 5.0f, 95, 80, 86}, false},
  };
  for (const auto& cc : cases) EXPECT_EQ(cmp_cel(cc.kept, cc.cand), cc.same) << cc.cand.a << " " << cc.cand.beta;
}

}  // namespace
