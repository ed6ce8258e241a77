// The result files of a time-of-flight fit against the records gfortran writes for the same
// fit state (tools/plotvue_tof_records.f90): the whole "_PF.new", the whole "_TOF.prf" and
// the "_PF.REF" block, record for record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_tof.h"
#include "pvu_tof_model.h"

namespace td = tof_diffraction;
using plot_test::pv;

namespace {

std::vector<std::string> reference(const std::string& name) { return plotvue_test::reference_lines("tof/" + name); }

std::vector<std::string> lines_of(const std::string& text) { return plotvue_test::lines_of_text(text); }

// No fit is run here. The tests call the output routines directly on a state set by hand, so every
// number below must stay in step with the stored reference records.
class TofFilesReference : public plot_test::plot_fixture {
 protected:
  // The fit state of the reference program.
  void SetUp() override {
    plot_fixture::SetUp();
    // The fit state is global and outlives a test, so it is reset before the assignments; a later
    // reset would undo them.
    td::reset();
    td::tof_init = 9300.0f;
    td::tof_fin = 10400.0f;
    td::nbac = 2;
    td::bac_pos[0] = 9300.0f;
    td::bac_pos[1] = 10400.0f;
    td::dtt = 7000.0f;
    td::npeakx = 3;
    td::icont = 0;
    td::c.icyc = 30;
    td::c.iw = 0;
    td::c.corrmax = 50;
    td::c.percent = 2.5f;
    td::filecode = "tof_synthetic";
    auto& vs = td::vs;
    // 26 parameters: 6 global ones, 2 background heights (one per bac_pos entry) and 6 for each of
    // the 3 peaks. Both arrays below need exactly this many entries, since the loop reads them up
    // to np.
    vs.np = 6 + 2 + 6 * 3;
    const float values[] = {0.35f, 0.045f, 0.3f, 6.0f, 1.0f, 0.25f, 50.5f, 48.25f,
                            9500.1234f, 3000.5f, 0, 0, 0, 0,
                            9810.4321f, 1500.25f, 2.5f, -0.01f, 0.002f, 0.05f,
                            10150.0f, 800.0f, -0.5f, 0, 0, -0.1f};
    // Same index as values; 1 marks a refined parameter. The three peaks have different patterns,
    // so a code taken from the wrong row can show.
    const int codes[] = {1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    for (int i = 0; i < vs.np; ++i) {
      vs.pv[static_cast<std::size_t>(i)] = values[i];
      vs.code[static_cast<std::size_t>(i)] = codes[i];
    }
    const float spos[] = {0.0123f, 0.0456f, 0.0789f}, sint[] = {12.5f, 9.75f, 8.125f};
    for (int k = 0; k < 3; ++k) {
      // Peak k starts at index 8 + 6k, so positions go to 8, 14 and 20 and intensities to 9, 15
      // and 21.
      vs.spv[static_cast<std::size_t>(8 + 6 * k)] = spos[k];
      vs.spv[static_cast<std::size_t>(9 + 6 * k)] = sint[k];
    }
    pv.Npat = 1;
    pv.PN_format(1) = 10;
    pv.fichier_reduit = "tof_synthetic.xy";
    pv.fit_file_name = "tof_synthetic.xy";
    pv.fit_from_pik = true;
    pv.peakmod_again = false;
  }
  const float x_[6] = {9300, 9500, 9700, 9900, 10100, 10400};
  // Against yc_ the differences take both signs: 10.25 at 9500, -9.25 at 9900.
  const float yo_[6] = {52.25f, 3050.5f, 61.0f, 1480.75f, 812.125f, 47.5f};
  const float yc_[6] = {51.0f, 3040.25f, 60.5f, 1490.0f, 800.0f, 48.0f};
};

TEST_F(TofFilesReference, InputAndProfileFilesEqualTheReferenceRecords) {
  tof_output_files(6, x_, yo_, yc_);
  EXPECT_EQ(lines_of(read_file("tof_synthetic_PF.new")), reference("tof_new.txt"));
  EXPECT_EQ(lines_of(read_file("tof_synthetic_TOF.prf")), reference("tof_prf.txt"));
}

TEST_F(TofFilesReference, RefinedParameterBlockEqualsTheReferenceRecords) {
  std::ostringstream ref;
  // Unit 15 is captured in memory only around the call, then restored.
  fortio::redirect_unit(15, ref);
  const float w[6] = {1, 1, 1, 1, 1, 1};
  tof_xrf_output_window(1.5f, 6, yo_, yc_, w);
  fortio::restore_unit(15);
  EXPECT_EQ(lines_of(ref.str()), reference("tof_ref.txt"));
  // The window shows the same records after the fit's input records.
  const auto window = realwin::scroll_lines(pv.peakmod_text_window);
  const auto expected = reference("tof_ref.txt");
  std::string all;
  for (const auto& l : window) all += l + "\n";
  // The first two reference records are not looked for in the window. The newline ties each match
  // to a line's end, but other text may precede it.
  for (std::size_t i = 2; i < expected.size(); ++i)
    EXPECT_NE(all.find(fortio::trim(expected[i]) + "\n"), std::string::npos) << expected[i];
}

}  // namespace
