// Edges of the triclinic search's screens that the other tests leave open:
// the volume screen next to forms with large cross terms, the reach of an
// empty line at the top of the F loop's range, and the scratch folder the
// indexing tests run in.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "dikhot_internal.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;
namespace fs = std::filesystem;

// ---- the volume screen ----------------------------------------------------

// Four times the determinant of the form, in double.
double det4(double a, double b, double c, double d, double e, double f) {
  return 4.0 * a * b * c + d * e * f - a * e * e - b * f * f - c * d * d;
}

// A box of the given width about a random form whose cross terms come close
// to the ends of the definite region, with the box inside the region where
// the screen applies (its corners decide `volume`).
bool strong_cross_box(std::mt19937& rng, float w, detail::box6& b) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float a = 0.02f + 0.3f * u(rng), bb = 0.02f + 0.3f * u(rng), c = 0.02f + 0.3f * u(rng);
  auto cross = [&](float x, float y) { return (2.0f * u(rng) - 1.0f) * 1.9f * std::sqrt(x * y); };
  const float x[6] = {a, bb, c, cross(a, bb), cross(bb, c), cross(a, c)};
  for (std::size_t p = 0; p < 6; ++p) b.lo[p] = x[p] - w * u(rng), b.hi[p] = b.lo[p] + w;
  const float e_big = std::max(std::fabs(b.lo[4]), std::fabs(b.hi[4]));
  return b.lo[0] > 0.0f && b.lo[1] > 0.0f && b.lo[2] > 0.0f && b.hi[3] * b.hi[3] < 4.0f * b.lo[0] * b.lo[1] &&
         e_big * e_big < 4.0f * b.lo[1] * b.lo[2] && b.hi[5] * b.hi[5] < 4.0f * b.lo[0] * b.lo[2];
}

// The screen's two bounds hold the determinant at every corner of the box:
// with the level to reach set exactly at the largest corner value (A, B, C
// at their upper bounds), or the level to stay under set exactly at the
// smallest (at their lower bounds), it never rejects. Forms whose cross
// terms are large next to the box's half widths are where the products of
// two and three offsets (F0 u v, D0 v w, E0 u w, u v w) outgrow what the
// bounds give away elsewhere (the squares of the offsets, the room for
// rounding): a bound without them passes under a corner.
TEST(triclinic_review, VolumeScreenHoldsEveryCornerOfStrongCrossForms) {
  std::mt19937 rng(20261230);
  constexpr double open = std::numeric_limits<double>::infinity();
  int boxes = 0, tight_up = 0, tight_down = 0;
  for (int n = 0; n < 60000; ++n) {
    const float w = 0.0027f * std::ldexp(1.0f, n % 9 - 4);  // from 1/16 to 16 level-1 steps
    detail::box6 b;
    if (!strong_cross_box(rng, w, b)) continue;
    double top = -open, bottom = open;
    for (int k = 0; k < 8; ++k) {
      const double d = k & 1 ? b.hi[3] : b.lo[3], e = k & 2 ? b.hi[4] : b.lo[4], f = k & 4 ? b.hi[5] : b.lo[5];
      top = std::max(top, det4(b.hi[0], b.hi[1], b.hi[2], d, e, f));
      bottom = std::min(bottom, det4(b.lo[0], b.lo[1], b.lo[2], d, e, f));
    }
    ++boxes;
    ASSERT_FALSE(detail::volume_surely_out(b, top, open)) << "box " << n << ": the largest corner value is " << top;
    ASSERT_FALSE(detail::volume_surely_out(b, -open, bottom)) << "box " << n << ": the smallest corner value is "
                                                              << bottom;
    // The screen does reject just past each corner value (else it would
    // tell nothing here).
    tight_up += detail::volume_surely_out(b, top + 0.1 * std::fabs(top) + 1.0e-6, open);
    tight_down += detail::volume_surely_out(b, -open, bottom - 0.1 * std::fabs(bottom) - 1.0e-6);
  }
  EXPECT_GT(boxes, 10000);
  EXPECT_GT(tight_up, boxes / 4);
  EXPECT_GT(tight_down, boxes / 4);
}

// ---- the scratch folder ----------------------------------------------------

// A test program runs in a fresh folder of its own under the temporary
// folder, where the runs write their listings and summaries, not in the
// folder it was started from (a worktree's top, or the build tree).
TEST(indexing_tests, RunInAScratchFolderOfTheirOwn) {
  std::error_code ec;
  const fs::path here = fs::current_path();
  ASSERT_FALSE(test_scratch->dir().empty());
  EXPECT_TRUE(fs::equivalent(here, test_scratch->dir(), ec)) << here;
  EXPECT_TRUE(fs::equivalent(here.parent_path(), fs::temp_directory_path(), ec)) << here;
  EXPECT_EQ(here.filename().string().rfind("dikhot_tests_", 0), 0u) << here;
  const run_result res = run_job(load_job("silicon"), "silicon");
  EXPECT_EQ(res.status, search_status::done) << res.message;
  EXPECT_TRUE(fs::exists(here / "silicon.ind"));
  EXPECT_TRUE(fs::exists(here / "silicon.ucp"));
}

// The folder goes with everything in it when the tests end, and the folder
// the program was in comes back.
TEST(indexing_tests, ScratchFolderIsRemovedAtTheEnd) {
  const fs::path before = fs::current_path();
  scratch_folder inner;
  inner.SetUp();
  ASSERT_FALSE(HasFatalFailure());
  const fs::path made = inner.dir();
  EXPECT_NE(made, before);
  EXPECT_EQ(fs::current_path(), made);
  fs::create_directories("workers");
  std::ofstream("workers/run.ind") << "listing\n";
  std::ofstream("run.ucp") << "summary\n";
  inner.TearDown();
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
