// The kit-free steps of a constant-wavelength fit run: the job code, the fitted points
// and their weights, the refusals, and the head of the listing and of the log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "pvu_cw_fit.h"
#include "pvu_cw_model.h"

namespace {

namespace cf = pvu_cw_fit;
namespace cw = cw_diffraction_pv;

// Pins how the stem is cut: everything from the last dot on goes and any folder stays, so
// "a.b.dat" gives "a.b" and not "a". A name with no dot yields the fixed code "pvu" instead of its
// own text.
TEST(CwFitSteps, JobCodeIsTheNameBeforeItsLastDot) {
  struct name_case {
    const char* file;
    const char* code;
  };
  for (const name_case& t : {name_case{"/data/si_cu.xy", "/data/si_cu"}, name_case{"noext", "pvu"},
                             name_case{"a.b.dat", "a.b"}, name_case{"abc_PF.XRF", "abc_PF"}})
    EXPECT_EQ(cf::job_code(t.file), t.code) << t.file;
  // A long path keeps its whole stem (cut at 80 characters it named another folder).
  const std::string deep = "/" + std::string(60, 'd') + "/" + std::string(40, 'f');
  // The stem is 1 + 60 + 1 + 40 = 102 characters long, so a cut at 80 would fall inside the file
  // name.
  EXPECT_EQ(cf::job_code(deep + ".xy"), deep);
}

// The selection keeps x, y and weight in step, and both ends of the range belong to it: 2 to 4
// takes the points at exactly 2 and 4.
TEST(CwFitSteps, PointsOfTheRangeWithTheirWeights) {
  // The sigmas cover both sides of the weight rule: zero, exactly the 1.0E-5 limit, and ordinary
  // values whose inverse squares are exact in binary, so the vectors can be compared with plain
  // equality.
  const std::vector<float> x{1, 2, 3, 4, 5}, y{10, 20, 30, 40, 50}, s{0.0f, 1.0e-5f, 2.0f, 0.5f, 3.0f};
  const cf::fit_points p = cf::collect_points(x, y, s, 2.0f, 4.0f);
  EXPECT_EQ(p.x, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(p.y, (std::vector<float>{20, 30, 40}));
  // A sigma at or below 1.0E-5 weighs 1 (no infinite weight), otherwise 1/sigma^2.
  EXPECT_EQ(p.w, (std::vector<float>{1.0f, 0.25f, 4.0f}));
  // The calculated values get one slot per selected point, not per point of the input.
  EXPECT_EQ(p.yc.size(), 3u);
  // A range wider than the data takes in the first point, whose zero sigma would otherwise mean a
  // division by zero.
  EXPECT_EQ(cf::collect_points(x, y, s, 0.0f, 10.0f).w[0], 1.0f);
  // A range that misses the data gives an empty set rather than an error; the message for that
  // case comes from the refusal check.
  EXPECT_EQ(cf::collect_points(x, y, s, 6.0f, 7.0f).size(), 0);
}

// An empty message means the fit may run. The parameter limit counts 9 + background points + 4 per
// peak: 100 points with 98 peaks make 501 and are refused, with 97 peaks 497 and accepted. Zero
// points get their own message although they are also fewer than the free parameters, and 5 points
// for 5 parameters are still too few.
TEST(CwFitSteps, RefusalsNameTheirLimit) {
  struct refusal_case {
    int n_ba, npeak, points, free;
    std::string message;
  };
  for (const refusal_case& t :
       {refusal_case{2, 10, 100, 12, ""},
        refusal_case{100, 98, 1000, 20, " => Too many parameters: 9 + 100 background points + 4 x 98 peaks exceed 500"},
        refusal_case{100, 97, 1000, 20, ""}, refusal_case{1, 3, 100, 5, " => At least two background points are needed"},
        refusal_case{2, 3, 0, 5, " => No data point in the fitted region"},
        refusal_case{2, 3, 5, 5, " => Only 5 data points for 5 refined parameters"}})
    EXPECT_EQ(cf::refusal(t.n_ba, t.npeak, t.points, t.free), t.message) << t.n_ba << " " << t.npeak;
}

// The listing's and the log's texts differ in spacing and version; both carry the values
// in the same fields.
TEST(CwFitSteps, ListingAndLogHeads) {
  // The writers read the model's global state, so the test sets every value it expects to see
  // printed.
  cw::ain = 27.5f, cw::afin = 30.25f, cw::n_ba = 2;
  cw::bac_pos[0] = 27.5f, cw::bac_pos[1] = 30.25f;
  cw::c.icyc = 20;
  // Set by hand, as no optimizer runs here; it agrees with the seven flags raised below.
  cw::c.npvar = 7;
  auto& vs = cw::vs;
  // Clears values, flags and names left by an earlier test in the same process; the name check at
  // the end relies on this.
  vs = {};
  // 9 global parameters, 2 background points and 4 values for the single peak.
  vs.np = 15;
  // Storage order: the ratio, S_L, D_L, U, V, W, Z, Eta0, X, then the backgrounds, then position,
  // intensity and the two shifts of the peak.
  const float values[] = {0.5f, 0, 0, 0.02f, -0.01f, 0.015f, 0, 0.4f, 0.001f, 100.0f, 110.0f,
                          28.44f, 12345.678f, 0.01f, -0.02f};
  for (int i = 0; i < 15; ++i) vs.pv[static_cast<std::size_t>(i)] = values[i];
  // Zero-based indices: U, W and Eta0 are free here, and on the next line both backgrounds, the
  // position and the intensity.
  vs.code[3] = vs.code[5] = vs.code[7] = 1;
  vs.code[9] = vs.code[10] = vs.code[11] = vs.code[12] = 1;
  std::vector<std::string> out, log;
  // The writers hand over one line at a time, so a lambda can collect them without a file. The
  // flag picks the layout, false for the listing and true for the log, and the head has to precede
  // the parameters because both append to the same vector.
  cf::write_head([&](const std::string& l) { out.push_back(l); }, false, "Silicon", 1);
  cf::write_start_parameters([&](const std::string& l) { out.push_back(l); }, false, 1.54056f, 1.54439f, 1);
  cf::write_head([&](const std::string& l) { log.push_back(l); }, true, "Silicon", 1);
  cf::write_start_parameters([&](const std::string& l) { log.push_back(l); }, true, 1.54056f, 1.54439f, 1);
  const std::vector<std::string> listing{
      " ", " ", "            ------------------------------------ ", "                  --- PROGRAM: PEAKMOD ---",
      "                 (version 3.0 October 1998) ", "            ------------------------------------ ", "",
      " => TITLE: Silicon", "", " => 2Theta range, peaks and cycles read ", " => 2Theta(init)    :    27.500000",
      " => 2Theta(fin )    :    30.250000", " => Number of peaks :     1", " => Number of background points :     2",
      " => Number of cycles:    20", " => Wave (A)               :      1.540560      1.544390", "",
      " => Global parameters                 Flag", " => Kalph2/Kalph1 ratio    :      0.500000  0",
      " => Asymmetry parameter S_L:      0.000000  0", " => Asymmetry parameter D_L:      0.000000  0", "",
      "      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
      "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T ", "",
      " => Parameter  U           :      0.020000  1", " => Parameter  V           :     -0.010000  0",
      " => Parameter  W           :      0.015000  1", " => Parameter  Z           :      0.000000  0",
      " => Parameter Eta0         :      0.400000  1", " => Parameter  X           :      0.001000  0", "",
      " => Background parameters", "      Scatt. Variable     Background  Flag",
      "           27.5000          100.0000   1", "           30.2500          110.0000   1", "",
      "      Position      Intensity      D-Gamma         D-Eta          Flags", "",
      "     28.440001      12345.68      0.010000     -0.020000       1  1  0  0", "",
      " => Total number of refined parameters:    7", ""};
  EXPECT_EQ(out, listing);
  // Unlike the listing, the log has no empty lines between its sections.
  const std::vector<std::string> expected_log{
      " ", " ", "            ------------------------------------ ", "                  --- PROGRAM: PEAKMOD ---",
      "                 (version 4.0 December 2003) ", "            ------------------------------------ ",
      " => TITLE: Silicon", " => 2Theta range, peaks and cycles read ", " => 2Theta(init)    :    27.500000",
      " => 2Theta(fin )    :    30.250000", " => Number of peaks :     1", " => Number of background points :     2",
      " => Number of cycles:    20", " => Wave (A)                :      1.540560      1.544390",
      " => Global parameters                   Flag", " => Kalph2/Kalph1 ratio     :       0.500000  0",
      " => Asymmetry parameter(S_L):       0.000000  0", " => Asymmetry parameter(D_L):       0.000000  0",
      "      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
      "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T ",
      " => Parameter  U        :      0.020000  1", " => Parameter  V        :     -0.010000  0",
      " => Parameter  W        :      0.015000  1", " => Parameter  Z        :      0.000000  0",
      " => Parameter Eta0      :      0.400000  1", " => Parameter  X        :      0.001000  0",
      " => Background parameters", "      Scatt. Variable     Background  Flag",
      "           27.5000          100.0000   1", "           30.2500          110.0000   1",
      "      Position      Intensity      D-Gamma         D-Eta          Flags",
      "     28.440001      12345.68      0.010000     -0.020000       1  1  0  0",
      " => Total number of refined parameters:    7"};
  EXPECT_EQ(log, expected_log);
  // The test never names the parameters itself, so the writers must have filled this in. Index 11
  // is the first after 9 globals and 2 backgrounds, and the name is padded to 15 characters.
  EXPECT_EQ(vs.nampar[11], "Bragg_Pos_1    ");
}

}  // namespace
