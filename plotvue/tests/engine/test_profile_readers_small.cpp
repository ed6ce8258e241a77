// The refinement-profile readers on small files written for one behaviour each: the X
// kinds and their corrections, the phases of the marks, the codes of the compact layout,
// the sections of the IGOR layout, the single-crystal plot types, the files refused or
// warned about, and the .prf files of a folder.
#include <gtest/gtest.h>

#include <array>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_prf.h"
#include "realwin_headless.h"

using plotvue_params::pv;
namespace hl = realwin::headless;

namespace {

struct point {
  float x, yo, yc;
};
struct reflection {
  float pos, mark;
  int h, k, l, ivk = 0;
};

// A profile in the tab layout, written as the refinement program writes it.
struct tab_profile {
  int code = 0;  // X kind of the eight-field header; -1: the seven-field header
  float zero = 0, c1 = 0, c2 = 0;
  std::vector<int> refl_counts = {1};
  std::vector<std::pair<float, float>> regions;
  bool bragg = false;
  int header_points = -1;  // the header's count when not the number of points
  std::string column_header;
  std::vector<point> points = {{10, 1, 1}, {11, 2, 1}, {12, 1, 1}};
  std::vector<reflection> refl = {{10.5f, 0, 1, 0, 0}};
  std::vector<std::string> replaced;  // lines replaced (index from 0 of the body)

  std::string text() const {
    const char t = '\t';
    std::string s = "title\n";
    const int np = static_cast<int>(refl_counts.size());
    s += fortio::edit("I3", np) + fortio::edit("I7", header_points >= 0 ? header_points : static_cast<int>(points.size()));
    for (float v : {1.54056f, 1.54056f, zero, c1, c2}) s += fortio::edit("F12.5", v);
    if (code >= 0) s += fortio::edit("I5", code);
    s += "\n";
    for (int c : refl_counts) s += fortio::edit("I5", c);
    for (int k = 0; k < np; ++k) s += fortio::edit("I5", 0);
    s += fortio::edit("I5", static_cast<int>(regions.size())) + "\n";
    for (const auto& r : regions) s += fortio::edit("F14.5", r.first) + fortio::edit("F14.5", r.second) + "\n";
    std::string header = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\t" + std::string(bragg ? "Bragg\t" : "") + "Posr\t(hkl)\tK";
    s += (column_header.empty() ? header : column_header) + "\n";
    std::vector<std::string> body;
    const auto point_text = [&](const point& p) {
      return fortio::edit("F12.4", p.x) + t + fortio::edit("F8.2", p.yo) + t + fortio::edit("F8.2", p.yc) + t +
             fortio::edit("F8.2", p.yo - p.yc) + t + fortio::edit("F8.2", 0.0f);
    };
    const auto refl_tail = [&](const reflection& r) {
      return t + fortio::edit("I8", static_cast<int>(r.mark)) + t + "(" + fortio::edit("I3", r.h) +
             fortio::edit("I3", r.k) + fortio::edit("I3", r.l) + ")" + t + fortio::edit("I3", r.ivk);
    };
    if (bragg) {
      const std::size_t both = std::min(points.size(), refl.size());
      for (std::size_t i = 0; i < both; ++i)
        body.push_back(point_text(points[i]) + t + fortio::edit("F12.4", refl[i].pos) + refl_tail(refl[i]));
      for (std::size_t i = refl.size(); i < points.size(); ++i) body.push_back(point_text(points[i]));
    } else {
      for (const point& p : points) body.push_back(point_text(p));
      for (const reflection& r : refl)
        body.push_back(fortio::edit("F12.4", r.pos) + t + std::string(8, ' ') + t + std::string(8, ' ') + t +
                       std::string(8, ' ') + t + std::string(8, ' ') + refl_tail(r));
    }
    for (std::size_t k = 0; k < replaced.size() && k < body.size(); ++k)
      if (!replaced[k].empty()) body[k] = replaced[k];
    for (const auto& b : body) s += b + "\n";
    return s;
  }
};

class SmallProfiles : public plotvue_test::reading_test {
 protected:
  bool read_text(const std::string& text, const std::string& name = "p.prf", int format = 101) {
    pv.Npat = pv.nb_pattern_to_plot = 0;
    pv.file_name = write_file(name, text);
    pv.Num_file_format = format;
    hl::clear_transcript();
    lecture_rietveld_file();
    return pv.Lecture_ok;
  }
};

// The X kind from the header: the second constant for seven fields, the code for eight;
// every abscissa (points, reflections, region limits) corrected with the header constants.
TEST_F(SmallProfiles, XKindsAndCorrections) {
  struct row {
    const char* name;
    int code;
    float zero, c1;
    bool two_theta, tof, energy;
    float x_of_10;  // the corrected abscissa of a point written at 10
    const char* x_legend;
  } rows[] = {
      {"seven fields, second constant 10.0: 2theta", -1, 0, 10.0f, true, false, false, 10.0f - 10.0f * std::cos(0.5f * 10.0f * 0.017453292f), "2 Theta (deg.)"},
      {"seven fields, second constant 10.5: time of flight", -1, 0, 10.5f, false, true, false, 10.0f, "t.o.f. (microsec.)"},
      {"code 2: energy, shifted by minus the zero", 2, 0.05f, 41.33f, false, false, true, 9.95f, "Energy (Kev)"},
      {"code 0 with a zero of 0.05", 0, 0.05f, 0, true, false, false, 9.95f, "2 Theta (deg.)"},
      {"code 1: time of flight, t = zero + dtt1 d", 1, 2.0f, 1000.0f, false, true, false, 8.0f, "t.o.f. (microsec.)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pv.legend_Y.text = "kept";
    pv.data_tof = true;  // a kind left by an earlier read
    tab_profile p;
    p.code = r.code, p.zero = r.zero, p.c1 = r.c1;
    p.regions = {{10.0f, 11.0f}};
    p.refl = {{10.0f, 0, 1, 1, 1}};
    ASSERT_TRUE(read_text(p.text())) << boxes_text();
    EXPECT_EQ(pv.data_2theta, r.two_theta);
    EXPECT_EQ(pv.data_tof, r.tof);
    EXPECT_EQ(pv.data_energy, r.energy);
    EXPECT_NEAR(pv.X(1, 1), r.x_of_10, 1e-4);
    EXPECT_NEAR(pv.X(1, 4), r.x_of_10, 1e-4);
    EXPECT_NEAR(pv.ALOW(1), r.x_of_10, 1e-4);
    EXPECT_EQ(pv.legend_X.text, r.x_legend);
    if (r.tof || r.energy) {
      EXPECT_EQ(pv.p1(1), r.c1);
      EXPECT_EQ(pv.legend_Y.text, "kept");
    } else {
      EXPECT_FLOAT_EQ(pv.longueur_d_onde(4), 1.54056f);
    }
  }
}

// The phase of a reflection from the height of its mark: the highest row is phase 1; a
// mark matching no row takes the nearest one.
TEST_F(SmallProfiles, PhasesFromTheRowsOfMarks) {
  tab_profile p;
  p.refl_counts = {2, 2};
  p.refl = {{10.1f, -40, 1, 0, 0}, {10.2f, -80, 1, 1, 0}, {10.3f, -40, 1, 1, 1}, {10.4f, -75, 2, 0, 0}};
  ASSERT_TRUE(read_text(p.text())) << boxes_text();
  ASSERT_EQ(pv.nombre_de_points(4), 4);
  EXPECT_EQ(pv.num_phase(1), 1);
  EXPECT_EQ(pv.num_phase(2), 2);
  EXPECT_EQ(pv.num_phase(3), 1);
  EXPECT_EQ(pv.num_phase(4), 2) << "nearest row";
  EXPECT_EQ(pv.hkl(2), "(  1  1  0)");
}

// Body B: combined lines, then the point lines after the reflections; more reflections
// than points counts the reflections read.
TEST_F(SmallProfiles, LayoutWithTheBraggColumn) {
  tab_profile p;
  p.bragg = true;
  p.points = {{10, 1, 1}, {11, 2, 1}, {12, 3, 1}, {13, 4, 1}};
  p.refl = {{10.5f, 0, 1, 0, 0}, {11.5f, 0, 1, 1, 0}};
  p.refl_counts = {2};
  ASSERT_TRUE(read_text(p.text())) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(1), 4);
  EXPECT_EQ(pv.Y(4, 1), 4.0f) << "the last point line after the reflections";
  EXPECT_EQ(pv.nombre_de_points(4), 2);
  EXPECT_EQ(pv.X(2, 4), 11.5f);

  p.points = {{10, 1, 1}, {11, 2, 1}};
  p.refl = {{10.5f, 0, 1, 0, 0}, {11.5f, 0, 1, 1, 0}, {12.5f, 0, 2, 0, 0}};
  p.refl_counts = {3};
  ASSERT_TRUE(read_text(p.text())) << boxes_text();
  EXPECT_EQ(pv.nombre_de_points(4), 2) << "the reflections read, not the three counted";
}

// Files refused with their messages, or read with a warning; a refused file leaves no
// pattern counted.
TEST_F(SmallProfiles, RefusedAndShortFiles) {
  const auto base = [] { return tab_profile{}; };
  struct row {
    const char* name;
    std::string text;
    bool ok;
    std::vector<std::string> shown;
    int points = -1;
  };
  tab_profile header40 = base();
  header40.column_header = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(h)";
  tab_profile stars = base();
  stars.replaced = {"", "     11.0000\t********\t    1.00\t    1.00\t    0.00"};
  tab_profile phases17 = base();
  phases17.refl_counts = std::vector<int>(17, 0);
  phases17.refl_counts[0] = 1;
  tab_profile regions101 = base();
  regions101.regions.assign(101, {1.0f, 2.0f});
  tab_profile short_file = base();
  short_file.header_points = 5;
  short_file.refl.clear();
  tab_profile huge = base();
  huge.header_points = 9999999;
  std::string six_fields = base().text();
  const std::size_t second = six_fields.find('\n') + 1;
  six_fields.replace(second, six_fields.find('\n', second) - second, "  1      3     1.54056     1.54056     0.00000     0.00000");
  std::vector<row> rows = {
      {"column header of 42 characters", header40.text(), false,
       {"Error reading comment line ! (line 4: 42 characters, a column header of 46 or 52 expected)",
        "PRF file (IPL2=+/- 3) \" title=\"Warning!\"", "Problem reading the data file: erronueous format ?"}},
      {"asterisks in a point", stars.text(), false, {"Error reading profile point 2 (line 6)"}},
      {"17 phases", phases17.text(), false, {"file has 17 phases: at most 16 can be plotted !"}},
      {"101 excluded regions", regions101.text(), false, {"file has 101 excluded regions: at most 100 can be read !"}},
      {"fewer points than the header counts", short_file.text(), true,
       {"file ends after 3 of its 5 points !"}, 3},
      {"a count no file of this size holds", huge.text(), false, {"announces 9999999 points: more than the file holds !"}},
      {"second line of six fields", six_fields, false, {"PRF file (IPL2=+/- 3) \" title=\"Warning!\""}},
      {"empty file", "", false, {"Error reading first line ! (the file ends)"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(read_text(r.text), r.ok);
    const std::string shown = boxes_text();
    for (const auto& s : r.shown) EXPECT_NE(shown.find(s), std::string::npos) << s << "\n" << shown;
    if (r.ok) {
      EXPECT_EQ(pv.nombre_de_points(1), r.points);
      EXPECT_EQ(pv.Npat, 4);
    } else {
      EXPECT_EQ(pv.Npat, 0);
      EXPECT_EQ(pv.nb_pattern_to_plot, 0);
      EXPECT_FALSE(pv.prof_fit_type.Pravon);
      // a refused phase or region count is taken back with the patterns
      EXPECT_LE(pv.NPHASE, 16);
      EXPECT_LE(pv.nombre_de_regions_exclues, 100);
    }
  }
  pv.file_name = "missing.prf";
  hl::clear_transcript();
  lecture_rietveld_file();
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_NE(boxes_text().find("! ERROR OPENING THE missing.prf FILE !"), std::string::npos);
  pv.MaxCourbes = 3;
  EXPECT_FALSE(read_text(base().text()));
  EXPECT_NE(boxes_text().find("!! Max_Patterns has to be greater than 4 in Plotvue.set !!"), std::string::npos);
}

// The compact layout: the packed codes of the reflections (phases 9 and above from
// negative codes), the counts as I5 fields, the abscissae from the first 2θ and the step.
// (A code of phase 16 needs 11 characters: its I10 field holds asterisks, a read error.)
namespace {

constexpr int two27 = 134217728, two24 = 16777216;

// A compact-layout file of three points and three reflections with these codes.
std::string compact_text(const std::array<int, 3>& codes) {
  std::string s = "compact\n3111   1.0000   0.0000\n";
  s += fortio::edit("F8.3", 10.1f) + fortio::edit("F8.3", 10.0f) + "0.050000" + fortio::edit("I8", 8) + fortio::edit("I8", 0) + "\n";
  s += fortio::edit("I3", 3) + fortio::edit("I7", 3);
  for (float v : {1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f}) s += fortio::edit("F10.5", v);
  s += "\n    1    1    1    0    0    0\n";
  s += "   1.00    2.00    3.00 \n   1.50    1.50    1.50 \n";
  for (int c : codes) s += fortio::edit("I10", c);
  s += "\n  10.000  10.050  10.100\n       0\n  0  0  0\n";
  return s;
}

}  // namespace

TEST_F(SmallProfiles, CompactLayoutCodes) {
  const std::array<int, 3> codes{two27 * 2 + two24 * 1 + 65536 * 131 + 256 * 129 + 126,
                                 -(two27 * 1 + 65536 * 128 + 256 * 128 + 129),
                                 -(two27 * 7 + 65536 * 127 + 256 * 128 + 128)};
  ASSERT_TRUE(read_text(compact_text(codes))) << boxes_text();
  EXPECT_EQ(pv.NPHASE, 3);
  EXPECT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_NEAR(pv.X(2, 1), 10.05f, 1e-5);
  EXPECT_NEAR(pv.X(3, 1), 10.10f, 1e-5);
  EXPECT_EQ(pv.Y(3, 1), 3.0f);
  EXPECT_EQ(pv.Y(1, 2), 1.5f);
  struct expected {
    int phase, lambda;
    const char* hkl;
  } e[] = {{2, 1, "(  3  1 -2)"}, {9, 0, "(  0  0  1)"}, {15, 0, "( -1  0  0)"}};
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(pv.num_phase(j), e[j - 1].phase);
    EXPECT_EQ(pv.num_lamda(j), e[j - 1].lambda);
    EXPECT_EQ(pv.hkl(j), e[j - 1].hkl);
    EXPECT_EQ(pv.Codage_reflexion(j), codes[j - 1]);
  }
  EXPECT_NEAR(pv.X(3, 4), 10.1f, 1e-5);
}

// A code whose phase no plot row holds (a code below 2^27, phase 0, as a damaged file has)
// refuses the file instead of leaving the reflection in no row.
TEST_F(SmallProfiles, CompactLayoutStrayPhaseRefused) {
  const int fine = two27 * 1 + 65536 * 129 + 256 * 128 + 128;
  for (int stray : {65536 * 129 + 256 * 128 + 128, 0}) {
    SCOPED_TRACE(stray);
    EXPECT_FALSE(read_text(compact_text({fine, stray, fine})));
    EXPECT_NE(boxes_text().find("Error reading the reflection codes (reflection 2: phase 0)"), std::string::npos)
        << boxes_text();
    EXPECT_EQ(pv.Npat, 0);
  }
}

// IGOR sections: phases and regions numbered from 10 on, time-of-flight headers, blank
// lines inside a section, limits written upper first, a missing BEGIN line.
TEST_F(SmallProfiles, IgorSections) {
  const std::string text =
      "IGOR\nWAVES     TOF,       Iobs,   Icalc,  Diff\nBEGIN\n"
      "    1000.000      100.00       90.00       10.00\n    1010.000      110.00      100.00       10.00\nEND\n"
      "WAVES     Phase2, tik2\nBEGIN\n    1001.000 -10\n    1002.000 -10\n    1003.000 -10\nEND\n"
      "WAVES     Phase10, tik10\nBEGIN\n\nEND\n"
      "WAVES     Phase11, tik11\nNOBEGIN\n    1004.000 -20\nEND\n"
      "WAVES Excrg12, excl12\nBEGIN\n     1009.00 -30\n     1005.00 -30\nEND\n"
      "X Silent 1\n";
  ASSERT_TRUE(read_text(text)) << boxes_text();
  EXPECT_TRUE(pv.data_tof);
  EXPECT_FALSE(pv.data_2theta);
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_EQ(pv.Y(2, 2), 100.0f);
  EXPECT_EQ(pv.NPHASE, 3);
  ASSERT_EQ(pv.nombre_de_points(4), 4);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(pv.num_phase(j), 2);
  EXPECT_EQ(pv.num_phase(4), 11);
  EXPECT_EQ(pv.hkl(1), "(  ?  ?  ?)");
  EXPECT_EQ(pv.ALOW(12), 1005.0f);
  EXPECT_EQ(pv.AHIGH(12), 1009.0f);
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Erroneous format!").size(), 1u);
}

// The plot types of a single-crystal profile: the curves, their names and X; a cancelled
// dialog leaves no pattern and shows nothing.
TEST_F(SmallProfiles, SingleCrystalPlotTypes) {
  std::string text = "title\n Sinthet/lamb       Gobs        Gcal    DIF/Sigma       DIF    h   k   l\n";
  const float s[] = {0.30f, 0.10f, 0.20f};
  const float g[] = {30.0f, 10.0f, 20.0f};
  for (int i = 0; i < 3; ++i) {
    text += fortio::edit("F12.5", s[i]) + fortio::edit("F12.2", g[i]) + fortio::edit("F12.2", g[i] + 1) +
            fortio::edit("F12.2", 0.5f) + fortio::edit("F12.2", -1.0f) + fortio::edit("I4", i) + fortio::edit("I4", 0) +
            fortio::edit("I4", 2) + "\n";
  }
  struct row {
    int choice;
    bool sorted;
    int npat, x_space;
    std::vector<std::string> names;
    std::vector<float> x;
    std::string first_hkl;
  } rows[] = {
      {2, false, 3, 4, {"F2obs", "F2calc", "F2obs-F2calc"}, {0.3f, 0.1f, 0.2f}, "(  0  0  2)"},
      {3, false, 3, -2, {"R+/-_obs", "R+/-_calc", "R+/-_obs - R+/-_calc"}, {1, 2, 3}, "(  0  0  2)"},
      {1, true, 1, -1, {"F2calc"}, {10, 20, 30}, "(  1  0  2)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.choice);
    hl::script().dialog(realwin::id_ok, {hl::set_value(r.choice, 1), hl::set_value(4, r.sorted ? 1 : 0)});
    ASSERT_TRUE(read_text(text)) << boxes_text();
    EXPECT_EQ(pv.Npat, r.npat);
    EXPECT_EQ(pv.X_space, r.x_space);
    for (std::size_t k = 0; k < r.names.size(); ++k) EXPECT_EQ(pv.data_file(static_cast<int>(k + 1)).title, r.names[k]);
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(pv.X(i, 1), r.x[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(pv.hkl(1), r.first_hkl);
  }
  hl::script().dialog(realwin::id_cancel);
  EXPECT_FALSE(read_text(text));
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_TRUE(boxes().empty()) << boxes_text();
}

// The .prf files of the folder: sorted without regard to case, the file just read found
// whatever the case of its name; one file alone leaves the buttons as they were.
TEST_F(SmallProfiles, ProfilesOfTheFolder) {
  for (const char* n : {"b.PRF", "A.prf", "c.Prf", "notes.txt"}) write_file(std::string("run/") + n, plotvue_test::small_profile());
  pv.file_name = (dir_ / "run" / "B.prf").string();
  powder_toolbar_definition();
  pvu_prf::dir_prf_files();
  ASSERT_EQ(pv.nb_prf_in_folder, 3);
  EXPECT_EQ(pv.prf_file_name(1), "A.prf");
  EXPECT_EQ(pv.prf_file_name(2), "b.PRF");
  EXPECT_EQ(pv.prf_file_name(3), "c.Prf");
  EXPECT_EQ(pv.data_directory, (dir_ / "run").string() + "/");
  EXPECT_EQ(pv.index_prf, 2);
  EXPECT_TRUE(pv.multi_prf_in_folder);
  EXPECT_TRUE(pv.PRF_buttons);
  // Without the toolbar yet (a profile named on the command line) the buttons wait for it.
  menu_module::clear();
  pv.PRF_buttons = false;
  pvu_prf::dir_prf_files();
  EXPECT_TRUE(pv.multi_prf_in_folder);
  EXPECT_FALSE(pv.PRF_buttons);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("kit error").empty());

  write_file("alone/only.prf", plotvue_test::small_profile());
  pv = plotvue_params::state_type{};
  pv.file_name = (dir_ / "alone" / "only.prf").string();
  pvu_prf::dir_prf_files();
  EXPECT_EQ(pv.nb_prf_in_folder, 1);
  EXPECT_FALSE(pv.multi_prf_in_folder);
  EXPECT_FALSE(pv.PRF_buttons);
}

}  // namespace
