// The time-of-flight fit in the program: the result files of a fit of the synthetic
// example (_PF.new, _TOF.prf read back by the profile reader, the block of _PF.REF), the
// result window and plot, the dialog's readings and requests, the driver's loop and the
// picking.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "plot_fixture.h"
#include "tof_fit_fixture.h"
#include "pvu_mouse.h"
#include "pvu_prf.h"
#include "pvu_tof.h"
#include "pvu_tof_fit.h"
#include "pvu_tof_model.h"

namespace td = tof_diffraction;
using plot_test::pv;

namespace {

class TofResults : public plot_test::plot_fixture {
 protected:
  // The example read as pattern 1 (from the scratch folder) with its input file's block.
  void load_example() {
    tof_fit_test::load_example(dir_);
    pv.fit_file_name = "tof_synthetic.xy";
    pv.fichier_reduit = "tof_synthetic.xy";
  }
  // One fit on the interactive road's conditions (result plot included).
  void fit() {
    pvu_tof::install_fit_ui();
    int ierr = 0;
    pvu_tof_fit::tof_profile_fitting(ierr);
    ASSERT_EQ(ierr, 0);
  }
  std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(dir_ / file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
};

}  // namespace

TEST_F(TofResults, FitWritesItsFilesAndTheProfileReadsBack) {
  load_example();
  fit();
  const auto pik = lines_of("tof_synthetic_PF.new");
  ASSERT_GE(pik.size(), 20u);
  EXPECT_EQ(pik[0], "TITLE: tof_synthetic.xy");
  EXPECT_EQ(pik[2].substr(0, 30), "      9300.0000     10400.0000");
  EXPECT_EQ(pik[2].substr(30), "     2     3    30    10     1     0     0    50     0    30");
  EXPECT_EQ(pik[3], "   7000.000000  <=  d to T.O.F. coefficient");
  // The refined block reads back as the fit state it came from.
  const auto refit = plotvue_test::read_tof_block((dir_ / "tof_synthetic_PF.new").string());
  EXPECT_NEAR(refit.peaks[2].values[0], td::vs.pv[6 + 2 + 12], 1e-3);
  EXPECT_EQ(refit.global_code, (std::array<int, 6>{1, 1, 0, 1, 0, 1}));

  const auto prf = lines_of("tof_synthetic_TOF.prf");
  ASSERT_EQ(prf.size(), 4u + 551u);
  EXPECT_EQ(prf[1], "  1    551     1.00000     1.00000     0.00000  7000.00000     0.00000    1");
  EXPECT_EQ(prf[2], "    3    0    0");
  EXPECT_EQ(prf[3], " T.O.F.\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
  // Points 1..3 carry a peak position (the counts reach 3000: two decimals).
  EXPECT_EQ(std::count(prf[4].begin(), prf[4].end(), '\t'), 8);
  EXPECT_EQ(prf[4].substr(0, 12), "   9300.0000");
  EXPECT_NE(prf[4].find("\t(  0  0  0)\t  0"), std::string::npos) << prf[4];
  EXPECT_EQ(std::count(prf[7].begin(), prf[7].end(), '\t'), 4);
  EXPECT_EQ(prf[7].substr(12, 9).find('.'), 6u);  // f8.2

  // The profile reader takes the file as a refinement profile: observed, calculated,
  // difference and the three peak marks.
  pv.file_name = "tof_synthetic_TOF.prf";
  pv.Num_file_format = pv.prof_fit_format.Pravon;
  pv.Npat = 0;
  lecture_rietveld_file();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.nombre_de_points(1), 551);
  EXPECT_NEAR(pv.X(1, 1), 9300.0f, 1e-3);
  EXPECT_NEAR(pv.Y(200, 1), pvu_tof_fit::fobs[199], 0.01f);
  EXPECT_NEAR(pv.Y(200, 2), pvu_tof_fit::fcalc[199], 0.01f);

  // _PF.REF: the title record, the column line and two records per peak.
  const auto ref = lines_of("tof_synthetic_PF.REF");
  ASSERT_EQ(ref.size(), 2u + 1u + 6u);
  EXPECT_EQ(ref[0], "");
  EXPECT_EQ(ref[1].substr(0, 11), " => TITLE: ");
  EXPECT_EQ(ref[2].substr(0, 28), "!    TOF-Bragg          d(A)");
  EXPECT_EQ(ref[3].size(), 13u * 14u);
  EXPECT_EQ(ref[4].size(), 42u);
}

// The listing and the appended block of _PF.REF are written record by record: a write
// that fails on either (here on a full device) is said, naming the file.
TEST_F(TofResults, AListingThatCannotBeWrittenIsSaid) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::string name : {"tof_synthetic_PF.OUT", "tof_synthetic_PF.REF"}) {
    SCOPED_TRACE(name);
    fresh();
    load_example();
    std::filesystem::remove(dir_ / name);  // a whole file of the first row's run
    std::filesystem::create_symlink("/dev/full", dir_ / name);
    fit();
    const auto said = plotvue_test::transcript_lines_with("title=\"File not written\"");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(name + " !"), std::string::npos) << said[0];
    std::filesystem::remove(dir_ / name);
  }
}

TEST_F(TofResults, ResultWindowAndPlot) {
  load_example();
  pv.fit_from_pik = false;
  fit();
  const std::string all = joined(realwin::scroll_lines(pv.peakmod_text_window));
  EXPECT_NE(all.find("\n! TOF(init)    TOF(fin)    No. of Peaks\n   9300.0000  10400.0000        3\n"),
            std::string::npos) << all;
  EXPECT_NE(all.find("tof_synthetic_PF.ref:  refined profile parameters (positions, intensities, H ... )"),
            std::string::npos);
  EXPECT_NE(all.find("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2"), std::string::npos);
  // Observed, calculated, difference and the peak marks.
  EXPECT_EQ(pv.Npat, 4);
  EXPECT_EQ(pv.data_file(1).title, "Yobs");
  EXPECT_EQ(pv.data_file(2).title, "pvu_fit.cal");
  EXPECT_EQ(pv.data_file(3).title, "Yobs-Ycalc");
  EXPECT_EQ(pv.data_file(4).title, "peaks positions");
  EXPECT_EQ(pv.nombre_de_points(4), 3);
  EXPECT_EQ(pv.pattern(4).type, 8);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "pvu_fit.cal"));
  // The chi-square window got the title and the cycle summaries.
  const auto chi = realwin::scroll_lines(pv.peakmod_chi2_window);
  ASSERT_GE(chi.size(), 3u);
  EXPECT_EQ(chi[0], " TITLE: tof_synthetic.xy");
  EXPECT_EQ(chi[1].substr(0, 19), " => Cycle No.:    1");
}

TEST_F(TofResults, ProfileDecimalsFollowTheLargestCount) {
  td::reset();
  td::nbac = 2;
  td::bac_pos[0] = 1000;
  td::bac_pos[1] = 2000;
  td::npeakx = 0;
  struct row {
    float ymax;
    std::size_t point;  // position of the decimal point in the Yobs field
  } rows[] = {{99.99f, 3}, {100.0f, 4}, {9999.0f, 5}, {10000.0f, 6}, {99999.0f, 6}};
  for (const auto& r : rows) {
    const float x[2] = {1000, 2000}, y[2] = {1, r.ymax}, yc[2] = {1, 1};
    const auto lines = pvu_tof::tof_prf_lines(2, x, y, yc);
    const std::string field = lines[5].substr(13, 8);
    EXPECT_EQ(field.find('.'), r.point) << r.ymax << " '" << field << "'";
  }
  float x[2] = {1000, 2000}, y[2] = {1, 100000.0f}, yc[2] = {1, 1};
  EXPECT_EQ(pvu_tof::tof_prf_lines(2, x, y, yc)[5].substr(13, 8), " 100000.");
}

namespace hl = realwin::headless;

namespace {

// Two peaks at 9500 and 9800 in 9300..10400, dtt 7000, the codes of a fresh fit.
void two_peaks() {
  td::reset();
  ASSERT_TRUE(pvu_fit_input::apply_tof_block(plotvue_test::read_tof_block(std::string(EXAMPLES_DIR) + "/tof_synthetic.pik")));
  pv.npeak = 2;
  td::vs.np = td::parameter_count(2, 2);
}

std::string boxes() {
  std::string s;
  for (const auto& l : plotvue_test::transcript_lines_with("message_box")) s += l + "\n";
  return s;
}

}  // namespace

TEST_F(TofResults, DialogWithoutCoefficientAsksAgain) {
  two_peaks();
  pv.num_file_on_screen = 1;
  hl::script().dialog(realwin::id_ok, {hl::set_text(6, " ")});
  tof_dialog_box_peakmod_parameters();
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_FALSE(pv.peakmod_calcul || pv.add_peaks || pv.load_irf_file);
  EXPECT_EQ(pv.p1(1), 0.0f);  // read before the refusal
  EXPECT_NE(boxes().find("d to TOF coefficient must absolutely be entered !"), std::string::npos) << boxes();
}

TEST_F(TofResults, DialogReadsRowsAndDropsPeaksWithTheirCodes) {
  two_peaks();
  pv.peakmod_again = true;
  // Items for two peaks: peak k's edits at 38 + 13(k-1) + 1 + 2j, its ticks one further,
  // the cycles field 65, the stay ticks 70 and 71.
  hl::script().dialog(realwin::id_ok, {hl::set_text(39, "9300"),           // peak 1 at Xmin: dropped
                                       hl::set_value(40, 1), hl::set_value(44, 0),
                                       hl::set_text(52, "9810.5"), hl::set_text(58, "-0.002"),
                                       hl::set_value(53, 1), hl::set_value(55, 0), hl::set_value(57, 1), hl::set_value(59, 1),
                                       hl::set_value(30, 1),                // Global_eta refined
                                       hl::set_text(65, "150")});
  tof_dialog_box_peakmod_parameters();
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_TRUE(pv.peakmod_calcul);
  ASSERT_EQ(pv.npeak, 1);
  EXPECT_EQ(pv.peakmod_selected_point, 4);
  EXPECT_EQ(td::c.icyc, 99);
  EXPECT_EQ(td::vs.code[5], 1);
  const int m = 6 + 2;  // the remaining peak moved up to the first row, with its codes
  EXPECT_FLOAT_EQ(td::vs.pv[m], 9810.5f);
  EXPECT_FLOAT_EQ(td::vs.pv[m + 3], -0.002f);  // its alpha shift
  EXPECT_EQ(td::vs.code[m], 1);
  EXPECT_EQ(td::vs.code[m + 2], 1);
  EXPECT_EQ(td::vs.code[m + 3], 1);
  EXPECT_EQ(td::vs.code[m + 1], 0);
  EXPECT_FLOAT_EQ(td::bac_pos[1], 10400.0f);
}

TEST_F(TofResults, ResolutionValuesOnlyWhenAFileWasRead) {
  two_peaks();
  pv.alfa0 = 0.01f, pv.alfa1 = 0.05f, pv.beta0 = 0.02f, pv.beta1 = 0.004f;
  pv.sig2 = 3, pv.sig1 = 60, pv.sig0 = 5, pv.gamma2 = pv.gamma1 = pv.gamma0 = 0;
  td::vs.pv[0] = 0.5f;
  const float d = (9300.0f + 10400.0f) / (2 * 7000.0f);
  struct step {
    bool pending;
    float alpha, eta;
  } steps[] = {
      {false, 0.5f, 0.2f},                                  // no file read: the stored values
      {true, 0.01f + 0.05f / d, 0.0f},                      // a file read: its values (no Lorentzian)
      {false, 0.123f, 0.7f},                                // after a fit: the fit's values stay
  };
  for (const auto& s : steps) {
    pvu_tof::resolution_pending = s.pending;
    if (!s.pending && s.alpha == 0.123f) td::vs.pv[0] = 0.123f, td::vs.pv[5] = 0.7f;
    hl::script().dialog(realwin::id_cancel);
    tof_dialog_box_peakmod_parameters();
    EXPECT_FLOAT_EQ(td::vs.pv[0], s.alpha);
    EXPECT_FLOAT_EQ(td::vs.pv[5], s.eta);
    EXPECT_FALSE(pvu_tof::resolution_pending);
  }
  EXPECT_FLOAT_EQ(td::vs.pv[1], 0.02f + 0.004f / (d * d * d * d));
  EXPECT_FALSE(pv.peakmod_calcul);
  EXPECT_TRUE(pv.Lecture_ok);
}

TEST_F(TofResults, AddPeaksReturnsToTheDialog) {
  two_peaks();
  pv.peakmod_again = true;
  hl::script().dialog(realwin::item_button_9).message_box(realwin::id_ok).dialog(realwin::id_cancel);
  tof_peakmod_procedure();
  EXPECT_NE(boxes().find("! This option is not currenly available !"), std::string::npos) << boxes();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_TRUE(hl::script().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tof_synthetic_PF.OUT"));
  EXPECT_EQ(pv.npeak, 0);
  EXPECT_FALSE(pv.peakmod_again);
}

TEST_F(TofResults, PickingTakesOneClickPerPeakAndRefusesTheSixteenth) {
  load_example();
  pv.data_2theta = false;
  pv.data_tof = true;
  pv.peakmod_calcul = true;
  pv.npeak = 0;
  pv.peakmod_selected_point = 0;
  dessin();
  const int w = realwin::main_window();
  // A click at a time of flight, halfway up the plot.
  auto click = [&](float tof) {
    float fx = 0, fy = 0;
    get_coord_pixel("X", tof, fx);
    get_coord_pixel("Y", 0.5f * (pvu_plot::core.y_axis_min + pvu_plot::core.y_axis_max), fy);
    int px = 0, py = 0;
    realwin::portion_to_point(w, fx, fy, px, py);
    tof_peakmod_proc({realwin::mouse_left, px, py, w});
  };
  for (float tof : {9300.0f, 10400.0f, 9500.0f, 9800.0f}) click(tof);
  EXPECT_EQ(pv.peakmod_selected_point, 4);
  EXPECT_EQ(pv.npeak, 2);
  EXPECT_EQ(td::nbac, 2);
  EXPECT_LT(td::tof_init, td::vs.pv[8]);
  EXPECT_LT(td::vs.pv[8], td::vs.pv[14]);
  EXPECT_LT(td::vs.pv[14], td::tof_fin);
  pv.npeak = 15;
  click(10150.0f);
  EXPECT_NE(boxes().find("!! Maximum peaks number = 15 !!"), std::string::npos) << boxes();
  EXPECT_EQ(pv.peakmod_selected_point, 4);
}
