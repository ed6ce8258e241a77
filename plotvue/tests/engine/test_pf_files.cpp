// The result files of a constant-wavelength peak fit: every record layout against the
// records gfortran writes for the same fit (tools/plotvue_pf_records.f90), the names of
// the family, and the growing files of repeated fits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_irf.h"
#include "pvu_pf_files.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace pf = pvu_pf_files;
namespace fit = cw_peak_fit;

namespace {

std::vector<std::string> reference(const std::string& name) { return plotvue_test::reference_lines("pf/" + name); }
std::vector<std::string> lines_of(const std::string& text) { return plotvue_test::lines_of_text(text); }

// The fit of the reference program: four peaks on two background points.
struct peak_row {
  float pos, spos, intensity, sint, shf, sshf, she, sshe, h, sh, eta, seta, hg, hl, bg, bl, bt, imax;
  bool voigt;
  std::array<int, 4> codes;
};
const peak_row rows[] = {
    {28.4423f, 0.00123f, 15234.56f, 45.6f, 0.0012f, 0.0003f, -0.0123f, 0.004f, 0.0812f, 0.0011f, 0.4512f, 0.012f,
     0.06512f, 0.04123f, 0.069321f, 0.064765f, 0.072345f, 187654.3f, true, {1, 1, 0, 0}},
    {47.3021f, 0.00234f, 9876.54f, 33.2f, 0, 0, 0, 0, 0.0987f, 0.0015f, 0.5123f, 0.015f, 0.07432f, 0.05432f,
     0.079123f, 0.085321f, 0.091234f, 100234.5f, true, {1, 1, 1, 0}},
    {56.1234f, 0.0045f, 512.3f, 12.1f, 0.002f, 0.001f, 0.3f, 0.1f, 0.1123f, 0.002f, 1.2345f, 0.05f, 0, 0, 0, 0,
     0.00432f, 118553.2f, false, {1, 1, 0, 1}},
    {69.13f, 0.0031f, 2345.6f, 21.7f, -0.0005f, 0.0002f, 0.01f, 0.003f, 0.0612f, 0.0009f, 0.8765f, 0.02f, 0.02f,
     0.05f, 0.021289f, 0.07854f, 0.083456f, 28123.4f, true, {0, 1, 0, 0}},
};

std::vector<pf::peak_result> results() {
  std::vector<pf::peak_result> out;
  for (const auto& r : rows)
    out.push_back({r.pos, r.spos, r.intensity, r.sint, r.shf, r.sshf, r.she, r.sshe, r.h, r.sh, r.eta, r.seta,
                   r.hg, r.hl, r.bg, r.bl, r.bt, r.imax, r.voigt});
  return out;
}

class pf_files : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    pv.eps = 1.0e-6f;
    fit::vs = {};
    fit::n_ba = 2;
    fit::bac_pos = {};
    fit::bac_pos[0] = 25.0f;
    fit::bac_pos[1] = 75.0f;
    fit::ain = 25.0f;
    fit::afin = 75.0f;
    fit::inter = 1;
    fit::jobtyp = 1;
    fit::icont = 0;
    fit::rla1 = 1.5406f;
    fit::rla2 = 1.5444f;
    fit::npeakx = 4;
    const float global[9] = {0.5f, 0, 0, 0.004f, -0.002f, 0.0012f, 0, 0.45f, 0};
    const int global_code[9] = {0, 0, 0, 1, 1, 1, 0, 1, 0};
    for (int j = 0; j < 9; ++j) {
      fit::vs.pv[j] = global[j];
      fit::vs.code[j] = global_code[j];
    }
    fit::vs.pv[9] = 120.5f;
    fit::vs.pv[10] = 98.25f;
    fit::vs.code[9] = fit::vs.code[10] = 1;
    for (int i = 0; i < 4; ++i) {
      const auto& r = rows[i];
      const int k = 11 + 4 * i;
      const float v[4] = {r.pos, r.intensity, r.shf, r.she};
      for (int j = 0; j < 4; ++j) {
        fit::vs.pv[k + j] = v[j];
        fit::vs.code[k + j] = r.codes[j];
      }
    }
    pv.fichier_reduit = "si_cu.xy";
  }
};

TEST_F(pf_files, NewFileIsTheFitsInputFileWithItsChiSquare) {
  ASSERT_TRUE(pf::write_new_file("si_cu_PF.new", {30, 0, 40, true, 2.5f}, 0, 1.23456f));
  EXPECT_EQ(lines_of(read_file("si_cu_PF.new")), reference("pf_new.txt"));
}

TEST_F(pf_files, ProfileFileCarriesThePeaksOnItsFirstRecords) {
  pv.legend_main.text = "Silicon, Cu Ka   ";
  pv.data_directory = "data/";
  pv.Num_file_format = 10;
  const std::vector<float> x = {28.40f, 28.42f, 28.44f, 28.46f, 28.48f, 28.50f};
  const std::vector<float> yo = {310.0f, 1250.5f, 9876.0f, 1300.25f, 402.0f, 150.0f};
  const std::vector<float> yc = {300.5f, 1240.0f, 9880.5f, 1290.0f, 410.75f, 149.5f};
  std::vector<float> fwhm, eta;
  for (const auto& r : rows) {
    fwhm.push_back(r.h);
    eta.push_back(r.eta);
  }
  auto background = [](float t) { return 120.5f + (t - 25.0f) * (98.25f - 120.5f) / (75.0f - 25.0f); };
  ASSERT_TRUE(pf::write_xrf_file("si_cu_PF.XRF", {x, yo, yc, fwhm, eta, background, ""}));
  EXPECT_EQ(lines_of(read_file("si_cu_PF.XRF")), reference("pf_xrf.txt"));
}

TEST_F(pf_files, PeakRecordsOfTheGrowingFilesAndTheWindow) {
  fit::vs.pv[1] = 0.0123f;  // S_L and D_L end each width-table record
  fit::vs.pv[2] = 0.0045f;
  std::vector<std::string> ref, window, irf, rst;
  for (const auto& p : results()) {
    ref.push_back(pf::ref_record(p));
    window.push_back(pf::window_record(p));
    irf.push_back(pf::irf_record(p));
  }
  for (float wave : {1.5406f, 0.0f}) {
    pv.alpha1 = wave;
    for (const auto& p : results()) rst.push_back(pf::rst_record(p));
  }
  // The agreement lines keep their 256 characters.
  auto expected_window = reference("pf_window.txt");
  for (std::size_t j = expected_window.size() - 2; j < expected_window.size(); ++j) expected_window[j].resize(256, ' ');
  for (const auto& l : pf::agreement_lines({12.3456, 15.6789, 3.21098}, 1.23456e-3f)) window.push_back(l);
  EXPECT_EQ(ref, reference("pf_ref.txt"));
  EXPECT_EQ(window, expected_window);
  EXPECT_EQ(irf, reference("pf_irf.txt"));
  EXPECT_EQ(rst, reference("pf_rst.txt"));
}

TEST_F(pf_files, IntrinsicComponentsUnderACagliotiResolution) {
  pv.IRESO = 1;
  pv.my_U = 0.004f;
  pv.my_V = -0.002f;
  pv.my_W = 0.0012f;
  pv.my_X = 0.01f;
  pv.my_Y = 0.02f;
  pv.my_Z = 0.0f;
  pv.alpha1 = 1.5406f;
  EXPECT_EQ(pf::ipc_lines(results(), pf::loaded_instrumental_widths), reference("pf_ipc.txt"));
  // One peak: no averages.
  fit::npeakx = 1;
  EXPECT_EQ(pf::ipc_lines({results()[0]}, pf::loaded_instrumental_widths).size(), 1u);
}

TEST(pf_names, FamilyIsNamedAfterTheFitFile) {
  struct row {
    const char* fit_file;
    const char* filecode;
    const char* xrf;
  };
  for (const row& r : {row{"si_cu.xy", "si_cu", "si_cu_PF.XRF"}, row{"data/Si.Cu.dat", "data/Si.Cu", "data/Si.Cu_PF.XRF"},
                       row{"noext", "pvu", "pvu_PF.XRF"}, row{"si.xy   ", "si", "si_PF.XRF"}}) {
    const auto n = pf::names_of(r.fit_file);
    EXPECT_EQ(n.filecode, r.filecode) << r.fit_file;
    EXPECT_EQ(n.xrf, r.xrf) << r.fit_file;
    EXPECT_EQ(n.new_file, std::string(r.filecode) + "_PF.new");
    EXPECT_EQ(n.ref, std::string(r.filecode) + "_PF.REF");
  }
}

// A repeated fit takes off the whole previous block (title records, column line and peaks,
// longer than the peak count), never what came before it or what someone else appended.
TEST_F(pf_files, RepeatedFitReplacesOnlyItsOwnPreviousBlock) {
  write_file("si_cu_PF.REF", "older fit\n1\n2\n3\n");
  pv.X_space = 1;
  pv.alpha1 = 1.5406f;
  auto one_fit = [](const std::string& tag, int peaks) {
    pf::open_fit_files("si_cu.xy", tag);
    pf::files.ref.line(pf::ref_column_line());
    for (int i = 0; i < peaks; ++i) {
      pf::files.ref.line(tag + " peak " + std::to_string(i));
      pf::files.rst.line(tag + " " + std::to_string(i));
    }
    return pf::close_fit_files();
  };
  pv.peakmod_again = false;
  ASSERT_TRUE(one_fit("first", 3));
  pv.peakmod_again = true;
  ASSERT_TRUE(one_fit("second", 1));
  const std::string ref = read_file("si_cu_PF.REF");
  EXPECT_EQ(ref, "older fit\n1\n2\n3\n\n => TITLE: second\n" + pf::ref_column_line() + "\nsecond peak 0\n");
  // The positions file keeps the head it got when it was created.
  const auto rst = lines_of(read_file("si_cu_PF.RST"));
  ASSERT_EQ(rst.size(), 7u);
  EXPECT_EQ(rst[0], "! Plotvue profile fitting results:");
  EXPECT_EQ(rst[2], "!    wave (A):  1.54060");
  EXPECT_EQ(rst[6], "second 0");

  // A file changed since the last fit gets the new block after the change.
  std::ofstream("si_cu_PF.REF", std::ios::app) << "edited by hand\n";
  ASSERT_TRUE(one_fit("third", 1));
  const std::string after = read_file("si_cu_PF.REF");
  EXPECT_NE(after.find("second peak 0\nedited by hand\n\n => TITLE: third"), std::string::npos) << after;
}

// A growing file whose name is taken by a device or a pipe is not read back (the read would
// never end, or would wait for a writer): the safe writer refuses it with its message and the
// fit's files report the failure.  Each case runs in a child held to 2 GB and 10 s, so that a
// read without end stops the child instead of taking the machine's memory.
TEST_F(pf_files, AGrowingFileThatIsNotARegularFileIsNotReadBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(mkfifo("pipe_PF.REF", 0600), 0);
  std::vector<std::string> stems = {"pipe"};
  if (std::filesystem::exists("/dev/zero")) {
    std::filesystem::create_symlink("/dev/zero", "zero_PF.REF");
    stems.push_back("zero");
  }
  pv.X_space = 0;
  pv.create_IRF_file = false;
  pv.peakmod_again = false;
  // The child's whole work: 0 when the fit's files report the failure.
  const auto child = [](const std::string& stem) {
#ifndef __SANITIZE_ADDRESS__
    const rlimit lim{rlim_t{2} << 30, rlim_t{2} << 30};
    setrlimit(RLIMIT_AS, &lim);
#endif
    alarm(10);
    pf::open_fit_files(stem + ".xy", "t");
    std::_Exit(pf::close_fit_files() ? 1 : 0);
  };
  for (const auto& stem : stems) EXPECT_EXIT(child(stem), ::testing::ExitedWithCode(0), "") << stem;
}

}  // namespace

namespace {

// The heads a fit run writes into new growing files: the "_PF.REF" title records, the
// "_PF.IRF" count, the "_PF.RST" heads with and without a wavelength, and the "_PF.IPC" head
// under a Caglioti resolution (written by the result window).
TEST_F(pf_files, HeadsOfNewGrowingFiles) {
  const auto expected = reference("pf_heads.txt");
  ASSERT_EQ(expected.size(), 40u);
  const std::vector<std::string> ref_title(expected.begin(), expected.begin() + 2),
      irf_head(expected.begin() + 2, expected.begin() + 4), rst_wave(expected.begin() + 4, expected.begin() + 10),
      rst_plain(expected.begin() + 10, expected.begin() + 15), ipc_head(expected.begin() + 15, expected.end());
  pv.npeak = 4;
  pv.X_space = 1;
  pv.create_IRF_file = true;
  pv.peakmod_again = false;
  for (float wave : {1.5406f, 0.0f}) {
    for (const char* f : {"si_cu_PF.REF", "si_cu_PF.IRF", "si_cu_PF.RST"}) std::filesystem::remove(f);
    pv.alpha1 = wave;
    pf::open_fit_files("si_cu.xy", "Silicon, Cu Ka");
    ASSERT_TRUE(pf::close_fit_files());
    EXPECT_EQ(lines_of(read_file("si_cu_PF.REF")), ref_title);
    EXPECT_EQ(lines_of(read_file("si_cu_PF.IRF")), irf_head);
    EXPECT_EQ(lines_of(read_file("si_cu_PF.RST")), wave > 0 ? rst_wave : rst_plain);
  }
  pv.IRESO = 1;
  pv.my_U = 0.004f, pv.my_V = -0.002f, pv.my_W = 0.0012f;
  pv.my_X = 0.01f, pv.my_Y = 0.02f, pv.my_Z = 0.0f;
  pv.scroll_name.pattern = "data/si_cu.xy";
  pv.scroll_name.irf = "kind1.irf";
  EXPECT_EQ(pf::ipc_head(false), ipc_head);
}

}  // namespace

namespace {

// "_PF.IRF" is a width table with the asymmetry columns: read back as a resolution file of
// kind 8, or of kind 4 (each row from a line of its own, S_L and D_L skipped), it gives the
// fitted peaks' positions and widths; a non-Voigtian peak's asterisks end the reading there
// with its message, the rows before it kept.
TEST_F(pf_files, WidthTableReadsBackAsAResolutionFile) {
  for (const auto& [ireso, with_non_voigtian] : {std::pair{8, false}, std::pair{8, true}, std::pair{4, false},
                                                 std::pair{4, true}}) {
    SCOPED_TRACE((with_non_voigtian ? "with the third peak, kind " : "Voigtian peaks only, kind ") +
                 std::to_string(ireso));
    std::filesystem::remove("si_cu_PF.IRF");
    std::vector<pf::peak_result> peaks;
    for (const auto& p : results())
      if (p.voigtian || with_non_voigtian) peaks.push_back(p);
    pv.npeak = static_cast<int>(peaks.size());
    pv.create_IRF_file = true;
    pv.X_space = 3;  // no positions file
    pf::open_fit_files("si_cu.xy", "Silicon, Cu Ka");
    for (const auto& p : peaks) pf::files.irf.line(pf::irf_record(p));
    ASSERT_TRUE(pf::close_fit_files());

    pv.scroll_name.irf = "si_cu_PF.IRF";
    pv.IRESO = ireso;
    pv.data_2theta = true;
    pv.data_tof = false;
    pv.Lecture_ok = true;
    pv.npts_IRF = 0;
    pvu_irf::info_window_on = false;
    realwin::headless::clear_transcript();
    pvu_irf::read_irf_file("no");
    const auto boxes = plotvue_test::transcript_lines_with("message_box");
    const int rows = with_non_voigtian ? 2 : 3;  // the third peak is the non-Voigtian one
    EXPECT_EQ(pv.npts_IRF, rows);
    for (int i = 0; i < std::min(rows, 2); ++i) {
      EXPECT_NEAR(pv.X_IRESO_4(i + 1), peaks[static_cast<std::size_t>(i)].position, 1e-5f);
      EXPECT_NEAR(pv.HG_IRESO_4(i + 1), peaks[static_cast<std::size_t>(i)].hg, 1e-6f);
      EXPECT_NEAR(pv.HL_IRESO_4(i + 1), peaks[static_cast<std::size_t>(i)].hl, 1e-6f);
    }
    if (with_non_voigtian) {
      EXPECT_FALSE(pv.Lecture_ok);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("Problem reading values of HG,HL in si_cu_PF.IRF file "), std::string::npos) << boxes[0];
    } else {
      EXPECT_TRUE(pv.Lecture_ok);
      EXPECT_TRUE(boxes.empty()) << boxes[0];
      EXPECT_NEAR(pv.X_IRESO_4(3), 69.13f, 1e-5f);
    }
  }
}

}  // namespace
