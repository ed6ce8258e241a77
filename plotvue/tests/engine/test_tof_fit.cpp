// One time-of-flight fit run: the synthetic pattern of examples/plotvue refits to the
// parameters it was made with, from its input file; the refusals that name their limit;
// weights of points without a sigma; a perfect fit reported as any other.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_fit_input.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace td = tof_diffraction;

namespace {

// Puts the one block of a time-of-flight input file into the fit state.
void load_input_file(const std::string& path) {
  td::reset();
  ASSERT_TRUE(pvu_fit_input::apply_tof_block(plotvue_test::read_tof_block(path)));
}

std::vector<double> read_truth() {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/tof/synthetic_truth.txt");
  std::vector<double> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int i = 0;
    double x = 0;
    std::istringstream(line) >> i >> x;
    v.push_back(x);
  }
  return v;
}

class TofFit : public plotvue_test::reading_test {
 protected:
  void SetUp() override {
    reading_test::SetUp();
    pvu_tof_fit::ui = {};
    pvu_tof_fit::ui.results = [this](int n, float chi2) {
      results_n = n;
      results_chi2 = chi2;
    };
  }
  // The example pattern copied into the scratch folder and read, its input file loaded.
  void load_example() {
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/tof_synthetic.xy", dir_ / "tof_synthetic.xy");
    ASSERT_TRUE(read("tof_synthetic.xy", 1));
    load_input_file(std::string(EXAMPLES_DIR) + "/tof_synthetic.pik");
    pv.fit_file_name = "tof_synthetic.xy";
    pv.fit_from_pik = true;
  }
  int results_n = -1;
  float results_chi2 = -1;
};

}  // namespace

TEST_F(TofFit, SyntheticPatternRefitsToItsParameters) {
  load_example();
  const auto truth = read_truth();
  ASSERT_EQ(truth.size(), static_cast<std::size_t>(td::parameter_count(2, 3)));
  int ierr = 0;
  pvu_tof_fit::tof_profile_fitting(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(td::c.reached);
  EXPECT_EQ(td::c.npvar, 12);
  // The range moves to the first and last points inside it, and so do the outer
  // background points.
  EXPECT_FLOAT_EQ(td::tof_init, 9300.0f);
  EXPECT_FLOAT_EQ(td::tof_fin, 10400.0f);
  EXPECT_EQ(results_n, 551);
  EXPECT_NEAR(results_chi2, 1.0f, 0.2f);  // noise of sigma sqrt(counts)
  for (int i = 0; i < td::vs.np; ++i) {
    if (td::vs.code[i] == 0) {
      EXPECT_EQ(td::vs.spv[i], 0.0f);
      continue;
    }
    SCOPED_TRACE(td::vs.nampar[i]);
    EXPECT_GT(td::vs.spv[i], 0.0f);
    EXPECT_NEAR(td::vs.pv[i], truth[i], 4.0 * td::vs.spv[i]);
  }
  const std::string listing = read_file("tof_synthetic_PF.OUT");
  EXPECT_NE(listing.find("                  --- PROGRAM: TIMEMOD ---\n"), std::string::npos);
  EXPECT_NE(listing.find(" => TITLE: tof_synthetic.xy\n"), std::string::npos);
  EXPECT_NE(listing.find(" => TOF(init)       :       9300.000\n"), std::string::npos);
  EXPECT_NE(listing.find(" => Global-Alpha      0.040000  1\n"), std::string::npos);
  EXPECT_NE(listing.find("   9503.000000     160000.00      0.000000      0.000000      0.000000      0.000000      1 1 0 0 0 0\n"),
            std::string::npos);
  EXPECT_NE(listing.find(" => Total number of refined parameters:   12\n"), std::string::npos);
  EXPECT_NE(listing.find("Convergence reached"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "tof_synthetic_PF.REF"));
  EXPECT_FALSE(fortio::is_open(7));
}

TEST_F(TofFit, RefusalsNameTheirLimit) {
  struct row {
    const char* what;
    int nbac, npeak;
    float tof_init, tof_fin;
    const char* box;
  } rows[] = {
      {"83 peaks: 506 parameters", 2, 83, 9300, 10400, "at most 500 can be refined"},
      {"one background point", 1, 3, 9300, 10400, "2 to 64 background points"},
      {"range outside the data", 2, 3, 20000, 21000, "0 data points in the TOF range"},
      {"fewer points than parameters", 2, 3, 9300, 9310, "6 data points in the TOF range for 12"},
  };
  load_example();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    realwin::headless::clear_transcript();
    std::filesystem::remove(dir_ / "tof_synthetic_PF.OUT");
    load_input_file(std::string(EXAMPLES_DIR) + "/tof_synthetic.pik");
    td::nbac = r.nbac;
    pv.npeak = r.npeak;
    td::tof_init = r.tof_init;
    td::tof_fin = r.tof_fin;
    results_n = -1;
    int ierr = 0;
    pvu_tof_fit::tof_profile_fitting(ierr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(results_n, -1);
    EXPECT_NE(boxes_text().find(r.box), std::string::npos) << boxes_text();
    for (int u : {7, 15}) EXPECT_FALSE(fortio::is_open(u));
  }
}

TEST_F(TofFit, PointsWithoutSigmaWeighOne) {
  write_file("flat.xy", "9000 10 0\n9002 12 1e-6\n9004 14 2\n9006 16 0.5\n");
  ASSERT_TRUE(read("flat.xy", 1));
  td::reset();
  td::nbac = 2;
  td::tof_init = 9001;
  td::tof_fin = 9010;
  // The reader's sigmas, whatever it makes of a zero, then the run's own rule.
  pv.sigY(2, 1) = 0.0f;
  pv.sigY(3, 1) = 1.0e-5f;
  EXPECT_EQ(pvu_tof_fit::take_fit_points(), 3);
  EXPECT_EQ(pvu_tof_fit::wf, (std::vector<float>{1.0f, 1.0f, 4.0f}));
  EXPECT_FLOAT_EQ(td::tof_init, 9002.0f);
  EXPECT_FLOAT_EQ(td::bac_pos[1], 9006.0f);
}

TEST_F(TofFit, PerfectFitIsReported) {
  // A pattern made by the model itself, fitted from its own parameters: chi-square 0.
  load_example();
  td::vs.np = td::parameter_count(2, 3);
  const auto truth = read_truth();
  for (int i = 0; i < td::vs.np; ++i) td::vs.pv[i] = static_cast<float>(truth[i]);
  td::bac_pos[0] = 9300;
  td::bac_pos[1] = 10400;
  std::vector<float> a;
  for (int i = 0; i < td::vs.np; ++i)
    if (td::vs.code[i] != 0) a.push_back(td::vs.pv[i]);
  for (int i = 1; i <= pv.nombre_de_points(1); ++i) {
    float y = 0;
    td::sum_jorgensen_vondreele_peaks(i, pv.X(i, 1), y, a, {});
    pv.tmp_Y(i) = y;
  }
  int ierr = 0;
  pvu_tof_fit::tof_profile_fitting(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(results_chi2, 1.0e-5f);
  EXPECT_EQ(results_n, 551);
}
