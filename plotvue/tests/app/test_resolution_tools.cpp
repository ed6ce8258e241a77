// The resolution tools as the user drives them: the diffractometer presets recorded per
// pattern, the own-values dialog, commands 617 and 618 writing and loading their curves,
// and command 619 choosing a resolution file and its kind.  The dialogs keep their texts
// from one opening to the next, so each case types what it needs.
#include <gtest/gtest.h>

#include <cmath>

#include "peak_fit_state.h"
#include "plot_fixture.h"
#include "pvu_irf.h"
#include "pvu_resolution_tools.h"

namespace {

namespace hl = realwin::headless;
using plot_test::call;
using plot_test::pv;

float fit_value(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }

class ResolutionTools : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    cw_peak_fit::vs = {};
  }
  std::vector<std::string> boxes() const { return plotvue_test::transcript_lines_with("message_box"); }
};

TEST_F(ResolutionTools, PresetsAreRecordedPerPattern) {
  pv.num_file_on_screen = 1;
  cw_peak_fit::vs.pv[6] = 0.3f;  // Z
  // Row 3, synchrotron radiation (item 4).
  hl::script().dialog(realwin::id_ok, {hl::set_value(4, 1)});
  dialog_box_diffractometer();
  EXPECT_EQ(pv.my_diffracto(1), 3);
  EXPECT_EQ(pv.my_diffracto(2), 0);
  EXPECT_FLOAT_EQ(fit_value(4), 0.0f);
  EXPECT_FLOAT_EQ(fit_value(5), 0.0f);
  EXPECT_FLOAT_EQ(fit_value(6), 0.002f);
  EXPECT_FLOAT_EQ(fit_value(7), 0.3f);
  // The next opening shows the row chosen last: OK alone chooses it for pattern 2.
  pv.num_file_on_screen = 2;
  hl::script().dialog(realwin::id_ok);
  dialog_box_diffractometer();
  EXPECT_EQ(pv.my_diffracto(2), 3);
  // Row 8 with four zero (or blank) fields: W becomes 0.05.
  hl::script()
      .dialog(realwin::id_ok, {hl::set_value(12, 1)})
      .dialog(realwin::id_ok, {hl::set_text(3, "0"), hl::set_text(4, " "), hl::set_text(5, "0.0"), hl::set_text(6, "")});
  dialog_box_diffractometer();
  EXPECT_EQ(pv.my_diffracto(2), 8);
  EXPECT_FLOAT_EQ(pv.my_W, 0.05f);
  EXPECT_FLOAT_EQ(fit_value(6), 0.05f);
  EXPECT_FLOAT_EQ(fit_value(7), 0.0f);
  EXPECT_FLOAT_EQ(pv.my_Z, 0.0f);
  // Cancel in the own-values dialog, or in the presets: no preset for the pattern.
  hl::script().dialog(realwin::id_ok).dialog(realwin::id_cancel);
  dialog_box_diffractometer();
  EXPECT_EQ(pv.my_diffracto(2), 0);
  pv.my_diffracto(2) = 5;
  hl::script().dialog(realwin::id_cancel);
  dialog_box_diffractometer();
  EXPECT_EQ(pv.my_diffracto(2), 0);
  EXPECT_EQ(pv.my_diffracto(1), 3);
}

TEST_F(ResolutionTools, OwnValuesDialogKeepsWhatWasTyped) {
  hl::script().dialog(realwin::id_ok,
                      {hl::set_text(3, "0.011"), hl::set_text(4, "-0.012"), hl::set_text(5, "0.013"), hl::set_text(6, "0.02")});
  dialog_box_u_v_w();
  ASSERT_TRUE(pv.click_on_ok);
  pv.my_U = pv.my_V = pv.my_W = pv.my_Z = 9;
  hl::script().dialog(realwin::id_ok);
  dialog_box_u_v_w();
  EXPECT_FLOAT_EQ(pv.my_U, 0.011f);
  EXPECT_FLOAT_EQ(pv.my_V, -0.012f);
  EXPECT_FLOAT_EQ(fit_value(7), 0.02f);
  // An unreadable field ends the reading: the values before it stay in the fit only.
  hl::script().dialog(realwin::id_ok, {hl::set_text(3, "0.5"), hl::set_text(4, "abc")});
  dialog_box_u_v_w();
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FLOAT_EQ(fit_value(4), 0.5f);
  EXPECT_FLOAT_EQ(pv.my_U, 0.011f);
}

TEST_F(ResolutionTools, CagliotiCommandWritesAndLoadsItsCurve) {
  // Four zeros: W = 0.05, a constant width sqrt(0.05); limits less than 1 degree apart
  // become 0 and 179.
  hl::script().dialog(realwin::id_ok, {hl::set_text(3, "0"), hl::set_text(4, "0"), hl::set_text(5, "0"),
                                       hl::set_text(6, "0"), hl::set_text(7, "10"), hl::set_text(8, "10.5")});
  call(617);
  ASSERT_TRUE(pv.click_on_ok);
  EXPECT_FLOAT_EQ(pv.my_W, 0.05f);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  // The transcript shows the quotes escaped.
  EXPECT_NE(b[0].find(R"(Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file ")"), std::string::npos)
      << b[0];
  EXPECT_TRUE(pv.caglioti_IRF);
  ASSERT_EQ(pv.Npat, 1);
  ASSERT_EQ(pv.nombre_de_points(1), 180);
  for (int j = 1; j <= 180; ++j) EXPECT_NEAR(pv.Y(j, 1), 0.2236f, 1e-4) << j;
  EXPECT_FLOAT_EQ(pv.X(180, 1), 179.0f);
  // Cancel writes nothing.
  std::filesystem::remove(dir_ / "caglioti.xy");
  hl::script().dialog(realwin::id_cancel);
  call(617);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "caglioti.xy"));
}

TEST_F(ResolutionTools, IrfCommandLoadsThreeCurves) {
  pv.IRESO = 1;
  hl::script().dialog(realwin::id_ok, {hl::set_text(4, "0.004"), hl::set_text(5, "-0.005"), hl::set_text(6, "0.006"),
                                       hl::set_text(7, "0.001"), hl::set_text(8, "0.002"), hl::set_text(9, "0.003"),
                                       hl::set_text(10, "0"), hl::set_text(11, "150")});
  call(618);
  ASSERT_TRUE(pv.click_on_ok);
  EXPECT_TRUE(pv.NPROF7_IRF);
  EXPECT_TRUE(pv.IRF_known);
  ASSERT_EQ(pv.Npat, 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(pv.nombre_de_points(p), 151) << p;
  EXPECT_EQ(pv.data_file(3).title, "IRF_Hpv.xy");
  // At 2theta = 0: HG = sqrt(W), HL = Y + Z.
  EXPECT_NEAR(pv.Y(1, 1), std::sqrt(0.006f), 1e-4);
  EXPECT_NEAR(pv.Y(1, 2), 0.005f, 1e-4);
  // A blank Y field cannot be read: no file.
  std::filesystem::remove(dir_ / "IRF_HG.xy");
  hl::script().dialog(realwin::id_ok, {hl::set_text(8, "")});
  call(618);
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "IRF_HG.xy"));
}

TEST_F(ResolutionTools, ReadingAResolutionFile) {
  std::filesystem::copy_file(std::filesystem::path(TESS_DATA_DIR) / "pravon" / "irf" / "kind1.irf", dir_ / "kind1.irf");
  const std::string file = (dir_ / "kind1.irf").string();
  // IRESO = 1 (item 2) on angle-dispersive data.
  hl::script().file(file).dialog(realwin::id_ok, {hl::set_value(2, 1)});
  call(619);
  ASSERT_TRUE(pv.click_on_ok);
  EXPECT_EQ(pv.IRESO, 1);
  EXPECT_TRUE(pv.data_2theta);
  EXPECT_FLOAT_EQ(pv.my_Z, 0.003f);
  EXPECT_TRUE(pv.IRF_known);
  EXPECT_NE(pv.IRF_IRESO_window, 0);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Instrumental Resolution read from file").size(), 1u);
  // Cancel in the kind dialog: IRESO 0, nothing read.
  pv.my_Z = 7;
  hl::script().file(file).dialog(realwin::id_cancel);
  call(619);
  EXPECT_EQ(pv.IRESO, 0);
  EXPECT_FALSE(pv.click_on_ok);
  EXPECT_FLOAT_EQ(pv.my_Z, 7.0f);
  // Time-of-flight data start on IRESO 5.
  pv.data_tof = true;
  hl::script().dialog(realwin::id_ok);
  select_ireso_value();
  EXPECT_EQ(pv.IRESO, 5);
  EXPECT_TRUE(pv.data_tof);
  EXPECT_FALSE(pv.data_2theta);
}

}  // namespace
