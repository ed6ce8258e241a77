// A real Rietveld refinement end to end: corundum (R -3 c) from Poisson
// counts that tools/make_refinement_acceptance.py drew from the program's own
// simulation of the truth (Cu K-alpha doublet, pseudo-Voigt, polynomial
// background, 2theta 10-140 deg in 0.02 deg steps), refined as a process from
// a start perturbed in every refined parameter, with the automatic symmetry
// constraints. The agreement factors are recomputed here from the data file
// and the tab-separated profile file with the published definitions (Young,
// The Rietveld Method, 1993, ch. 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>

#include "pcr_test_support.h"

namespace {

using namespace pravon_test;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "refinement";

// The true values, by the names of the refined parameters.
const std::map<std::string, double> truth = {
    {"Cell_A_ph1_pat1", 4.7602}, {"Cell_C_ph1_pat1", 12.9933}, {"Z_Al_ph1", 0.35216},    {"X_O_ph1", 0.30624},
    {"Zero_pat1", 0.0},          {"Bck_0_pat1", 300.0},         {"Bck_1_pat1", -40.0},    {"Bck_2_pat1", 20.0},
    {"Scale_ph1_pat1", 0.0125},  {"U_ph1_pat1", 0.012},         {"V_ph1_pat1", -0.008},   {"W_ph1_pat1", 0.018},
    {"Biso_Al_ph1", 0.25},       {"Biso_O_ph1", 0.30},
};

struct refined {
  double value, sigma;
};

// The final list of the listing: "->  Parameter number  n : name  value ( +/- sigma )".
std::map<std::string, refined> refined_parameters(const std::vector<std::string>& listing) {
  static const std::regex line(R"(->  Parameter number +\d+ : (\S+) +(\S+) *\( \+/- +(\S+) *\))");
  std::map<std::string, refined> out;
  std::smatch m;
  for (const std::string& l : listing)
    if (std::regex_search(l, m, line)) out[m[1]] = {std::stod(m[2]), std::stod(m[3])};
  return out;
}

// The four printed values of the first " => Rp: ... Chi2: ..." line after
// the line that starts with section in the summary.
std::array<std::string, 4> printed_factors(const std::vector<std::string>& sum, const std::string& section) {
  static const std::regex line(R"(=> Rp:\s*(\S+)\s+Rwp:\s*(\S+)\s+Rexp:\s*(\S+)\s+Chi2:\s*(\S+))");
  bool in = false;
  std::smatch m;
  for (const std::string& l : sum) {
    in = in || l.starts_with(section);
    if (in && std::regex_search(l, m, line)) return {m[1], m[2], m[3], m[4]};
  }
  ADD_FAILURE() << "no R factors after " << section;
  return {};
}

int first_int_after(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (const auto k = l.find(key); k != std::string::npos) return std::stoi(l.substr(k + key.size()));
  ADD_FAILURE() << "no " << key;
  return 0;
}

// Half a unit of the last printed digit of v (".", "E" forms alike).
double half_unit(const std::string& v) {
  const std::string mantissa = v.substr(0, v.find_first_of("Ee"));
  const auto dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int exponent = mantissa.size() < v.size() ? std::stoi(v.substr(mantissa.size() + 1)) : 0;
  return 0.5 * std::pow(10.0, exponent - decimals);
}

struct point {
  double x, yobs, sigma;
};

// The data points of refine.dat (three header lines, comments "!").
std::vector<point> data_points(const fs::path& file) {
  std::vector<point> out;
  const std::vector<std::string> lines = file_lines(file);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].starts_with("!")) continue;
    std::istringstream s(lines[i]);
    point p{};
    if (s >> p.x >> p.yobs >> p.sigma) out.push_back(p);
  }
  return out;
}

// x and Ycal of every point of the tab-separated profile file (the records
// after the column heading that hold five numbers).
std::vector<std::pair<double, double>> profile_points(const fs::path& file) {
  std::vector<std::pair<double, double>> out;
  bool in = false;
  for (const std::string& l : file_lines(file)) {
    if (!in) {
      in = l.starts_with(" 2Theta\t");
      continue;
    }
    std::vector<std::string> cols;
    std::istringstream s(l);
    for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
    if (cols.size() != 5) break;
    out.emplace_back(std::stod(cols[0]), std::stod(cols[2]));
  }
  return out;
}

class Refinement : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    for (const char* f : {"refine.dat", "start.pcr"}) fs::copy_file(fixtures / f, dir_ / f);
    words_ = {PRAVON_BINARY, "start", "refine"};
    status_ = pravon_test::run_program(words_, "/dev/null", "console.txt", "errors.txt");
  }
  std::vector<std::string> words_;
  int status_ = -1;
};

TEST_F(Refinement, PerturbedStartConvergesToTheTruth) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  // Convergence by the shift test within 30 cycles.
  const std::vector<std::string> console = file_lines("console.txt");
  const int cycle = first_int_after(console, " => Convergence reached at this CYCLE !!!!: CYCLE No.");
  EXPECT_GE(cycle, 2);
  EXPECT_LE(cycle, 30);

  // The symmetry constraints leave exactly these parameters (a = b, the
  // special coordinates fixed), each within 3 sigma of its true value.
  const std::map<std::string, refined> got = refined_parameters(file_lines("start.out"));
  ASSERT_EQ(got.size(), truth.size());
  for (const auto& [name, want] : truth) {
    SCOPED_TRACE(name);
    ASSERT_EQ(got.count(name), 1u);
    const refined r = got.at(name);
    EXPECT_GT(r.sigma, 0.0);
    EXPECT_LE(std::abs(r.value - want), 3.0 * r.sigma) << r.value << " +/- " << r.sigma << ", true " << want;
  }

  // On hexagonal axes gamma stays 120 with a and b refined as one.
  const std::vector<std::string> sum = file_lines("start.sum");
  const auto cell = std::find(sum.begin(), sum.end(), " => Cell parameters      :");
  ASSERT_GT(sum.end() - cell, 6);
  EXPECT_EQ(cell[6], "                            120.00000   0.00000");

  // chi2 of all points and of the points with Bragg contributions.
  const auto all = printed_factors(sum, " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS");
  const auto bragg = printed_factors(sum, " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS");
  for (const std::string& chi2 : {all[3], bragg[3]}) {
    EXPECT_GE(std::stod(chi2), 0.9);
    EXPECT_LE(std::stod(chi2), 1.1);
  }

  // The Bragg R factor of the phase.
  double bragg_r = 100.0;
  for (const std::string& l : sum)
    if (const auto k = l.find("=> Bragg R-factor:"); k != std::string::npos) bragg_r = std::stod(l.substr(k + 18));
  EXPECT_LT(bragg_r, 2.0);
}

// Rp, Rwp, Rexp and chi2 from yobs and sigma of the data file and ycal of the
// profile file, with N-P+C of the summary, equal the listing's to its digits.
TEST_F(Refinement, AgreementFactorsFollowFromTheDataAndProfileFiles) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  const std::vector<point> data = data_points("refine.dat");
  const std::vector<std::pair<double, double>> calc = profile_points("start.prf");
  ASSERT_EQ(data.size(), 6501u);
  ASSERT_EQ(calc.size(), data.size());
  double s_abs = 0.0, s_obs = 0.0, s_wd2 = 0.0, s_wo2 = 0.0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_NEAR(calc[i].first, data[i].x, 1.0e-4);
    const double w = 1.0 / (data[i].sigma * data[i].sigma), d = data[i].yobs - calc[i].second;
    s_abs += std::abs(d);
    s_obs += data[i].yobs;
    s_wd2 += w * d * d;
    s_wo2 += w * data[i].yobs * data[i].yobs;
  }
  const std::vector<std::string> sum = file_lines("start.sum");
  const int nmpc = first_int_after(sum, " => N-P+C:");
  EXPECT_EQ(nmpc, 6501 - 14);
  const double mine[4] = {100.0 * s_abs / s_obs, 100.0 * std::sqrt(s_wd2 / s_wo2), 100.0 * std::sqrt(nmpc / s_wo2),
                          s_wd2 / nmpc};
  const auto printed = printed_factors(sum, " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS");
  const char* names[4] = {"Rp", "Rwp", "Rexp", "Chi2"};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(mine[k], std::stod(printed[k]), half_unit(printed[k]) * 1.02) << names[k] << " printed " << printed[k];
}

// The rewritten control file holds the refined state: a second run from it
// starts where the first ended, and every parameter stays within a fraction
// of its sigma (the file keeps five decimals of a coordinate).
TEST_F(Refinement, SecondRunFromTheRewrittenFileStaysPut) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  const std::map<std::string, refined> first = refined_parameters(file_lines("start.out"));
  fs::copy_file("start.pcr", "again.pcr");
  ASSERT_EQ(pravon_test::run_program({PRAVON_BINARY, "again", "refine"}, "/dev/null", "console2.txt", "errors2.txt"), 0);
  EXPECT_LE(first_int_after(file_lines("console2.txt"), " => Convergence reached at this CYCLE !!!!: CYCLE No."), 2);
  const std::map<std::string, refined> second = refined_parameters(file_lines("again.out"));
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [name, r] : first) {
    SCOPED_TRACE(name);
    ASSERT_EQ(second.count(name), 1u);
    EXPECT_LE(std::abs(second.at(name).value - r.value), 0.3 * r.sigma);
  }
}

}  // namespace
