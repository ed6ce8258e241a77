// The reflection-file layouts against one fixture each (counts, stored values,
// sort keys from cctbx, console messages, rejects, the lines copied into the
// intensity file), the sort, and the capacity of the observation table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sxr_state.h"
#include "sxredux_test_util.h"

namespace {

using sxredux_test::rs;
using sxredux_test::file_lines;
using sxredux_test::has;
using sxredux_test::read_job;
using sxredux_test::scratch;

// The first test runs whole fixture jobs and looks for each expected observation in the table
// rs.obs, while the others build small jobs in place to fix one rule each. A fixture is a control
// file, a reflection file and a text of expectations whose rows start with a kind word; its obs
// rows become expected_obs values and are compared through matches. All tests read the result from
// the shared state rs, so the checks belong to the latest run and must come before the next one.
struct expected_obs {
  double h[3], i, s, key;
};

bool matches(const sxredux::observation& o, const expected_obs& e) {
  // The tolerance is relative to the expected value but never below rel itself, so an index of 0
  // can still match. With rel 1e-6 an intensity of 1000 may differ by 0.001 and an index of 0 by
  // 0.000001.
  const auto close = [](double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b)); };
  return close(o.h[0], e.h[0], 1e-6) && close(o.h[1], e.h[1], 1e-6) && close(o.h[2], e.h[2], 1e-6) &&
         close(o.inten, e.i, 1e-6) && close(o.sigma, e.s, 1e-6) && close(o.key, e.key, 2e-6);
}

TEST(Layouts, EachLayoutReadsWhatItsFixtureSays) {
  const std::string dir = std::string(TESS_DATA_DIR) + "/sxredux/layouts/";
  for (const char* name : {"layout0", "layout1", "layout2", "layout3", "layout3c", "layout4", "layout5", "layout6",
                           "layout7", "layout7k"}) {
    SCOPED_TRACE(name);
    scratch work(std::string("fixture_") + name);
    // copy_file fails when the target exists, so each fixture needs a directory of its own for the
    // fixed name job.
    std::filesystem::copy_file(dir + name + ".red", "job.red");
    std::filesystem::copy_file(dir + name + ".hkl", "job.hkl");
    const auto r = sxredux_test::read_written_job();
    std::vector<expected_obs> want;
    std::vector<std::string> console, int_lines;
    // Starting at -1 makes a fixture without a count or rejects row fail, where 0 could agree with
    // an empty result.
    int count = -1, rejects = -1;
    for (const std::string& line : file_lines(dir + name + ".txt")) {
      std::istringstream is(line);
      std::string kind;
      is >> kind;
      if (kind == "count") is >> count;
      if (kind == "rejects") is >> rejects;
      if (kind == "obs") {
        expected_obs e{};
        is >> e.h[0] >> e.h[1] >> e.h[2] >> e.i >> e.s >> e.key;
        want.push_back(e);
      }
      // The 8 characters cut off are the kind word and one blank, and 4 for int below. The rest is
      // taken from the line and not from the stream, so leading blanks of the expected text
      // survive.
      if (kind == "console") console.push_back(line.substr(8));
      if (kind == "int") int_lines.push_back(line.substr(4));
    }
    ASSERT_FALSE(r.stopped) << r.console;
    ASSERT_EQ(static_cast<int>(rs.obs.size()), count) << r.console;
    EXPECT_TRUE(has(r.console, " => Total number of reflections read: " + fortio::edit("I6", count) + "\n"));
    EXPECT_TRUE(has(r.console, " => Reflections ordered by ascending two-theta O.K.!\n"));
    // Equal neighbours are allowed, since observations may share a key.
    for (std::size_t k = 1; k < rs.obs.size(); ++k) EXPECT_LE(rs.obs[k - 1].key, rs.obs[k].key);
    for (const expected_obs& e : want) {
      // The search ignores position because ties have no fixed place in the sort; the count above
      // catches surplus observations.
      const bool found = std::any_of(rs.obs.begin(), rs.obs.end(), [&](const auto& o) { return matches(o, e); });
      EXPECT_TRUE(found) << "missing: " << e.h[0] << " " << e.h[1] << " " << e.h[2] << " " << e.i << " " << e.s << " "
                         << e.key;
    }
    for (const std::string& c : console) EXPECT_TRUE(has(r.console, c + "\n")) << c << "\n" << r.console;
    EXPECT_EQ(static_cast<int>(file_lines("job.rej").size()), rejects);
    // Fixtures without int rows leave the intensity file unchecked; with them the whole file must
    // agree, line by line.
    if (!int_lines.empty()) {
      EXPECT_EQ(file_lines("job.int"), int_lines);
    }
  }
}

TEST(Layouts, TheControlFileMatrixGivesTheSortKeyButTheIndicesStayAsRead) {
  scratch work("matrix_key");
  // a = 10: (2,0,0) at lambda 1 is at 2 asin(0.1) = 11.4783 degrees
  auto r = read_job("CELL 10 10 10 90 90 90\nWAVE 1.0\nHKL_T 0\nTRANS 2 0 0 0 1 0 0 0 1\n",
                    sxredux_test::shelx_line(1, 0, 0, 10, 1) + sxredux_test::shelx_line(0, 1, 0, 10, 1) +
                        sxredux_test::shelx_line(0, 0, 1, 10, 1));
  ASSERT_FALSE(r.stopped) << r.console;
  // The key uses the transformed index 2 0 0, so this observation sorts last although it is stored
  // as 1 0 0. Untransformed it would lie at 2 asin(0.05) = 5.7320 degrees, level with the other
  // two.
  EXPECT_EQ(rs.obs.back().h, (sxredux::rvec3{1, 0, 0}));
  EXPECT_NEAR(rs.obs.back().key, 11.4783, 1e-4);
  // With a transformation to come, non-integral indices stay as read.
  r = read_job("CELL 10 10 10 90 90 90\nWAVE 1.0\nHKL_T 1\nTRANS 2 0 0 0 1 0 0 0 1\n",
               "0.5 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  ASSERT_FALSE(r.stopped) << r.console;
  EXPECT_FALSE(has(r.console, "Removed"));
  EXPECT_TRUE(std::any_of(rs.obs.begin(), rs.obs.end(), [](const auto& o) { return o.h[0] == 0.5f; }));
  // With a propagation vector they make the run use real indices.
  r = read_job("CELL 10 10 10 90 90 90\nWAVE 1.0\nHKL_T 1\nKVEC 0.5 0 0\n", "1.5 0 0 10 1\n0 1 0 10 1\n0 0 1 10 1\n");
  ASSERT_FALSE(r.stopped) << r.console;
  EXPECT_TRUE(rs.real_indices);
}

TEST(Layouts, EqualKeysKeepBothObservations) {
  scratch work("ties");
  const auto r = read_job("HKL_T 4\n", sxredux_test::coll5_line(1, 1, 0, 0, 10, 1, 20.0) +
                                           sxredux_test::coll5_line(2, 0, 1, 0, 20, 1, 20.0) +
                                           sxredux_test::coll5_line(3, 0, 0, 1, 30, 1, 5.0));
  ASSERT_EQ(rs.obs.size(), 3u) << r.console;
  EXPECT_EQ(rs.obs[0].numor, 3);
  EXPECT_EQ(rs.obs[1].key, rs.obs[2].key);
  // The numbers 1 and 2 add up to 3 in either order, so the test asks that both are kept and not
  // which comes first.
  EXPECT_EQ(rs.obs[1].numor + rs.obs[2].numor, 3);
}

// Neither line of the file holds a format in parentheses, so the numbers in the second are not
// read and the run stops on the count.
TEST(Layouts, AnSxdHeaderWithoutAFormatLineReadsNothing) {
  scratch work("sxd_no_format");
  const auto r = read_job("CELL 5 5 5 90 90 90\nHKL_T 7\n", "header\n    1    0    0  10.0  1.0\n");
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(has(r.console, " => The number of reflections is TOO LOW! ... there is a problem!\n"));
}

TEST(Layouts, MoreThanTheCapacityStopsNamingTheLimit) {
  scratch work("capacity");
  const auto write_lines = [](int n) {
    // Opening the stream empties the old file, and leaving the lambda closes it before the job is
    // read. The third index stays 1, so no line is 0 0 0; the indices repeat after 35 lines, which
    // does not matter because reading keeps repeats.
    std::ofstream f("job.hkl");
    for (int i = 0; i < n; ++i) f << (i % 7) << " " << (i % 5) << " 1 10 1\n";
  };
  const std::string red = "title\nFILE  job.hkl\nCODE  job\nCELL 20 20 20 90 90 90\nWAVE 1.0\nHKL_T 1\n";
  sxredux_test::write_file("job.red", red);
  // Exactly the capacity must pass and one more must stop. The message below spells the limit as
  // 400000, so it has to change together with max_observations.
  write_lines(sxredux::max_observations);
  auto r = sxredux_test::read_written_job();
  // Only the first 2000 characters are shown, to keep a failure report short.
  EXPECT_FALSE(r.stopped) << r.console.substr(0, 2000);
  EXPECT_EQ(static_cast<int>(rs.obs.size()), sxredux::max_observations);
  write_lines(sxredux::max_observations + 1);
  r = sxredux_test::read_written_job();
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(has(r.console, " => More than 400000 reflections in the file: the program holds at most 400000 observations!\n"));
}

}  // namespace
