// A real Rietveld refinement end to end: corundum (R -3 c) from Poisson
// counts that tools/make_refinement_acceptance.py drew from the program's own
// simulation of the truth (Cu K-alpha doublet, pseudo-Voigt, polynomial
// background, 2theta 10-140 deg in 0.02 deg steps), refined as a process from
// a start perturbed in every refined parameter, with the automatic symmetry
// constraints. The agreement factors are recomputed here from the data file
// and the tab-separated profile file with the published definitions (Young,
// The Rietveld Method, 1993, ch. 1), and both CIF files of the run are read
// back with python3-gemmi and python3-pycifrw (tools/check_cif.py). Three
// runs: the X-ray one, a neutron one and the X-ray counts with a region
// excluded.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "pcr_test_support.h"

namespace {

using namespace pravon_test;

const fs::path fixtures = fs::path(TESS_DATA_DIR) / "pravon" / "refinement";
const fs::path checker = fs::path(TESS_DATA_DIR) / ".." / ".." / "tools" / "check_cif.py";

// The true values, by the names of the refined parameters (the X-ray run).
const std::map<std::string, double> xray_truth = {
    {"Cell_A_ph1_pat1", 4.7602}, {"Cell_C_ph1_pat1", 12.9933}, {"Z_Al_ph1", 0.35216},    {"X_O_ph1", 0.30624},
    {"Zero_pat1", 0.0},          {"Bck_0_pat1", 300.0},         {"Bck_1_pat1", -40.0},    {"Bck_2_pat1", 20.0},
    {"Scale_ph1_pat1", 0.0125},  {"U_ph1_pat1", 0.012},         {"V_ph1_pat1", -0.008},   {"W_ph1_pat1", 0.018},
    {"Biso_Al_ph1", 0.25},       {"Biso_O_ph1", 0.30},
};

// One run: its fixture folder, the folder of its data file, its true scale,
// its excluded region (none when low > high) and its number of wavelengths.
struct variant {
  const char* name;
  const char* folder;
  const char* data;
  double scale;
  double low, high;
  std::size_t lines;
  bool excluded(double x) const { return x >= low && x <= high; }
  std::map<std::string, double> truth() const {
    std::map<std::string, double> t = xray_truth;
    t["Scale_ph1_pat1"] = scale;
    return t;
  }
};

void PrintTo(const variant& v, std::ostream* os) { *os << v.name; }

const variant variants[] = {
    {"xray", "", "", 0.0125, 1.0, 0.0, 2},
    {"neutron", "neutron", "neutron", 15.0, 1.0, 0.0, 1},
    {"excluded", "excluded", "", 0.0125, 56.5, 58.5, 2},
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

// value and su of a CIF number written "v(su)" (su 0 when none is given).
refined cif_number(const std::string& text) {
  const auto open = text.find('(');
  const std::string v = text.substr(0, open);
  if (open == std::string::npos) return {std::stod(v), 0.0};
  const auto dot = v.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
  return {std::stod(v), std::stod(text.substr(open + 1)) * std::pow(10.0, -decimals)};
}

// The words after "<block> <kind> <name>" of the checker's first such line.
std::vector<std::string> finding(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.starts_with(prefix + " ")) {
      std::istringstream s(l.substr(prefix.size()));
      std::vector<std::string> out;
      for (std::string w; s >> w;) out.push_back(w);
      return out;
    }
  ADD_FAILURE() << "the checker found no " << prefix;
  return {};
}

// The checker's findings on a CIF file; the test fails when a reader refuses it.
std::vector<std::string> check_cif(const std::string& file, const std::vector<std::string>& tags) {
  std::vector<std::string> argv{"/usr/bin/python3", checker.string(), file};
  argv.insert(argv.end(), tags.begin(), tags.end());
  const int rc = run_program(argv, "/dev/null", file + ".check", file + ".err");
  const std::vector<std::string> lines = file_lines(file + ".check");
  EXPECT_EQ(rc, 0) << file << ": " << ::testing::PrintToString(lines) << read_file(file + ".err");
  return lines;
}

struct reflection {
  int h, k, l;
  double tth, icalc, iobs;
  std::string f2;
};

// The reflection list of the listing: h k l, 2theta, Icalc, Iobs and
// StrFactor^2 of each row.
std::vector<reflection> listed_reflections(const std::vector<std::string>& listing) {
  std::vector<reflection> out;
  bool in = false;
  for (const std::string& l : listing) {
    if (l.find("StrFactor^2") != std::string::npos) {
      in = true;
      continue;
    }
    if (!in) continue;
    std::istringstream s(l);
    std::vector<std::string> w;
    for (std::string x; s >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w.size() != 15) break;
    out.push_back({std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), std::stod(w[8]), std::stod(w[9]),
                   std::stod(w[10]), w[12]});
  }
  return out;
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

class Refinement : public scratch_test, public ::testing::WithParamInterface<variant> {
 protected:
  // The run with both CIF files switched on (Rpa -1 in the output line).
  void SetUp() override {
    scratch_test::SetUp();
    const variant& v = GetParam();
    fs::copy_file(fixtures / v.data / "refine.dat", dir_ / "refine.dat");
    std::vector<std::string> pcr = file_lines(fixtures / v.folder / "start.pcr");
    const auto head = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.starts_with("!Ipr Ppl"); });
    ASSERT_LT(head + 1, pcr.end());
    head[1].replace(44, 4, "  -1");
    std::string text;
    for (const std::string& l : pcr) text += l + "\n";
    write_file(dir_ / "start.pcr", text);
    words_ = {PRAVON_BINARY, "start", "refine"};
    const auto t0 = std::chrono::steady_clock::now();
    status_ = pravon_test::run_program(words_, "/dev/null", "console.txt", "errors.txt");
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::vector<std::string> words_;
  int status_ = -1;
  double seconds_ = 0.0;
};

TEST_P(Refinement, PerturbedStartConvergesToTheTruth) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  // Convergence by the shift test within 30 cycles; the time per cycle (the
  // whole run over its cycles) is the smoke measure of the refinement.
  const std::vector<std::string> console = file_lines("console.txt");
  const int cycle = first_int_after(console, " => Convergence reached at this CYCLE !!!!: CYCLE No.");
  EXPECT_GE(cycle, 2);
  EXPECT_LE(cycle, 30);
  std::printf("%s: converged at cycle %d, %.3f s, %.1f ms per cycle\n", GetParam().name, cycle, seconds_,
              1000.0 * seconds_ / std::max(cycle, 1));
  const std::map<std::string, double> truth = GetParam().truth();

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
// profile file over the points outside the excluded region, with N-P+C of
// the summary, equal the listing's to its digits.
TEST_P(Refinement, AgreementFactorsFollowFromTheDataAndProfileFiles) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  const std::vector<point> data = data_points("refine.dat");
  const std::vector<std::pair<double, double>> calc = profile_points("start.prf");
  ASSERT_EQ(data.size(), 6501u);
  ASSERT_EQ(calc.size(), data.size());
  double s_abs = 0.0, s_obs = 0.0, s_wd2 = 0.0, s_wo2 = 0.0;
  int kept = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_NEAR(calc[i].first, data[i].x, 1.0e-4);
    if (GetParam().excluded(data[i].x)) continue;
    ++kept;
    const double w = 1.0 / (data[i].sigma * data[i].sigma), d = data[i].yobs - calc[i].second;
    s_abs += std::abs(d);
    s_obs += data[i].yobs;
    s_wd2 += w * d * d;
    s_wo2 += w * data[i].yobs * data[i].yobs;
  }
  const std::vector<std::string> sum = file_lines("start.sum");
  const int nmpc = first_int_after(sum, " => N-P+C:");
  EXPECT_EQ(nmpc, kept - 14);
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
TEST_P(Refinement, SecondRunFromTheRewrittenFileStaysPut) {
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

// Both CIF files of the run parse in gemmi and PyCifRW and hold what the
// listing holds: the refined cell, sites and U_iso with their sigma, the space
// group, the occupancies on the crystallographic scale, the points outside
// the excluded region and the structure factors of the reflection list.
TEST_P(Refinement, CifFilesHoldTheRefinedStructureAndTheRun) {
  ASSERT_EQ(status_, 0) << read_file("errors.txt");
  const variant& v = GetParam();
  const std::map<std::string, refined> got = refined_parameters(file_lines("start.out"));
  // Equal to the refined value to the written digits and to its sigma to
  // the written su.
  auto same = [&](const std::string& text, const std::string& name, double factor = 1.0) {
    SCOPED_TRACE(name + " = " + text);
    ASSERT_EQ(got.count(name), 1u);
    const refined c = cif_number(text), r{got.at(name).value * factor, got.at(name).sigma * factor};
    const double unit = c.sigma / std::stod(text.substr(text.find('(') + 1));
    EXPECT_NEAR(c.value, r.value, 0.5 * unit * 1.02);
    EXPECT_NEAR(c.sigma, r.sigma, 0.5 * unit * 1.02);
  };
  const std::vector<std::string> s =
      check_cif("start.cif", {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_gamma",
                              "=_atom_site_label", "=_atom_site_fract_x", "=_atom_site_fract_y", "=_atom_site_fract_z",
                              "=_atom_site_U_iso_or_equiv", "=_atom_site_occupancy"});
  same(finding(s, "Corundum tag _cell_length_a").at(0), "Cell_A_ph1_pat1");
  same(finding(s, "Corundum tag _cell_length_b").at(0), "Cell_A_ph1_pat1");
  same(finding(s, "Corundum tag _cell_length_c").at(0), "Cell_C_ph1_pat1");
  EXPECT_EQ(cif_number(finding(s, "Corundum tag _cell_angle_gamma").at(0)).value, 120.0);
  // H-M as the control file gives it (the case of a letter aside), Hall of R -3 c on hexagonal axes.
  const std::vector<std::string> sg = finding(s, "Corundum spacegroup");
  const std::string joined = sg.at(0) + " " + sg.at(1) + " " + sg.at(2) + " " + sg.at(3) + " " + sg.at(4);
  std::string lower = joined;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(lower.substr(0, lower.find('|')), "r -3 c") << joined;
  EXPECT_EQ(joined.substr(joined.find('|') + 1), "-R 3 2\"c") << joined;

  // Sites: the refined coordinates, U = B / 8 pi^2, occupancy 1 for both
  // (0.33333 and 0.5 of the control file over the site multiplicities).
  const double b_to_u = 1.0 / (8.0 * M_PI * M_PI);
  const auto label = finding(s, "Corundum values _atom_site_label"), x = finding(s, "Corundum values _atom_site_fract_x"),
             y = finding(s, "Corundum values _atom_site_fract_y"), z = finding(s, "Corundum values _atom_site_fract_z"),
             u = finding(s, "Corundum values _atom_site_U_iso_or_equiv"),
             occ = finding(s, "Corundum values _atom_site_occupancy");
  ASSERT_EQ(label, (std::vector<std::string>{"Al", "O"}));
  ASSERT_TRUE(x.size() == 2 && y.size() == 2 && z.size() == 2 && u.size() == 2 && occ.size() == 2);
  EXPECT_EQ(cif_number(x[0]).value, 0.0);
  EXPECT_EQ(cif_number(y[0]).value, 0.0);
  same(z[0], "Z_Al_ph1");
  same(u[0], "Biso_Al_ph1", b_to_u);
  same(x[1], "X_O_ph1");
  EXPECT_EQ(cif_number(y[1]).value, 0.0);
  EXPECT_EQ(cif_number(z[1]).value, 0.25);
  same(u[1], "Biso_O_ph1", b_to_u);
  for (const std::string& o : occ) EXPECT_NEAR(cif_number(o).value, 1.0, 2.0e-5) << o;

  // The profile file: the points outside the excluded region, counted.
  const std::vector<std::string> p =
      check_cif("refine_prof.cif", {"_pd_proc_number_of_points", "=_pd_proc_2theta_corrected", "=_refln_index_h",
                                    "=_refln_index_k", "=_refln_index_l", "=_refln_F_squared_meas",
                                    "=_refln_F_squared_calc"});
  std::vector<double> kept;
  for (const point& d : data_points("refine.dat"))
    if (!v.excluded(d.x)) kept.push_back(d.x);
  // The abscissa less the refined zero shift, to the written four decimals.
  const double zero = got.at("Zero_pat1").value;
  const auto tth = finding(p, "refine values _pd_proc_2theta_corrected");
  ASSERT_EQ(tth.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_NEAR(std::stod(tth[i]), kept[i] - zero, 0.51e-4) << i;
  EXPECT_EQ(std::stoi(finding(p, "refine tag _pd_proc_number_of_points").at(0)), static_cast<int>(kept.size()));

  // The reflection loop: every reflection of the listing outside the region
  // with its calculated structure factor, none inside; the K-alpha-2 entry
  // of a reflection (the second of its indices) has the F^2 of its
  // K-alpha-1 twin. The measured F^2 is the calculated one times the
  // listing's Iobs/Icalc (to the digits the listing prints them with).
  const auto h = finding(p, "refine values _refln_index_h"), k = finding(p, "refine values _refln_index_k"),
             l = finding(p, "refine values _refln_index_l"), f2 = finding(p, "refine values _refln_F_squared_calc"),
             f2_meas = finding(p, "refine values _refln_F_squared_meas");
  ASSERT_TRUE(k.size() == h.size() && l.size() == h.size() && f2.size() == h.size() && f2_meas.size() == h.size());
  std::map<std::array<int, 3>, std::vector<double>> in_cif, measured;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const std::array<int, 3> hkl{std::stoi(h[i]), std::stoi(k[i]), std::stoi(l[i])};
    in_cif[hkl].push_back(std::stod(f2[i]));
    measured[hkl].push_back(std::stod(f2_meas[i]));
  }
  const std::vector<reflection> listed = listed_reflections(file_lines("start.out"));
  ASSERT_GT(listed.size(), 20u);
  for (const reflection& r : listed) {
    SCOPED_TRACE(std::to_string(r.h) + " " + std::to_string(r.k) + " " + std::to_string(r.l));
    const auto c = in_cif.find({r.h, r.k, r.l});
    if (v.excluded(r.tth)) {
      EXPECT_EQ(c, in_cif.end());
      continue;
    }
    ASSERT_NE(c, in_cif.end());
    ASSERT_EQ(c->second.size(), v.lines);
    EXPECT_NEAR(c->second.front(), std::stod(r.f2), half_unit(r.f2) * 1.02) << r.f2;
    EXPECT_EQ(c->second.back(), c->second.front());
    const double ff = std::stod(r.f2), ratio = r.iobs / r.icalc;
    const double slack = ff * (0.05 + 0.05 * std::abs(ratio)) / r.icalc + 0.5e-4;
    EXPECT_NEAR(measured.at(c->first).front(), ff * ratio, slack * 1.02) << r.iobs << " / " << r.icalc;
  }
  // (1 1 6) lies at 57.5 deg, inside the excluded region.
  EXPECT_EQ(in_cif.count({1, 1, 6}), v.low < v.high ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Runs, Refinement, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<variant>& i) { return std::string(i.param.name); });

}  // namespace
