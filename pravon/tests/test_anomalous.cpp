// The anomalous-difference patterns: resampling against numpy's interp, the
// Lorentz-polarisation correction against the numpy formula, the common grid
// of two patterns of different length, the recalculated pattern with its
// reflection matching, the simulated pattern's Poisson noise (chi-squared),
// file names for any pattern number, and golden files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "TSLB_random.h"
#include "fortio.h"
#include "fprf_anomalous.h"
#include "least_squares_support.h"
#include "output_files_support.h"
#include "profile_test_support.h"
#include "reflections_mod.h"

namespace {

using namespace least_squares_test;
namespace pp = pravon_params;

using output_files_test::file_lines;

// The data lines of curve m of a .pgf file.
std::vector<std::pair<double, double>> curve_points(const std::vector<std::string>& pgf, int m) {
  std::vector<std::pair<double, double>> out;
  int current = 0;
  bool data = false;
  for (const std::string& l : pgf) {
    if (l.rfind("# >>>>>>>> PATTERN #:", 0) == 0) {
      current = std::stoi(l.substr(22));
      data = false;
    } else if (l.rfind("#        DATA: X Y", 0) == 0) {
      data = current == m;
    } else if (data && !l.empty() && l[0] != '#') {
      std::istringstream s(l);
      double x = 0, y = 0;
      s >> x >> y;
      out.emplace_back(x, y);
    } else if (!l.empty() && l[0] == '#') {
      data = false;
    }
  }
  return out;
}

// Compares a file with its reviewed golden under anomalous/, the date line
// of a .pgf (its third line) masked.
void compare_golden(const std::string& name, std::vector<std::string> lines) {
  if (name.ends_with(".pgf") && lines.size() > 2) lines[2] = "# <date>";
  output_files_test::compare_golden("anomalous/" + name, lines);
}

void seed_generator(int value) {
  const std::vector<int32_t> seed(static_cast<std::size_t>(random_gener::uniform_seed_size()), value);
  random_gener::uniform_put_seed(seed);
}

class Anomalous : public pravon_test::scratch_test {};

TEST_F(Anomalous, ResamplingAgreesWithNumpyInterp) {
  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("anomalous/interp.txt");
  std::vector<float> x, y;
  auto [pb, pe] = rows.equal_range("point");
  for (auto it = pb; it != pe; ++it) {
    x.push_back(static_cast<float>(it->second[0]));
    y.push_back(static_cast<float>(it->second[1]));
  }
  const std::vector<double>& g = rows.find("grid")->second;
  const int count = static_cast<int>(g[2]);
  // The callers pass the same array in and out; it is replaced.
  linear_interpol(static_cast<int>(x.size()), x, y, static_cast<float>(g[0]), static_cast<float>(g[1]), count, y);
  auto [vb, ve] = rows.equal_range("value");
  int k = 0;
  for (auto it = vb; it != ve; ++it, ++k) EXPECT_NEAR(y[static_cast<std::size_t>(k)], it->second[1], 2e-5) << "u = " << it->second[0];
  EXPECT_EQ(k, count);
}

// Two patterns whose observed net counts are Lp x (2 sin(theta)/lambda) and
// whose calculated counts are Lp: after the correction and the scaling the
// observed difference is the abscissa itself and the calculated one 0, on a
// grid of the larger point count over the common range.
TEST_F(Anomalous, MeasuredDifferencesOnTheCommonGrid) {
  const test_fixture::keyed_rows rows = test_fixture::load_keyed_rows("anomalous/interp.txt");
  std::vector<std::pair<float, float>> lp;  // 2theta, Lp with P = 0.5
  auto [lb, le] = rows.equal_range("lp");
  for (auto it = lb; it != le; ++it)
    if (it->second[1] == 0.5) lp.emplace_back(static_cast<float>(it->second[0]), static_cast<float>(it->second[2]));
  ASSERT_EQ(lp.size(), 4u);
  fresh_run_points(2, 1, 16, 16, 16);
  pravon_inout::job_code = "anom";
  rs.title = fortio::fixlen("two wavelengths", 80);
  pravon_inout::pattern_data_file[1] = "edge";
  pravon_inout::pattern_data_file[2] = "ref";
  const float lambda = 0.7f;
  for (int k : {1, 2}) {
    pp::pattern_state& pat = rs.pattern[k];
    pat.lambda1 = lambda;
    pat.Rpolarz = 0.5f;
    const int npts = k == 1 ? 4 : 3;  // the reference lacks the last point
    pat.NPTS = npts;
    for (int j = 1; j <= npts; ++j) {
      const float tt = lp[static_cast<std::size_t>(j - 1)].first, l = lp[static_cast<std::size_t>(j - 1)].second;
      const float x = 2.0f * std::sin(0.5f * tt * 0.01745329f) / lambda;
      pp::TXV(j, k) = tt;
      pp::BK(j, k) = 5.0f;
      pp::Y(j, k) = 5.0f + (k == 1 ? l * x : 0.0f);
      pp::YC(j, k) = l;
    }
  }
  // Equal sums of the corrected calculated counts: the scale is 1.
  pp::YC(4, 1) = 0.0f;
  anomalous_difference_pattern(1, 2, 4, 3);
  const std::vector<std::string> pgf = file_lines("anom_12.pgf");
  const auto obs = curve_points(pgf, 1), cal = curve_points(pgf, 2);
  ASSERT_EQ(obs.size(), 4u);
  const double xmin = 2.0 * std::sin(0.5 * 10.0 * 0.01745329) / lambda, xmax = 2.0 * std::sin(0.5 * 90.0 * 0.01745329) / lambda;
  EXPECT_NEAR(obs.front().first, xmin, 1e-5);
  EXPECT_NEAR(obs.back().first, xmax, 1e-5);
  for (std::size_t k = 0; k < obs.size(); ++k) {
    EXPECT_NEAR(obs[k].second, obs[k].first, 2e-4 * obs[k].first) << "point " << k;
    // Both calculated curves are 1 after the correction.
    EXPECT_NEAR(cal[k].second, 0.0, 2e-4) << "point " << k;
  }
  compare_golden("anom_12.pgf", pgf);
}

// The recalculated pattern takes the squared structure factors of the
// reference for the reflections it finds there; the simulated non-resonant
// pattern is Poisson noise around it (chi-squared test), its golden files
// fixed by the seed.
TEST_F(Anomalous, SimulatedDifferences) {
  const int npts = 400;
  fresh_run_points(2, 1, 16, npts + 8, 16);
  pravon_inout::job_code = "sim";
  rs.title = fortio::fixlen("COMMsimulated edge", 80);
  for (int k : {1, 2}) {
    output_files_test::constant_step_pattern(k, npts, 20.0f, 0.025f);
    pp::pattern_state& pat = rs.pattern[k];
    pat.Wdt = 5.0f;
    pat.lambda1 = 1.0f;
    for (int j = 1; j <= npts; ++j) {
      pp::BK(j, k) = 40.0f;
      pp::KR(j, k) = 1 + static_cast<std::int64_t>(rs.MaxREFLT) * 3;
    }
    rs.phase_pattern[1][k].Npr = 0;
    rs.phase_pattern[1][k].prof_param[1].value = 1.0f;
  }
  // Pattern 1: three reflections; the third has no partner in the reference.
  const float pos[] = {23.0f, 25.0f, 27.0f};
  const int hkl[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  const int mult[] = {6, 12, 8};
  for (int i = 0; i < 3; ++i) {
    pp::IREFS(i + 1, 1) = reflections_mod::pack_code(1, 1, hkl[i][0], hkl[i][1], hkl[i][2]);
    pp::MLT(i + 1, 1) = mult[i];
    pp::refs(i + 1, 1, 1) = 0.2f;
    pp::refs(i + 1, 2, 1) = pos[i];
    pp::refs(i + 1, 3, 1) = 2.0f;
    pp::FF(i + 1, 1) = 40.0f;
    pp::CORR(i + 1, 1) = 1.0f;
  }
  rs.phase_pattern[1][1].n_refl = 3;
  // The reference holds (110) and (100), in another order, with other F^2.
  pp::IREFS(1, 2) = reflections_mod::pack_code(1, 1, 1, 1, 0);
  pp::FF(1, 2) = 25.0f;
  pp::IREFS(2, 2) = reflections_mod::pack_code(1, 1, 1, 0, 0);
  pp::FF(2, 2) = 30.0f;
  rs.phase_pattern[1][2].n_refl = 2;

  std::vector<float> T;
  transform_pattern(1, 2, T);
  ASSERT_EQ(T.size(), static_cast<std::size_t>(npts));
  double area100 = 0.0, area111 = 0.0, area110 = 0.0;
  for (int j = 1; j <= npts; ++j) {
    const float x = pp::TXV(j, 1);
    const double t = T[static_cast<std::size_t>(j - 1)] * 0.025;
    if (std::fabs(x - 23.0f) < 1.0f) area100 += t;
    if (std::fabs(x - 25.0f) < 1.0f) area110 += t;
    if (std::fabs(x - 27.0f) < 1.0f) area111 += t;
    // The resonant pattern: the model with its own F^2 and some counts.
    pp::YC(j, 1) = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const double d = (x - pos[i]) / 0.2;
      pp::YC(j, 1) += static_cast<float>(2.0 * mult[i] * 40.0 * 0.93943727 * std::exp(-2.7725887 * d * d) / 0.2);
    }
    pp::Y(j, 1) = 40.0f + pp::YC(j, 1);
  }
  // Lp x multiplicity x the reference's F^2.
  EXPECT_NEAR(area100, 2.0 * 6 * 30.0, 3.6);
  EXPECT_NEAR(area110, 2.0 * 12 * 25.0, 6.0);
  EXPECT_EQ(area111, 0.0);

  seed_generator(12345);
  anomalous_difference_simulated_pat(1, 2, npts);
  const std::vector<std::string> prf = file_lines("sim_12.prf");
  ASSERT_GT(prf.size(), 10u);
  EXPECT_EQ(prf[0], "Anomalous-Difference patterns for : simulated edge");
  // O - S (eight per line from record 6): S/K + bg is a Poisson deviate of
  // mean T + bg.
  float omax = 0.0f;
  for (int j = 1; j <= npts; ++j) omax = std::max(omax, pp::Y(j, 1) - 40.0f);
  const double K = 100.0 / omax;
  std::vector<double> diff;
  for (std::size_t l = 5; diff.size() < static_cast<std::size_t>(npts); ++l)
    for (std::size_t c = 0; c + 7 <= prf[l].size(); c += 8) diff.push_back(std::stod(prf[l].substr(c, 7)));
  double chi2 = 0.0;
  for (int j = 1; j <= npts; ++j) {
    const double O = K * (pp::Y(j, 1) - 40.0);
    const double S = O - diff[static_cast<std::size_t>(j - 1)];
    const double mu = T[static_cast<std::size_t>(j - 1)] + 40.0;
    const double count = S / K + 40.0;
    EXPECT_NEAR(count, std::round(count), 0.08) << "point " << j;
    chi2 += (count - mu) * (count - mu) / mu;
  }
  // chi2 of npts degrees of freedom: mean npts, sigma sqrt(2 npts).
  EXPECT_NEAR(chi2, npts, 5.0 * std::sqrt(2.0 * npts));
  const std::vector<std::string> pgf = file_lines("sim_12.pgf");
  ASSERT_GT(pgf.size(), 30u);
  EXPECT_EQ(pgf[24], "# NUMBER OF PATTERNS:            4          ");
  EXPECT_EQ(curve_points(pgf, 4).size(), static_cast<std::size_t>(npts));
  compare_golden("sim_12.prf", prf);
}

// Recalculated with its own structure factors, a pattern is the calculated
// pattern of the profile calculation, point for point: reflections of
// different multiplicity, (1 0 0) and (1 1 1) of a cubic cell beside the
// overlapping (2 2 1) and (3 0 0).
TEST_F(Anomalous, RecalculationWithItsOwnStructureFactorsIsTheCalculatedPattern) {
  namespace pt = profile_test;
  pt::cubic_gaussian_pattern(15.0f, 0.02f, 57.0f, 2);
  pt::entry(1, 1, 1, 1, 0, 0, 6, 80.0f, 3.0f, 17.24f);
  pt::entry(2, 1, 1, 1, 1, 1, 8, 20.0f, 2.0f, 30.0f);
  pt::entry(3, 1, 1, 2, 2, 1, 24, 45.0f, 1.7f, 53.5f);
  pt::entry(4, 1, 1, 3, 0, 0, 6, 120.0f, 1.7f, 53.5f);
  pt::cycle(true);
  std::vector<float> T;
  transform_pattern(1, 1, T);
  ASSERT_EQ(T.size(), static_cast<std::size_t>(pt::pat().NPTS));
  float top = 0.0f;
  for (int j = 1; j <= pt::pat().NPTS; ++j) top = std::max(top, pp::YC(j, 1));
  ASSERT_GT(top, 0.0f);
  for (int j = 1; j <= pt::pat().NPTS; ++j)
    EXPECT_NEAR(T[static_cast<std::size_t>(j - 1)], pp::YC(j, 1), 1e-5f * top) << "2theta " << pp::TXV(j, 1);
}

TEST_F(Anomalous, FileNamesCarryEveryDigit) {
  struct {
    int n, r;
    const char* name;
  } cases[] = {{1, 2, "job_12.pgf"}, {12, 3, "job_123.pgf"}, {10, 11, "job_1011.pgf"}};
  for (const auto& c : cases) {
    fresh_run_points(pp::NPATT, 1, 16, 16, 16);
    rs.NPATT = std::max(c.n, c.r);
    pravon_inout::job_code = "job";
    for (int k : {c.n, c.r}) {
      rs.pattern[k].NPTS = 2;
      rs.pattern[k].lambda1 = 1.0f;
      for (int j = 1; j <= 2; ++j) {
        pp::TXV(j, k) = 20.0f + 10.0f * static_cast<float>(j);
        pp::YC(j, k) = 10.0f;
      }
    }
    anomalous_difference_pattern(c.n, c.r, 2, 2);
    EXPECT_TRUE(std::ifstream(c.name).good()) << c.name;
  }
}

// A file that cannot be created stops the run with the open-error text.
TEST_F(Anomalous, UncreatableFileStopsTheRun) {
  fresh_run_points(2, 1, 16, 16, 16);
  pravon_inout::job_code = "no_such_dir/job";
  for (int k : {1, 2}) {
    rs.pattern[k].NPTS = 2;
    rs.pattern[k].lambda1 = 1.0f;
    for (int j = 1; j <= 2; ++j) pp::TXV(j, k) = 20.0f + 10.0f * static_cast<float>(j);
  }
  fortio::capture_output console;
  EXPECT_THROW(anomalous_difference_pattern(1, 2, 2, 2), pravon_inout::program_stop);
  EXPECT_NE(console.text().find("Error opening file: no_such_dir/job_12.pgf"), std::string::npos) << console.text();
}

}  // namespace
