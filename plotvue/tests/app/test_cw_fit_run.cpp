// The constant-wavelength fit run and the road after the automatic peak search on the
// silicon example: the listing of "_PF.OUT", the chi-square window, the marked range, the
// "Continue ?" loop, and the runs the fit refuses.
#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_cw_model.h"
#include "pvu_file.h"
#include "realwin_headless.h"

namespace {

namespace cw = cw_diffraction_pv;
namespace hl = realwin::headless;
using plotvue_params::pv;

class CwFitRun : public plot_test::plot_fixture {
 protected:
  // si_cu.xy read from the scratch folder (so that the raw copy a run restores holds it),
  // then the automatic peak search over it.
  void searched_silicon() {
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/si_cu.xy", dir_ / "data" / "si_cu.xy",
                               std::filesystem::copy_options::overwrite_existing);
    pv.file_name = (dir_ / "data" / "si_cu.xy").string();
    pv.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(pv.Lecture_ok);
    silicon_peaks();
    pv.my_diffracto(1) = 1;
    cw::c = {};
    plotvue_standins::standin_calls().clear();
    hl::clear_transcript();
  }
  std::string listing() const { return read_file((dir_ / "data" / "si_cu_PF.OUT").string()); }
  static int count_lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
    return n;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
};

// Road 2: command 611 fits the searched peaks at once (20 cycles), writes the listing
// and the cycle summaries, adds the fitted range to the marked ranges and hands the
// results over.
TEST_F(CwFitRun, AfterThePeakSearchFitsAtOnce) {
  searched_silicon();
  const int npeak = pv.npeak;
  const int ranges = pv.nb_angular_ranges;
  hl::script().message_box(realwin::id_ok);  // " Convergence Reached! "
  int command = 611, window = 0, wparam = 0, lparam = 0;
  rw_control(command, window, wparam, lparam);
  EXPECT_EQ(cw::c.icyc, 20);
  EXPECT_TRUE(cw::c.reached);
  EXPECT_EQ(cw::npeakx, npeak);
  EXPECT_EQ(cw::vs.np, 9 + cw::n_ba + 4 * npeak);
  const std::string out = listing();
  EXPECT_EQ(out.rfind(" \n \n            ------------------------------------ \n"
                      "                  --- PROGRAM: PEAKMOD ---\n",
                      0),
            0u)
      << out.substr(0, 300);
  // The pattern's title in its 256 characters, blanks and all, in the listing and the
  // title record of "_PF.REF"; the chi-square window shows it without them.
  const std::string title = " => TITLE: si_cu.xy" + std::string(256 - 8, ' ') + "\n";
  EXPECT_NE(out.find("\n\n" + title), std::string::npos);
  EXPECT_EQ(read_file((dir_ / "data" / "si_cu_PF.REF").string()).substr(0, 1 + title.size()), "\n" + title);
  EXPECT_NE(out.find(" => Marquardt Least Squares Fitting for  20 cycles"), std::string::npos);
  EXPECT_NE(out.find(" => Final value of Chi2: "), std::string::npos);
  // Intensities are the refined values of the search's start: every one positive.
  for (int k = 1; k <= npeak; ++k) EXPECT_GT(cw::vs.pv[static_cast<std::size_t>(9 + cw::n_ba + 4 * (k - 1) + 1)], 0.0f);
  // The chi-square window: the title, a blank line, the cycle summaries.
  const auto lines = realwin::scroll_lines(pv.peakmod_chi2_window);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " TITLE: si_cu.xy");
  EXPECT_EQ(lines[2].rfind(" => Cycle No.:    1  Chi2 =", 0), 0u) << lines[2];
  EXPECT_EQ(plotvue_test::transcript_lines_with(" Convergence Reached! ").size(), 1u);
  EXPECT_EQ(pv.nb_angular_ranges, ranges + 1);
  EXPECT_EQ(pv.ALOW(pv.nb_angular_ranges), cw::ain);
  EXPECT_EQ(pv.AHIGH(pv.nb_angular_ranges), cw::afin);
  // The result files, read back for display: the peak search's road shows the fit result
  // file, not the fit's own plot.
  EXPECT_TRUE(exists("data/si_cu_PF.XRF"));
  EXPECT_TRUE(exists("data/si_cu_PF.new"));
  EXPECT_TRUE(exists("data/si_cu_PF.REF"));
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_FALSE(exists("pvu_fit.dom"));
}

// A listing that cannot be written whole (here on a full device) is said, as the result
// files' failed writes are.
TEST_F(CwFitRun, AListingThatCannotBeWrittenIsSaid) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  searched_silicon();
  std::filesystem::create_symlink("/dev/full", dir_ / "data" / "si_cu_PF.OUT");
  hl::script().message_box(realwin::id_ok).message_box(realwin::id_ok);
  int command = 611, window = 0, wparam = 0, lparam = 0;
  rw_control(command, window, wparam, lparam);
  EXPECT_TRUE(cw::c.reached);
  const auto said = plotvue_test::transcript_lines_with("title=\"File not written\"");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("si_cu_PF.OUT !"), std::string::npos) << said[0];
  EXPECT_TRUE(exists("data/si_cu_PF.XRF"));
}

// Road 1: the driver of picked peaks shows the parameter dialog; its Fit runs the fit,
// which writes the result files and plots its own result; the next dialog keeps the
// values (peakmod_again).
TEST_F(CwFitRun, InteractiveRoadFitsFromTheDialog) {
  searched_silicon();
  pv.peak_search = false;
  pv.peakmod_again = false;
  pv.scroll_name.irf = "loaded.irf";  // a resolution file is loaded: no file dialog
  cw::c.icyc = 20;
  pv.fit_file_name = pv.data_file(1).name;
  hl::script().dialog(realwin::id_ok).message_box(realwin::id_ok).message_box(realwin::id_ok);
  cwl_peakmod_procedure();
  EXPECT_TRUE(pv.peakmod_again);
  EXPECT_FALSE(pv.peakmod_calcul);
  EXPECT_TRUE(exists("data/si_cu_PF.XRF"));
  EXPECT_TRUE(exists("data/si_cu_PF.OUT"));
  EXPECT_TRUE(exists("pvu_fit.dom"));  // the fit's own plot
}

// Without convergence the run asks "Continue ?": Yes starts the optimizer again from the
// values reached, No ends with the results.
TEST_F(CwFitRun, ContinueAsksUntilNo) {
  searched_silicon();
  pv.peak_search = false;  // a fit of picked peaks: the run plots its result
  cw::c.icyc = 1;
  cw::vs.code = {};
  // Positions and widths refined from far: one cycle does not converge.
  cw::vs.code[5] = 1;
  for (int k = 1; k <= pv.npeak; ++k) cw::vs.code[static_cast<std::size_t>(9 + cw::n_ba + 4 * (k - 1))] = 1;
  hl::script().message_box(realwin::id_yes).message_box(realwin::id_no);
  int ierr = 0;
  pv.fit_file_name = pv.data_file(1).name;
  cwl_profile_fitting(ierr);
  EXPECT_FALSE(cw::c.reached);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Continue ?").size(), 2u);
  EXPECT_EQ(count_lines(listing(), " => Marquardt Least Squares Fitting for   1 cycles"), 2);
  EXPECT_TRUE(exists("data/si_cu_PF.XRF"));
  EXPECT_TRUE(exists("pvu_fit.dom"));  // the fit's own plot
  EXPECT_EQ(hl::script_errors(), 0);
}

// Data that the model describes exactly: chi-square falls below 1.0E-5, and the run still
// ends as a converged fit whose results are written and shown.
TEST_F(CwFitRun, PerfectFitWritesItsResults) {
  cw::n_ba = 2;
  cw::bac_pos[0] = 27.0f, cw::bac_pos[1] = 30.0f;
  cw::ain = 27.0f, cw::afin = 30.0f;
  cw::jobtyp = 2;
  cw::rla = 1.0f;
  pv.npeak = 1;
  auto& vs = cw::vs;
  vs = {};
  vs.np = 15;
  vs.pv[5] = 0.01f, vs.pv[7] = 0.5f, vs.pv[9] = 5.0f, vs.pv[10] = 5.0f;
  vs.pv[11] = 28.5f, vs.pv[12] = 100.0f;
  std::vector<float> a(vs.pv.begin(), vs.pv.begin() + 15);
  for (auto& c : vs.code) c = 1;  // every value free for this evaluation
  std::ostringstream text;
  for (int i = 0; i <= 300; ++i) {
    const float x = 27.0f + 0.01f * static_cast<float>(i);
    float y = 0;
    cw::sum_pv_peaks(i + 1, x, y, a, {});
    text << fortio::edit("F10.3", x) << fortio::edit("F16.8", y) << "\n";
  }
  vs.code = {};
  vs.code[12] = 1;  // the intensity refined from 90
  vs.pv[12] = 90.0f;
  write_file("data/exact.xy", text.str());
  pv.file_name = (dir_ / "data" / "exact.xy").string();
  pv.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(pv.Lecture_ok);
  pv.num_file_on_screen = 1;
  pv.X_space = 1;
  pv.fit_file_name = pv.file_name;
  cw::c = {};
  cw::c.icyc = 10;
  hl::script().message_box(realwin::id_ok);  // " Convergence Reached! "
  int ierr = 0;
  cwl_profile_fitting(ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(cw::c.reached);
  EXPECT_NEAR(vs.pv[12], 100.0f, 1e-3f);
  EXPECT_NE(read_file((dir_ / "data" / "exact_PF.OUT").string()).find(" => Final value of Chi2:    0.00000"),
            std::string::npos);
  EXPECT_TRUE(exists("data/exact_PF.XRF"));
  EXPECT_TRUE(exists("data/exact_PF.new"));
  EXPECT_EQ(hl::script_errors(), 0);
}

// A run the fit cannot take says why and fits nothing.
TEST_F(CwFitRun, RefusesRunsItCannotFit) {
  struct refusal_case {
    const char* what;
    float ain, afin;
    int n_ba;
    const char* message;
  };
  for (const refusal_case& t : {refusal_case{"empty region", 200.0f, 210.0f, 2, " => No data point in the fitted region"},
                                refusal_case{"too many parameters", 20.0f, 120.0f, 100,
                                             "exceed 500"}}) {
    fresh();
    searched_silicon();
    cw::ain = t.ain, cw::afin = t.afin;
    if (t.n_ba == 100) {
      cw::n_ba = 100;
      for (int j = 0; j < 100; ++j) cw::bac_pos[static_cast<std::size_t>(j)] = 20.0f + j;
      pv.npeak = 99;
    }
    const auto before = cw::vs;
    hl::script().message_box(realwin::id_ok);
    int ierr = 0;
    pv.fit_file_name = pv.data_file(1).name;
    cwl_profile_fitting(ierr);
    EXPECT_EQ(plotvue_test::transcript_lines_with(t.message).size(), 1u) << t.what;
    EXPECT_FALSE(exists("data/si_cu_PF.XRF")) << t.what;
    EXPECT_EQ(cw::vs.pv, before.pv) << t.what;
    EXPECT_FALSE(cw::c.reached) << t.what;
    EXPECT_LE(cw::vs.np, 500) << t.what;  // never beyond the vector
  }
}

}  // namespace
