// The search thresholds, the integer entry, the excluded regions, the GSAS and page
// questions, the X kind, the wavelength and p1 dialogs, answered by a scripted user.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_box.h"

namespace hl = realwin::headless;
using plotvue_params::pv;

namespace {
class SearchAndXSpace : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    ramp(1, 4);
    ramp(2, 4);
    pv.num_file_on_screen = 1;
    pv.eps = 0.000001f;
  }
};

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}
}  // namespace

TEST_F(SearchAndXSpace, Wavelength) {
  struct {
    const char* text;
    int result;
    float stored;
    bool taken;
  } cases[] = {{"0.1", realwin::id_ok, 1.5406f, false}, {"0.1001", realwin::id_ok, 0.1001f, true},
               {"0.11", realwin::id_ok, 0.11f, true},   {"", realwin::id_ok, 1.5406f, false},
               {"Cu", realwin::id_ok, 1.5406f, false},  {"0.7", realwin::id_cancel, 1.5406f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pv.longueur_d_onde(2) = 1.5406f;
    hl::script().dialog(c.result, {hl::set_text(2, c.text)});
    select_longueurdonde(2);
    EXPECT_FLOAT_EQ(pv.longueur_d_onde(2), c.stored);
    EXPECT_EQ(pv.wl, c.taken);
    EXPECT_EQ(pv.click_on_ok, c.taken);
  }
  // The appended copy of command 511 is asked its "new" wavelength.
  pv.change_wl = true;
  hl::clear_transcript();
  hl::script().dialog(realwin::id_cancel).dialog(realwin::id_cancel);
  select_longueurdonde(1);
  select_longueurdonde(2);
  const auto shown = plotvue_test::transcript_lines_with("dialog_box ");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].starts_with("dialog_box \" Enter wavelength (\\xC5):\"")) << shown[0];
  EXPECT_TRUE(shown[1].starts_with("dialog_box \" Enter new wavelength (\\xC5):\"")) << shown[1];
}

TEST_F(SearchAndXSpace, ConversionConstant) {
  pv.data_tof = true;
  struct {
    const char* text;
    float p1;
    bool ok;
  } cases[] = {{"0", 0, false}, {"0.000002", 0.000002f, true}, {"x", 0.000002f, false}, {"5000", 5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    hl::script().dialog(realwin::id_ok, {hl::set_text(2, c.text)});
    coefficient_passage(1);
    EXPECT_FLOAT_EQ(pv.p1(1), c.p1);
    EXPECT_EQ(pv.coef_p1, c.ok);
  }
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"Enter p1 coefficient: t.o.f. = p1 . d(\\xC5):\"").size(), 4u);
}

TEST_F(SearchAndXSpace, NativeXKind) {
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(3, 1)});
  dialog_box_x_space();
  EXPECT_EQ(pv.legend_X.text, "Energy (Kev)");
  EXPECT_TRUE(pv.data_energy);
  EXPECT_FALSE(pv.data_2theta);
  // The items stay as they were left: OK again keeps the energy choice.
  hl::script().dialog(realwin::id_ok);
  pv.legend_X.text.clear();
  dialog_box_x_space();
  EXPECT_EQ(pv.legend_X.text, "Energy (Kev)");
}

// 501: with "same wavelength for all files" one dialog, and its pattern's value for
// every other plotted pattern, even when that dialog was cancelled; a cancelled question
// ends the command.
TEST_F(SearchAndXSpace, WavelengthCommand) {
  ramp(3, 4);
  pv.longueur_d_onde(1) = 1.54f, pv.longueur_d_onde(2) = 0.7f, pv.longueur_d_onde(3) = 2.0f;
  hl::script().dialog(realwin::id_ok).dialog(realwin::id_cancel);
  call(501);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(2), 1.54f);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(3), 1.54f);
  hl::clear_transcript();
  hl::script().dialog(realwin::id_cancel);
  call(501);
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box ").size(), 1u);
  // One file, one wavelength: a dialog per plotted pattern.
  hl::clear_transcript();
  hl::script()
      .dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1)})
      .dialog(realwin::id_ok, {hl::set_text(2, "1.2")})
      .dialog(realwin::id_cancel)
      .dialog(realwin::id_ok, {hl::set_text(2, "0.5")});
  call(501);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 1.2f);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(2), 1.54f);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(3), 0.5f);
}

// The doublet modes give the shown pattern the Ka1 line of their anode; single peaks
// keep its wavelength.
TEST_F(SearchAndXSpace, PeakThresholds) {
  struct {
    const char* name;
    std::vector<hl::dialog_action> actions;
    bool ok;
    float peak, shoulder;
    int iterations;
    float wavelength;
  } cases[] = {
      {"single peaks", {hl::set_text(2, "0.03"), hl::set_text(4, "2.5"), hl::set_text(6, "0.05"), hl::set_value(7, 1),
                        hl::set_text(12, "3")}, true, 0.03f, 2.5f, 3, 1.2f},
      {"emptied shoulder is 2", {hl::set_text(4, ""), hl::set_value(8, 1)}, true, 0.03f, 2.0f, 3, 1.540598f},
      {"Mo doublets", {hl::set_value(9, 1), hl::set_text(12, "12")}, true, 0.03f, 2.0f, 3, 0.70926f},
      {"Co doublets, 7 passes", {hl::set_value(10, 1), hl::set_text(12, "7")}, true, 0.03f, 2.0f, 7, 1.78892f},
      {"emptied iterations end the dialog", {hl::set_text(2, "0.04"), hl::set_value(7, 1), hl::set_text(12, " ")}, false,
       0.04f, 2.0f, 7, 1.2f},
  };
  pv.peak_critere = 0.02f, pv.shoulder_critere = 2.5f, pv.background_critere = 0.05f, pv.peak_search_jobtyp = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.longueur_d_onde(1) = 1.2f;
    std::vector<hl::dialog_action> a;
    for (int k = 7; k <= 10; ++k) a.push_back(hl::set_value(k, 0));  // the items keep what was left
    a.insert(a.end(), c.actions.begin(), c.actions.end());
    hl::script().dialog(realwin::id_ok, a);
    dialog_box_peak_thresholds();
    EXPECT_EQ(pv.click_on_ok, c.ok);
    EXPECT_FLOAT_EQ(pv.peak_critere, c.peak);
    EXPECT_FLOAT_EQ(pv.shoulder_critere, c.shoulder);
    EXPECT_EQ(pv.nb_iter, c.iterations);
    EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), c.wavelength);
  }
}

// The Ka1 lines against an independent table of emission-line energies (tools/).
TEST(DoubletWavelengths, AreTheKa1LinesOfTheAnodes) {
  std::ifstream in(std::string(PLOTVUE_DATA) + "/ka1_wavelengths.txt");
  ASSERT_TRUE(in) << "ka1_wavelengths.txt";
  int mode = 2, rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream fields(line);
    std::string anode;
    double lambda = 0;
    fields >> anode >> lambda;
    EXPECT_NEAR(pvu_box::doublet_wavelength(mode++), lambda, 1.0e-4) << anode;
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(pvu_box::doublet_wavelength(1), 0.0f);
}

TEST_F(SearchAndXSpace, IntegerEntry) {
  pv.Npat = 12;
  struct {
    const char* what;
    int before;
    const char* text;
    int result;
    int after;
    bool ok;
    const char* label;
  } cases[] = {
      {"excluded regions", 2, "15", realwin::id_ok, 10, true, "Number of excluded regions (<10):"},
      {"iterations", 5, "250", realwin::id_ok, 100, true, "Number of iterations for smoothing procedure:"},
      {"points in window", 5, "", realwin::id_ok, 0, true, "Number of points in window for Fourier filtering:"},
      {"hkl", 0, "40", realwin::id_cancel, 1, false, " Number of (hkl) reflexion (1-12): "},
      {"hkl", 3, "40", realwin::id_ok, 12, true, " Number of (hkl) reflexion (1-12): "},
      {"excluded regions", 4, "many", realwin::id_ok, 4, false, "Number of excluded regions (<10):"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.text);
    int value = c.before;
    hl::clear_transcript();
    hl::script().dialog(c.result, {hl::set_text(2, c.text)});
    dialog_box_enter_integer(c.what, value);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(pv.click_on_ok, c.ok);
    EXPECT_EQ(plotvue_test::transcript_lines_with("  1 text")[0], "  1 text \"" + std::string(c.label) + "\"");
  }
}

TEST_F(SearchAndXSpace, ExcludedRegionLimits) {
  pv.nombre_de_regions_exclues = 3;
  pv.nb_item = 13;
  for (int k = 1; k <= 3; ++k) pv.ALOW(k) = 10.0f * k, pv.AHIGH(k) = 10.0f * k + 5;
  hl::script().dialog(realwin::id_ok, {hl::set_text(4, "20"), hl::set_text(5, "12"), hl::set_text(7, ""), hl::set_text(8, "x")});
  dialog_box_excluded_regions();
  EXPECT_FLOAT_EQ(pv.ALOW(1), 20);
  EXPECT_FLOAT_EQ(pv.AHIGH(1), 20);  // an upper limit below the lower one: zero width
  EXPECT_FLOAT_EQ(pv.ALOW(2), 0);    // a blank limit is 0.0
  EXPECT_FLOAT_EQ(pv.AHIGH(2), 25);  // unreadable: the reading stops here
  EXPECT_FLOAT_EQ(pv.ALOW(3), 30);
  EXPECT_TRUE(pv.click_on_ok);
  // Fewer regions: fewer rows; the limits of the dropped region stay.
  pv.nombre_de_regions_exclues = 1;
  pv.nb_item = 7;
  hl::clear_transcript();
  hl::script().dialog(realwin::id_cancel);
  dialog_box_excluded_regions();
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box ")[0].find("items=7"), std::string("dialog_box \"Enter excluded regions limits:\" ").size());
  EXPECT_FLOAT_EQ(pv.ALOW(3), 30);
}

// The first GSAS file may be of either kind; a second of the other kind is refused.
TEST_F(SearchAndXSpace, GsasDataKind) {
  pv.log_file = true;
  pv.log_file_name = "plotvue.log";
  write_file("plotvue.log", "");
  pv.Npat = 1;
  pv.data_tof = false;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1)});
  pv.Lecture_ok = true;
  dialog_box_2theta_tof();
  EXPECT_TRUE(pv.data_tof);
  EXPECT_TRUE(pv.Lecture_ok);
  pv.Npat = 2;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 1)}).message_box(realwin::id_ok);
  dialog_box_2theta_tof();
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_TRUE(pv.data_tof);
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Constant wavelength data can not be midex with time of flight data !").size(), 1u);
  EXPECT_EQ(read_file("plotvue.log"), "  => ! Constant wavelength data cannot be mixed with time of flight data !\n \n");
}

TEST_F(SearchAndXSpace, PageOrientation) {
  pv.orientation_paysage = true;
  hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1)});
  orientation_box();
  EXPECT_FALSE(pv.orientation_paysage);
  hl::script().dialog(realwin::id_ok);
  orientation_box();  // shown as left
  EXPECT_FALSE(pv.orientation_paysage);
}

// 401: the thresholds, then the search over the one shown pattern; a previous search
// curve is dropped first; a cancelled dialog clears the search flags.
TEST_F(SearchAndXSpace, AutomaticPeakSearchCommand) {
  // One Gaussian peak at 10 on a flat background of 100 counts.
  pv.Npat = 1, pv.nb_pattern_to_plot = 1, pv.sup_file = true, pv.num_file_on_screen = 1;
  const int n = 400;
  for (int i = 1; i <= n; ++i) {
    const float x = 5.0f + 0.025f * static_cast<float>(i - 1);
    pv.X(i, 1) = x;
    pv.Y(i, 1) = 100.0f + 1000.0f * std::exp(-0.5f * (x - 10.0f) * (x - 10.0f) / 0.01f);
  }
  pv.nombre_de_points(1) = n;
  pv.trace_pattern(1) = true;
  pv.borne_inf_x = 5.0f, pv.borne_sup_x = 15.0f, pv.X_space = 1;
  struct {
    const char* name;
    int result;
    bool searched, flag;
    int patterns;
  } cases[] = {{"confirmed", realwin::id_ok, true, true, 2},
               {"again: the old curve goes first", realwin::id_ok, true, true, 2},
               {"cancelled", realwin::id_cancel, false, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hl::clear_transcript();
    pvu_plot::core.redraw_requests = 0;
    // The dialog keeps what earlier openings left in its fields.
    hl::script().dialog(c.result, {hl::set_text(2, "0.02"), hl::set_text(4, "2"), hl::set_text(6, "0.05"), hl::set_text(12, "3")});
    call(401);
    EXPECT_EQ(plotvue_test::transcript_lines_with("  1 peaks have been found").size(), c.searched ? 1u : 0u);
    EXPECT_EQ(pv.peak_search, c.flag);
    EXPECT_EQ(pv.Npat, c.patterns);
    EXPECT_EQ(pvu_plot::core.redraw_requests > 0, c.searched);
  }
  // Two patterns shown: no search.
  pv.nb_pattern_to_plot = 2;
  hl::clear_transcript();
  call(401);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("dialog_box").empty());
}
