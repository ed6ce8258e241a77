// The readers of refinement profiles: the refinement program's own files in their four
// layouts (written by the built refinement program, tools/make_plotvue_profile_fixtures.sh)
// against an independent numpy parse of the same files; files that must be refused or
// warned about; the .prf files of a folder.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_prf.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

const std::string prf_dir = std::string(PLOTVUE_DATA) + "/readers/prf/";

// The numpy parse of a fixture: its keyed lines.
struct numpy_parse {
  std::map<std::string, std::string> value;
  std::vector<std::vector<double>> points, reflections, regions;
};

numpy_parse parse_of(const std::string& name) {
  numpy_parse p;
  std::ifstream in(prf_dir + name + ".numpy");
  EXPECT_TRUE(in.good()) << name;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    std::vector<double> v;
    if (key == "point" || key == "refl" || key == "region") {
      for (double x; is >> x;) v.push_back(x);
      (key == "point" ? p.points : key == "refl" ? p.reflections : p.regions).push_back(v);
    } else {
      std::string rest;
      std::getline(is >> std::ws, rest);
      p.value[key] = rest;
    }
  }
  return p;
}

class ProfileReaders : public plotvue_test::reading_test {
 protected:
  bool read_profile(const std::string& path, int format = 101) {
    pv.file_name = path;
    pv.Num_file_format = format;
    lecture_rietveld_file();
    return pv.Lecture_ok;
  }
  // Answers the single-crystal plot-type dialog: choice 1 F2calc = F2obs, 2 against
  // sin θ/λ, 3 flipping ratios; sorted or not.
  static void answer_plot_type(int choice, bool sorted = false) {
    std::vector<hl::dialog_action> actions = {hl::set_value(choice, 1)};
    actions.push_back(hl::set_value(4, sorted ? 1 : 0));
    hl::script().dialog(realwin::id_ok, actions);
  }
  double sum_of(int p, bool y) const {
    double s = 0;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) s += y ? pv.Y(i, p) : pv.X(i, p);
    return s;
  }
};

// Each file of the refinement program read as the numpy parse reads it: counts, sums,
// corrected abscissae, reflections with indices, vector index and phase, excluded
// regions, the X kind and its legend.
TEST_F(ProfileReaders, RefinementProgramFilesMatchNumpy) {
  struct row {
    const char* name;
    int plot_type;  // single crystal: the dialog's choice
    const char* x_legend;
  } rows[] = {
      {"corundum_tab", 0, "2 Theta (deg.)"},      {"corundum_body_a", 0, "2 Theta (deg.)"},
      {"corundum_3111", 0, "2 Theta (deg.)"},     {"corundum_igor", 0, "2 Theta (deg.)"},
      {"tof_job", 0, "t.o.f. (microsec.)"},       {"ed_job", 0, "Energy (Kev)"},
      {"sim_12", 0, "2 Theta (deg.)"},            {"integ_job", 2, "sin Theta / lambda (\xC5-1)"},
      {"flip_job", 2, "sin Theta / lambda (\xC5-1)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    if (r.plot_type) answer_plot_type(r.plot_type);
    hl::clear_transcript();
    ASSERT_TRUE(read_profile(prf_dir + r.name + ".prf")) << hl::transcript_text();
    EXPECT_TRUE(boxes().empty()) << hl::transcript_text();
    const numpy_parse np = parse_of(r.name);
    const int points = std::stoi(np.value.at("points")), refl = std::stoi(np.value.at("reflections"));
    EXPECT_EQ(pv.nombre_de_points(1), points);
    EXPECT_EQ(pv.nombre_de_points(2), points);
    if (r.plot_type == 0) {
      EXPECT_EQ(pv.Npat, 4);
      EXPECT_EQ(pv.nombre_de_points(4), refl);
      EXPECT_EQ(pv.data_file(4).title, "Bragg_position");
    } else {
      EXPECT_EQ(pv.Npat, 3);
      EXPECT_EQ(pv.X_space, 4);
    }
    EXPECT_NEAR(sum_of(1, true), std::stod(np.value.at("sum_yobs")), 1e-5 * std::stod(np.value.at("sum_yobs")));
    EXPECT_NEAR(sum_of(2, true), std::stod(np.value.at("sum_ycalc")), 1e-5 * std::stod(np.value.at("sum_ycalc")));
    for (const auto& v : np.points) {
      const int i = static_cast<int>(v[0]);
      EXPECT_NEAR(pv.X(i, 1), v[1], 2e-5 * std::max(1.0, std::fabs(v[1]))) << "point " << i;
      EXPECT_EQ(pv.X(i, 3), pv.X(i, 1));
      EXPECT_NEAR(pv.Y(i, 1), v[2], 1e-3) << "point " << i;
      EXPECT_NEAR(pv.Y(i, 2), v[3], 1e-3) << "point " << i;
    }
    const bool labelled = std::string(r.name) != "corundum_igor";
    for (const auto& v : np.reflections) {
      const int j = static_cast<int>(v[0]);
      EXPECT_NEAR(pv.X(j, 4), v[1], 2e-5 * std::max(1.0, std::fabs(v[1]))) << "reflection " << j;
      const std::string hkl = labelled ? pvu_prf::hkl_text(static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4]))
                                       : std::string("(  ?  ?  ?)");
      EXPECT_EQ(pv.hkl(j), hkl) << "reflection " << j;
      if (r.plot_type == 0) {
        EXPECT_EQ(pv.I_vect_K(j), static_cast<int>(v[5])) << "reflection " << j;
      }
      EXPECT_EQ(pv.num_phase(j), static_cast<int>(v[6])) << "reflection " << j;
    }
    EXPECT_EQ(pv.nombre_de_regions_exclues, static_cast<int>(np.regions.size()));
    for (std::size_t e = 0; e < np.regions.size(); ++e) {
      EXPECT_NEAR(pv.ALOW(static_cast<int>(e + 1)), np.regions[e][0], 1e-3);
      EXPECT_NEAR(pv.AHIGH(static_cast<int>(e + 1)), np.regions[e][1], 1e-3);
    }
    const std::string kind = np.value.at("kind");
    EXPECT_EQ(pv.data_tof, kind == "tof");
    EXPECT_EQ(pv.data_energy, kind == "energy");
    EXPECT_EQ(pv.legend_X.text, r.x_legend);
    EXPECT_TRUE(pv.file_.RIETVELD && pv.prof_fit_type.Pravon);
  }
}

}  // namespace

namespace {

// Files of many phases (tools/plotvue_multiphase_prf.f90): the counts over two records,
// a phase of each reflection from 16 rows of marks or from the packed codes, a vector of
// phase 9; a code too wide for its field refuses the file, naming its line.
TEST_F(ProfileReaders, ManyPhases) {
  ASSERT_TRUE(read_profile(prf_dir + "multi16_tab.prf")) << hl::transcript_text();
  EXPECT_EQ(pv.NPHASE, 16);
  ASSERT_EQ(pv.nombre_de_points(4), 16);
  EXPECT_EQ(pv.nombre_de_points(1), 20);
  for (int j = 1; j <= 16; ++j) EXPECT_EQ(pv.num_phase(j), j) << j;
  EXPECT_EQ(pv.I_vect_K(9), 1);
  EXPECT_EQ(pv.vecteur_k(9, 1), "[   0.50000   0.00000   0.50000]");
  EXPECT_EQ(pv.hkl(16), "( 16  0-16)");

  pv.Npat = pv.nb_pattern_to_plot = 0;
  ASSERT_TRUE(read_profile(prf_dir + "multi9_3111.prf")) << hl::transcript_text();
  EXPECT_EQ(pv.NPHASE, 9);
  ASSERT_EQ(pv.nombre_de_points(4), 9);
  for (int j = 1; j <= 9; ++j) {
    EXPECT_EQ(pv.num_phase(j), j) << j;
    EXPECT_EQ(pv.hkl(j), pvu_prf::hkl_text(j, 1, -1)) << j;
  }
  EXPECT_FLOAT_EQ(pv.Y(20, 1), 120.0f);

  pv.Npat = pv.nb_pattern_to_plot = 0;
  hl::clear_transcript();
  EXPECT_FALSE(read_profile(prf_dir + "multi16_3111.prf"));
  EXPECT_EQ(plotvue_test::transcript_lines_with("Error reading the reflection codes (line 14)").size(), 1u)
      << hl::transcript_text();
  EXPECT_EQ(pv.Npat, 0);
}

}  // namespace

namespace {

// A small reader of Igor Text after its public description: line 1 "IGOR"; a "WAVES" line
// (optional /flags) names the waves, separated by commas or blanks; "BEGIN" and "END"
// enclose rows holding one value per wave; lines beginning with "X " are commands.
std::map<std::string, std::vector<double>> igor_waves(const std::string& path) {
  std::map<std::string, std::vector<double>> waves;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 4), "IGOR");
  std::vector<std::string> names;
  bool data = false;
  while (std::getline(in, line)) {
    if (line.rfind("WAVES", 0) == 0) {
      std::string list = line.substr(5);
      if (!list.empty() && list[0] == '/') list = list.substr(list.find(' '));
      for (char& c : list)
        if (c == ',') c = ' ';
      std::istringstream is(list);
      names.clear();
      for (std::string n; is >> n;) names.push_back(n);
    } else if (line.rfind("BEGIN", 0) == 0) {
      data = true;
    } else if (line.rfind("END", 0) == 0) {
      data = false;
    } else if (data) {
      std::istringstream is(line);
      for (const auto& n : names) {
        double v = 0;
        if (is >> v) waves[n].push_back(v);
      }
    }
  }
  return waves;
}

// The IGOR layout written by the refinement program, cross-read by that small reader.
TEST_F(ProfileReaders, IgorTextCrossRead) {
  const std::string path = prf_dir + "corundum_igor.prf";
  const auto waves = igor_waves(path);
  ASSERT_TRUE(read_profile(path)) << hl::transcript_text();
  const auto& x = waves.at("TwoTheta");
  ASSERT_EQ(pv.nombre_de_points(1), static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int k = static_cast<int>(i + 1);
    ASSERT_NEAR(pv.X(k, 1), x[i], 1e-4) << k;
    ASSERT_NEAR(pv.Y(k, 1), waves.at("Iobs")[i], 1e-3) << k;
    ASSERT_NEAR(pv.Y(k, 2), waves.at("Icalc")[i], 1e-3) << k;
  }
  const auto& ticks = waves.at("Phase1");
  ASSERT_EQ(pv.nombre_de_points(4), static_cast<int>(ticks.size()));
  for (std::size_t j = 0; j < ticks.size(); ++j) EXPECT_NEAR(pv.X(static_cast<int>(j + 1), 4), ticks[j], 1e-4);
}

}  // namespace
