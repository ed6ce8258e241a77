// The constant-time normalisation of a multi-scan UXD file (scans of 1 s and 3 s over
// overlapping ranges) against numpy's recomputation (tests/data/readers/two_times.numpy,
// written by tools/make_plotvue_uxd_normalisation.py): the common time, the point count and
// every row of the merged file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_fixture.h"
#include "plotvue_params.h"
#include "pvu_file.h"

using plotvue_params::pv;

namespace {

struct row {
  double x, y, s;
};

}  // namespace

class UxdNormalisationNumpy : public export_test::export_fixture {};

TEST_F(UxdNormalisationNumpy, MergedFileIsNumpysRecomputation) {
  const std::string data = std::string(PLOTVUE_DATA) + "/readers/";
  std::ifstream want_in(data + "two_times.numpy");
  double time = 0;
  int points = 0, rows = 0;
  std::string word, line;
  std::getline(want_in, line);  // heading
  want_in >> word >> time >> word >> points >> word >> rows;
  std::vector<row> want(static_cast<std::size_t>(rows));
  for (auto& r : want) want_in >> r.x >> r.y >> r.s;
  ASSERT_TRUE(want_in) << "two_times.numpy";

  const auto uxd = data_ / "two_times.uxd";
  std::filesystem::copy_file(data + "two_times.uxd", uxd);
  pv.data_CPS = false;
  pvu_file::uxd_cps_asked = true;
  pv.Npat = pv.nb_pattern_to_plot = 0;
  pv.file_name = uxd.string();
  pv.Num_file_format = 56;
  lecture_fichier();
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.Npat, 3);
  ASSERT_TRUE(export_test::command(608));

  std::ifstream got_in(data_ / "two_times_INSTRM10.dat");
  std::vector<row> got;
  double got_time = 0;
  int got_points = 0;
  while (std::getline(got_in, line)) {
    if (line.starts_with("! data are normalised to a constant acquisition time:"))
      std::istringstream(line.substr(54)) >> got_time;
    else if (line.starts_with("! total number of points     :"))
      std::istringstream(line.substr(31)) >> got_points;
    else if (!line.starts_with("!")) {
      row r{};
      std::istringstream(line) >> r.x >> r.y >> r.s;
      got.push_back(r);
    }
  }
  EXPECT_NEAR(got_time, time, 0.005);  // F8.2
  EXPECT_EQ(got_points, points);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k + 1));
    // F15.5 in the file: half a unit of the 5th decimal, and 1e-5 relative.
    EXPECT_NEAR(got[k].x, want[k].x, 1e-5);
    EXPECT_NEAR(got[k].y, want[k].y, 6e-6 + 1e-5 * std::fabs(want[k].y));
    EXPECT_NEAR(got[k].s, want[k].s, 6e-6 + 1e-5 * std::fabs(want[k].s));
  }
  // The merged pattern is loaded in place of the scans.
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.nombre_de_points(1), rows);
}
