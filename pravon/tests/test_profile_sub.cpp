// The phase contribution files (.sub): their names, layouts and the sum of
// the phases' files, which gives the calculated profile (each file with the
// background when Ipr > 2).
#include <gtest/gtest.h>

#include <sstream>

#include "pravon_inout.h"
#include "profile_test_support.h"

namespace {

using namespace profile_test;

const std::string case_path = std::string(TESS_DATA_DIR) + "/pravon/profile/two_phases.case";

class PhaseFiles : public pravon_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    ASSERT_TRUE(fortio::open(7, "job.out", fortio::file_status::replace).ok());
    load_case(case_path);
    pravon_inout::job_code = "abc";
    pat().Job = 2;
    rs().phase[1].phase_name = "Tetragonal phase";
    rs().phase[2].phase_name = "A cubic phase with a name longer than thirty characters";
    // The strain term of the pseudo-Voigt's eta, which the files include.
    slot(2, ps::LorStr).value = 0.5f;
    for (int i = 1; i <= pat().NPTS; ++i) pp::BK(i, 1) = 40.0f + 0.1f * static_cast<float>(i % 13);
    cycle(true);
    for (int i = 1; i <= pat().NPTS; ++i) yc_.push_back(pp::YC(i, 1));
  }
  // The intensities of a file of equal steps (10 I8 per line after the header).
  std::vector<double> read_equal_steps(const std::string& name, std::string& header) {
    const auto lines = pravon_test::file_lines(name);
    EXPECT_FALSE(lines.empty());
    header = lines.empty() ? "" : lines[0];
    std::vector<double> v;
    for (std::size_t k = 1; k < lines.size(); ++k) {
      EXPECT_LE(lines[k].size(), 80u);
      EXPECT_EQ(lines[k].size() % 8, 0u);
      for (std::size_t c = 0; c + 8 <= lines[k].size(); c += 8) v.push_back(std::stod(lines[k].substr(c, 8)));
    }
    return v;
  }
  std::vector<float> yc_;
};

TEST_F(PhaseFiles, PhasesAddUpToTheCalculatedProfile) {
  for (int ipr : {2, 3}) {
    pat().Ipr = ipr;
    std::vector<double> sum(yc_.size(), 0.0);
    for (int ph = 1; ph <= 2; ++ph) {
      EXPECT_EQ(sub_profile(1, ph), 0);
      std::string header;
      const auto v = read_equal_steps("abc" + std::to_string(ph) + ".sub", header);
      ASSERT_EQ(v.size(), yc_.size());
      for (std::size_t i = 0; i < v.size(); ++i) sum[i] += v[i] - (ipr > 2 ? backa(static_cast<int>(i) + 1, 1) : 0.0);
    }
    for (std::size_t i = 0; i < yc_.size(); ++i) EXPECT_NEAR(sum[i], yc_[i], 1.5) << "Ipr " << ipr << " point " << i + 1;
  }
}

TEST_F(PhaseFiles, HeadersNamesAndLayouts) {
  global(gs::Zero).value = 0.05f;
  pat().Ipr = 2;
  sub_profile(1, 2);
  std::string header;
  read_equal_steps("abc2.sub", header);
  EXPECT_EQ(header, "   19.9500  0.020000   79.9500   ! Phase No:   2 A cubic phase with a name long");
  // Tabulated X: one point per line.
  pat().const_step = 0;
  sub_profile(1, 1);
  const auto lines = pravon_test::file_lines("abc1.sub");
  ASSERT_EQ(lines.size(), yc_.size() + 1);
  EXPECT_EQ(lines[0], "! Phase No:   1 Tetragonal phase              ");  // the name in 30 columns
  EXPECT_EQ(lines[1].substr(0, 14), "     20.000000");
  EXPECT_EQ(lines[1].size(), 28u);
  // Several patterns: the pattern suffix; 25 points take three lines.
  pravon_inout::openfile(1000, 1, 1);
  grid(20.0f, 0.02f, 20.48f);
  pat().const_step = 1;
  sub_profile(1, 2);
  const auto multi = pravon_test::file_lines("abc2_1.sub");
  ASSERT_EQ(multi.size(), 4u);
  EXPECT_EQ(multi[1].size(), 80u);
  EXPECT_EQ(multi[3].size(), 40u);
}

TEST_F(PhaseFiles, AnUnwritableFileStops) {
  std::filesystem::create_directory("abc1.sub");
  bool stopped = false;
  const auto lines = refl_test::run_captured([&] { sub_profile(1, 1); }, &stopped);
  EXPECT_TRUE(stopped);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " => Error opening file: abc1.sub Unit:23");
}

}  // namespace
