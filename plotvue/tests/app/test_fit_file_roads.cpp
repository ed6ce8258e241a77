// The fits from a peak-fit input file, end to end through the commands on the headless
// kit: 613 fits examples/plotvue/si_cu.pik on si_cu.xy and shows its result file, and a
// file of three blocks in a row; the peak search with too few peaks for the automatic fit
// takes the same road; 614 fits the synthetic time-of-flight pattern from its input file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "fortio.h"
#include "peak_fit_state.h"
#include "plot_fixture.h"
#include "pvu_tof_model.h"
#include "realwin_headless.h"

namespace {

namespace cw = cw_peak_fit;
namespace td = tof_diffraction;
namespace hl = realwin::headless;
using plotvue_params::pv;

// Values and deviations of a fixture of "name value sigma" lines ('#' comments).
std::map<std::string, std::pair<double, double>> named_values(const std::string& path) {
  std::map<std::string, std::pair<double, double>> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    double v = 0, e = 0;
    if (s >> name >> v >> e) out[name] = {v, e};
  }
  return out;
}

// The fitted value and deviation of the CW parameter of this name.
std::pair<double, double> cw_parameter(const std::string& name) {
  for (int i = 0; i < cw::vs.np; ++i)
    if (fortio::trim(cw::vs.nampar[static_cast<std::size_t>(i)]) == name)
      return {cw::vs.pv[static_cast<std::size_t>(i)], cw::vs.spv[static_cast<std::size_t>(i)]};
  ADD_FAILURE() << "no parameter " << name;
  return {0, 0};
}

class FitFileRoads : public plot_test::plot_fixture {
 protected:
  // An example file copied into the scratch folder's data/; its path.
  std::string example(const std::string& name) {
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/" + name, dir_ / "data" / name,
                               std::filesystem::copy_options::overwrite_existing);
    return (dir_ / "data" / name).string();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / "data" / name); }
  // Answers to the fit's boxes: OK to every box but "Continue ?", which gets No.
  static void answer_boxes() {
    for (int k = 0; k < 6; ++k) hl::script().message_box(realwin::id_ok);
  }
};

// Command 613: the input file and its data file are chosen (Jobt 1), the three silicon
// peaks are fitted with both wavelengths, the _PF family is written beside the data,
// and the result file is read back for display.  The listing is the golden's but for
// the folder of the data file; the positions agree with scipy's fit of the same peaks.
TEST_F(FitFileRoads, Command613FitsTheSiliconInputFile) {
  const std::string pik = example("si_cu.pik"), xy = example("si_cu.xy");
  hl::script().file(pik).file(xy);
  answer_boxes();
  ASSERT_TRUE(plot_test::call(613));
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_TRUE(cw::c.reached);
  EXPECT_EQ(pv.npeak, 3);
  EXPECT_EQ(cw::vs.np, 9 + 2 + 12);
  for (const char* suffix : {"_PF.OUT", "_PF.REF", "_PF.RST", "_PF.new", "_PF.XRF"})
    EXPECT_TRUE(exists(std::string("si_cu") + suffix)) << suffix;
  EXPECT_FALSE(exists("si_cu_PF.IRF"));  // IRF 0 in the control line
  // The flags of the road are down again; the result file is the pattern on screen.
  EXPECT_FALSE(pv.fit_from_pik);
  EXPECT_FALSE(pv.fit_from_CWL_PIK);
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.file_name, (dir_ / "data" / "si_cu_PF.XRF").string());
  EXPECT_EQ(pv.Num_file_format, pv.file_format.XRF);

  const std::string listing = read_file((dir_ / "data" / "si_cu_PF.OUT").string());
  plotvue_test::expect_golden("pf/si_cu_pik_PF.OUT", listing);
  // The title record of the run: the input file's title without its head and trailing blanks.
  EXPECT_EQ(read_file((dir_ / "data" / "si_cu_PF.REF").string())
                .rfind("\n => TITLE: si_cu.xy, silicon 111, 220, 311 (Cu Ka1/Ka2)\n", 0),
            0u);
  // The profile file's title: the input file's, its own head not doubled.
  EXPECT_EQ(read_file((dir_ / "data" / "si_cu_PF.XRF").string())
                .rfind(" => TITLE: si_cu.xy, silicon 111, 220, 311 (Cu Ka1/Ka2)\n => Data file name: ", 0),
            0u);

  // 220 and 311 of the fit from the input file against scipy's least_squares on 45-58
  // degrees (the same pseudo-Voigt, weights 1/y): within the two deviations.
  const auto scipy = named_values(std::string(PLOTVUE_DATA) + "/lsq/scipy_si_cu.txt");
  for (const auto& [ours, theirs] : {std::pair{"Bragg_Pos_2", "Bragg_Pos_1"}, std::pair{"Bragg_Pos_3", "Bragg_Pos_2"}}) {
    SCOPED_TRACE(ours);
    const auto [v, s] = cw_parameter(ours);
    const auto [ref, ref_s] = scipy.at(theirs);
    EXPECT_GT(s, 0.0);
    EXPECT_NEAR(v, ref, s + ref_s);
  }
}

// A file of three blocks (Cont 1, 1, 0; the data file chosen for the first, Jobt 1, and
// kept by the others, Jobt 0) runs three fits in a row on that file: "_PF.REF" receives
// one block per fit, in order, "_PF.OUT" holds the last fit only.
TEST_F(FitFileRoads, ThreeBlocksRunThreeFitsOnOneDataFile) {
  std::ifstream in(std::string(EXAMPLES_DIR) + "/si_cu.pik");
  const std::string block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string control = "    20     0    10     1     0";  // Ncyc Inte Inst Jobt Cont
  ASSERT_NE(block.find(control), std::string::npos);
  std::string text;
  for (int k = 1; k <= 3; ++k) {
    std::string b = block;
    b.replace(0, b.find('\n'), "block " + std::to_string(k));
    b.replace(b.find(control), control.size(),
              std::string("    20     0    10     ") + (k == 1 ? "1" : "0") + "     " + (k < 3 ? "1" : "0"));
    text += b;
  }
  const std::string pik = write_file("data/three.pik", text), xy = example("si_cu.xy");
  hl::script().file(pik).file(xy);
  for (int k = 0; k < 3; ++k) answer_boxes();
  ASSERT_TRUE(plot_test::call(613));
  EXPECT_EQ(hl::script_errors(), 0) << hl::transcript_text();
  EXPECT_EQ(plot_test::message_boxes().size(), 3u);  // " Convergence Reached! " of each fit
  const std::string ref = read_file((dir_ / "data" / "si_cu_PF.REF").string());
  const auto one = ref.find(" => TITLE: block 1\n"), two = ref.find(" => TITLE: block 2\n"),
             three = ref.find(" => TITLE: block 3\n");
  ASSERT_NE(three, std::string::npos) << ref;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  const std::string listing = read_file((dir_ / "data" / "si_cu_PF.OUT").string());
  EXPECT_NE(listing.find(" => TITLE: block 3\n"), std::string::npos);
  EXPECT_EQ(listing.find(" => TITLE: block 1\n"), std::string::npos);
  EXPECT_EQ(listing.find(" => TITLE: block 2\n"), std::string::npos);
  EXPECT_NEAR(cw_parameter("Bragg_Pos_2").first, 47.30199, 1e-3);
}

// A peak search that finds too few peaks for the automatic fit (111 and 220 only) takes
// the file road: the input file's blocks are fitted as by command 613, on the data file
// its job type makes the user choose (here one of doubled counts, not the pattern on
// screen); cancelling the file dialog ends the road with the search forgotten.
TEST_F(FitFileRoads, APeakSearchWithTwoPeaksFitsFromAnInputFile) {
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "input file chosen" : "file dialog cancelled");
    fresh();
    const std::string pik = example("si_cu.pik");
    pv.file_name = example("si_cu.xy");
    pv.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(pv.Lecture_ok);
    std::ostringstream doubled;
    {
      const auto [x, y] = silicon_points();
      for (std::size_t i = 0; i < x.size(); ++i) doubled << x[i] << ' ' << 2.0f * y[i] << '\n';
    }
    const std::string twice = write_file("data/si_twice.xy", doubled.str());
    pv.num_file_on_screen = 1;
    pv.data_2theta = true;
    pv.X_space = 1;
    pv.borne_inf_x = 25, pv.borne_sup_x = 50;
    pv.peak_critere = 0.02f, pv.shoulder_critere = 2.0f, pv.background_critere = 0.05f;
    pv.nb_iter = 3;
    pv.peak_search_jobtyp = 2;
    pv.peak_search = true;
    pv.background_search = false;
    hl::script().message_box(realwin::id_ok);  // " 2 peaks have been found"
    automatic_search();
    ASSERT_TRUE(pv.peak_search);
    ASSERT_EQ(pv.npeak, 2);
    hl::clear_transcript();
    if (chosen) {
      hl::script().file(pik).file(twice);
      answer_boxes();
    } else {
      hl::script().cancel();
    }
    ASSERT_TRUE(plot_test::call(611));
    EXPECT_EQ(hl::script_errors(), 0) << hl::transcript_text();
    EXPECT_FALSE(pv.fit_from_pik);
    if (!chosen) {
      EXPECT_FALSE(pv.peak_search);
      EXPECT_FALSE(exists("si_cu_PF.OUT"));
      EXPECT_TRUE(plot_test::message_boxes().empty());
      continue;
    }
    EXPECT_TRUE(cw::c.reached) << read_file((dir_ / "data" / "si_twice_PF.OUT").string());
    EXPECT_EQ(pv.npeak, 3);  // the input file's peaks
    EXPECT_EQ(pv.fit_file_name, twice);
    const std::string listing = read_file((dir_ / "data" / "si_twice_PF.OUT").string());
    EXPECT_NE(listing.find("\n => TITLE: si_cu.xy, silicon 111, 220, 311 (Cu Ka1/Ka2)\n"), std::string::npos)
        << listing.substr(0, 400);
    // The counts of the chosen file: twice scipy's intensity of 220 on the pattern.
    const auto scipy = named_values(std::string(PLOTVUE_DATA) + "/lsq/scipy_si_cu.txt");
    EXPECT_NEAR(cw_parameter("Intensity_2").first, 2.0 * scipy.at("Intensity_1").first, 0.05 * 2.0 * scipy.at("Intensity_1").first);
    EXPECT_TRUE(pv.Lecture_ok);
    EXPECT_EQ(pv.file_name, (dir_ / "data" / "si_twice_PF.XRF").string());
  }
}

// Command 614: the synthetic time-of-flight pattern is fitted from its input file (Jobt 1:
// the data file chosen) and refits to the parameters it was made with; the refinement
// profile the fit writes is read back for display.
TEST_F(FitFileRoads, Command614RefitsTheSyntheticTimeOfFlightPattern) {
  const std::string pik = example("tof_synthetic.pik"), xy = example("tof_synthetic.xy");
  hl::script().file(pik).file(xy);
  answer_boxes();
  ASSERT_TRUE(plot_test::call(614));
  EXPECT_EQ(hl::script_errors(), 0) << hl::transcript_text();
  EXPECT_TRUE(td::c.reached);
  EXPECT_FALSE(pv.fit_from_pik);
  EXPECT_FALSE(pv.fit_from_TOF_PIK);
  std::vector<double> truth;
  {
    std::ifstream in(std::string(PLOTVUE_DATA) + "/tof/synthetic_truth.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      int i = 0;
      double v = 0;
      std::istringstream(line) >> i >> v;
      truth.push_back(v);
    }
  }
  ASSERT_EQ(truth.size(), static_cast<std::size_t>(td::vs.np));
  for (int i = 0; i < td::vs.np; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (td::vs.code[k] == 0) continue;
    SCOPED_TRACE(td::vs.nampar[k]);
    EXPECT_NEAR(td::vs.pv[k], truth[k], 4.0 * td::vs.spv[k]);
  }
  for (const char* suffix : {"_PF.OUT", "_PF.REF", "_PF.new", "_TOF.prf"})
    EXPECT_TRUE(exists(std::string("tof_synthetic") + suffix)) << suffix;
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.file_name, (dir_ / "data" / "tof_synthetic_TOF.prf").string());
}

}  // namespace
