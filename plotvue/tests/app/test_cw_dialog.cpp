// The starting-parameter dialog of the constant-wavelength peak fit on the headless kit:
// its items, what each closing button asks of the driver, and the reading of its fields,
// ticks, kept peaks and output choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;
namespace fit = cw_peak_fit;

namespace {

float par(int j) { return fit::vs.pv[static_cast<std::size_t>(j - 1)]; }
int code(int j) { return fit::vs.code[static_cast<std::size_t>(j - 1)]; }

// Items of the dialog of two peaks: globals 9-41, peak k's value j edit 48 + 9 (k - 1) + 2 j
// and tick one further, cycles 66, buttons 67-70, kept-peak ticks 71-72, outputs 73-75.
constexpr int peak_edit(int k, int j) { return 48 + 9 * (k - 1) + 2 * j; }
constexpr int peak_tick(int k, int j) { return peak_edit(k, j) + 1; }
constexpr int cycles = 66, keep_first = 71, radio_none = 73, radio_irf = 74, radio_ipc = 75;

class cw_dialog : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    pv.eps = 1.0e-6f;
    pv.alpha1 = 1.5406f;
    pv.alpha2 = 1.5444f;
    pv.ratio_I = 0.5f;
    pv.step = 0.02f;
    fit::vs = {};
    fit::c = {};
    fit::asymmetry_on = false;
    fit::n_ba = 2;
    fit::ain = 20.0f;
    fit::afin = 60.0f;
    fit::vs.pv[9] = 100.0f;  // left and right background
    fit::vs.pv[10] = 80.0f;
    fit::vs.pv[5] = 0.0064f;  // W
    const float peaks[2][4] = {{28.44f, 1500.0f, 0.0f, 0.0f}, {47.30f, 900.0f, 0.0f, 0.0f}};
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 4; ++j) fit::vs.pv[static_cast<std::size_t>(11 + 4 * k + j)] = peaks[k][j];
    pv.npeak = 2;
    pv.peakmod_again = false;
    pv.add_peaks = pv.load_irf_file = pv.peakmod_calcul = false;
    hl::clear_transcript();
  }
};

TEST_F(cw_dialog, ItemsOfAFirstFitOfTwoPeaks) {
  hl::script().dialog(realwin::id_cancel);
  cwl_dialog_box_peakmod_parameters();
  std::string shown;
  bool in_dialog = false;
  for (const auto& l : hl::transcript()) {
    if (l.starts_with("dialog_box ")) in_dialog = true;
    else if (!l.starts_with("  ")) in_dialog = false;
    if (in_dialog) shown += l + "\n";
  }
  plotvue_test::expect_golden("pf/cw_dialog_two_peaks.txt", shown);
  // Cancel asks for nothing and keeps the opening resets.
  EXPECT_FALSE(pv.add_peaks || pv.load_irf_file || pv.peakmod_calcul);
  EXPECT_EQ(fit::c.icyc, 30);
  EXPECT_FLOAT_EQ(par(1), 0.5f);   // the program's ratio replaces a ratio of 0
  EXPECT_FLOAT_EQ(par(8), 0.0001f);  // a stored Eta0 below 1e-4 becomes 1e-4, fixed
  EXPECT_EQ(code(8), 0);
  // One typed below 1e-4 becomes 2e-4.
  hl::script().dialog(realwin::id_ok, {hl::set_text(37, "0.00005")});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_FLOAT_EQ(par(8), 0.0002f);
}

// What OK makes of the answers.
TEST_F(cw_dialog, OkReadsFieldsTicksAndKeptPeaks) {
  struct expectation {
    int npeak;
    int jobtyp;
    int icyc;
    std::vector<int> codes_of_1_to_11;
    std::vector<float> peak_values;  // first value of every remaining peak
    std::vector<int> first_peak_codes;
  };
  struct row {
    const char* name;
    std::vector<hl::dialog_action> actions;
    expectation expected;
  } rows[] = {
      {"defaults of a first fit",
       {},
       {2, 1, 30, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1}, {28.44f, 47.30f}, {1, 1, 0, 0}}},
      // The U, V, Z and X boxes give their codes like every other.
      {"U, V, Z and X ticked",
       {hl::set_value(26, 1), hl::set_value(29, 1), hl::set_value(35, 1), hl::set_value(41, 1)},
       {2, 1, 30, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {28.44f, 47.30f}, {1, 1, 0, 0}}},
      // The first peak dropped: the second one moves up with its own ticks.
      {"first peak dropped",
       {hl::set_value(keep_first, 0), hl::set_value(peak_tick(2, 0), 0), hl::set_value(peak_tick(2, 3), 1)},
       {1, 1, 30, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1}, {47.30f}, {0, 1, 0, 1}}},
      {"no peak kept keeps every peak",
       {hl::set_value(keep_first, 0), hl::set_value(keep_first + 1, 0)},
       {2, 1, 30, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1}, {28.44f, 47.30f}, {1, 1, 0, 0}}},
      {"a peak on Xmax is dropped",
       {hl::set_text(4, "47.30")},
       {1, 1, 30, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1}, {28.44f}, {1, 1, 0, 0}}},
      {"empty lambda2 and 150 cycles",
       {hl::set_text(8, ""), hl::set_text(cycles, "150")},
       {2, 2, 99, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1}, {28.44f, 47.30f}, {1, 1, 0, 0}}},
  };
  for (const auto& r : rows) {
    SetUp();
    hl::script().dialog(realwin::id_ok, r.actions);
    cwl_dialog_box_peakmod_parameters();
    const auto& e = r.expected;
    EXPECT_EQ(pv.npeak, e.npeak) << r.name;
    EXPECT_EQ(fit::jobtyp, e.jobtyp) << r.name;
    EXPECT_EQ(fit::c.icyc, e.icyc) << r.name;
    for (int j = 1; j <= 11; ++j) EXPECT_EQ(code(j), e.codes_of_1_to_11[static_cast<std::size_t>(j - 1)]) << r.name << " code " << j;
    for (std::size_t k = 0; k < e.peak_values.size(); ++k)
      EXPECT_FLOAT_EQ(par(12 + 4 * static_cast<int>(k)), e.peak_values[k]) << r.name;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(code(12 + j), e.first_peak_codes[static_cast<std::size_t>(j)]) << r.name;
    EXPECT_TRUE(pv.peakmod_calcul && !pv.add_peaks && !pv.load_irf_file) << r.name;
    EXPECT_FLOAT_EQ(fit::bac_pos[0], fit::ain) << r.name;
  }
}

TEST_F(cw_dialog, PeaksOutsideTheRangeEmptyTheListWithAWarning) {
  pv.log_file = true;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "50"), hl::set_text(4, "60")});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_EQ(pv.npeak, 0);
  const auto lines = plotvue_test::transcript_lines_with("No reflexions in the angular range");
  ASSERT_EQ(lines.size(), 2u);  // the box, then the log
  EXPECT_NE(lines[0].find("\"Warning!\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" => !! No reflexions in the angular range !!"), std::string::npos) << lines[1];
}

TEST_F(cw_dialog, IntrinsicOutputNeedsResolutionData) {
  hl::script().dialog(realwin::id_ok, {hl::set_value(radio_none, 0), hl::set_value(radio_ipc, 1)});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_EQ(plotvue_test::transcript_lines_with("!! I.R.F. missing !!").size(), 1u);
  EXPECT_FALSE(pv.create_IPC_file);
  EXPECT_FALSE(pv.create_IRF_file);

  SetUp();
  pv.IRF_known = true;
  pv.Lecture_ok = true;
  pv.scroll_name.irf = "d1b.irf";
  hl::script().dialog(realwin::id_ok, {hl::set_value(radio_none, 0), hl::set_value(radio_ipc, 1)});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_TRUE(pv.create_IPC_file);
  EXPECT_EQ(pv.file_name, "d1b.irf");

  SetUp();
  hl::script().dialog(realwin::id_ok, {hl::set_value(radio_none, 0), hl::set_value(radio_irf, 1)});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_TRUE(pv.create_IRF_file);
  EXPECT_FALSE(pv.create_IPC_file);
}

TEST_F(cw_dialog, AsymmetrySwitchFollowsItsParameters) {
  hl::script().dialog(realwin::id_ok, {hl::set_text(19, "0.02")});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_TRUE(fit::asymmetry_on);
  hl::script().dialog(realwin::id_ok, {hl::set_text(19, "0"), hl::set_text(22, "0")});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_FALSE(fit::asymmetry_on);
}

TEST_F(cw_dialog, UnreadableFieldEndsTheDialogAsItIs) {
  pv.add_peaks = true;
  hl::script().dialog(realwin::id_ok, {hl::set_text(2, "25"), hl::set_text(peak_edit(1, 1), "lots"),
                                       hl::set_text(cycles, "12")});
  cwl_dialog_box_peakmod_parameters();
  EXPECT_FLOAT_EQ(fit::ain, 25.0f);      // read before the bad field
  EXPECT_EQ(fit::c.icyc, 30);            // after it: the opening's value
  EXPECT_TRUE(pv.add_peaks);             // requests untouched
  EXPECT_FALSE(pv.peakmod_calcul);
  EXPECT_NE(pv.ier, 0);
}

TEST_F(cw_dialog, OtherButtonsAskTheDriver) {
  plotvue_standins::standin_calls().clear();
  hl::script().dialog(realwin::item_button_3);
  cwl_dialog_box_peakmod_parameters();
  EXPECT_EQ(plotvue_standins::standin_calls(), std::vector<std::string>{"select_irf_file"});
  EXPECT_TRUE(pv.load_irf_file);
  EXPECT_FALSE(pv.add_peaks || pv.peakmod_calcul);
  hl::script().dialog(realwin::item_button_9);
  cwl_dialog_box_peakmod_parameters();
  EXPECT_TRUE(pv.add_peaks && pv.peakmod_calcul);
  EXPECT_FALSE(pv.load_irf_file);
}

}  // namespace
