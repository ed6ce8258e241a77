// The reflection list bragg.hkl and the position list reflections_positions.lst: Bragg's
// law against gemmi's d spacings of silicon, the records of each plot kind, the range and
// the excluded regions, the refusals, and the list window that follows the redraws.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_reflwin.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

// Reads line by line up to the end, so a final newline adds no empty entry, and a file that can't
// be opened gives an empty list. Binary mode keeps the bytes as written, which matters for the
// one-byte angstrom sign in the headings.
strings file_lines(const std::string& name) {
  strings out;
  std::ifstream in(name, std::ios::binary);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Reference values for one reflection; the five numbers are declared in the order of the data
// file's columns after the three indices, which is also the order of the columns in the position
// list.
struct si_reflection {
  std::string hkl;
  double two_theta, d, q, s, inv_d;
};

// tools/make_plotvue_reflection_positions.py
std::vector<si_reflection> silicon() {
  std::vector<si_reflection> out;
  // A data file that can't be opened ends as an empty vector; the caller's size check has to catch
  // that.
  std::ifstream in(std::string(PLOTVUE_DATA) + "/reflection_positions_si.txt");
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("#")) continue;
    std::istringstream f(l);
    int h, k, i;
    si_reflection r;
    f >> h >> k >> i >> r.two_theta >> r.d >> r.q >> r.s >> r.inv_d;
    r.hkl = "(" + std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(i) + ")";
    out.push_back(r);
  }
  return out;
}

class ReflectionLists : public plot_test::plot_fixture {
 protected:
  // A refinement profile of 2theta 20 .. 130 with the reflections as pattern 4.
  void profile(const std::vector<float>& positions, const strings& indices, float lambda = 1.54056f) {
    std::vector<float> x, y;
    // 111 points one degree apart, from 20 to 130, shared by patterns 1 to 3.
    for (int i = 0; i <= 110; ++i) x.push_back(20.0f + static_cast<float>(i)), y.push_back(100.0f);
    pattern(1, x, y);
    pattern(2, x, y);
    pattern(3, x, std::vector<float>(x.size(), -10.0f));
    std::vector<float> heights;
    // Heights rise by 10 from one reflection to the next (10, 20, 30 ...), so no two are alike.
    for (std::size_t i = 0; i < positions.size(); ++i) heights.push_back(10.0f * static_cast<float>(i + 1));
    pattern(4, positions, heights);
    // The vectors count from 0, the pv accessors from 1: indices[0] becomes pv.hkl(1).
    for (std::size_t i = 0; i < indices.size(); ++i) {
      pv.hkl(static_cast<int>(i) + 1) = indices[i];
      pv.num_phase(static_cast<int>(i) + 1) = 1;
      pv.I_vect_K(static_cast<int>(i) + 1) = 0;
    }
    // All four patterns get the wavelength, so the list finds the same value whichever pattern it
    // takes it from.
    for (int p = 1; p <= 4; ++p) pv.longueur_d_onde(p) = lambda;
    pv.file_.RIETVELD = pv.prof_fit_type.Pravon = true;
    pv.X_space = 1;
    dessin();
  }
};

}  // namespace

// d, Q, sin(theta)/lambda and 1/d of silicon's reflections under Cu Ka1 equal gemmi's
// (111: d = 3.1356 angstrom at 2theta = 28.442 degrees).
TEST_F(ReflectionLists, PositionListFollowsBraggsLaw) {
  const auto si = silicon();
  // Stops here when the reference data is missing or cut short; the comparison loop below would
  // otherwise have nothing, or too little, to compare.
  ASSERT_EQ(si.size(), 10u);
  std::vector<float> positions;
  strings indices;
  for (const auto& r : si) positions.push_back(static_cast<float>(r.two_theta)), indices.push_back(r.hkl);
  profile(positions, indices);
  display_liste_reflexions();
  const auto lines = file_lines("reflections_positions.lst");
  // Two heading lines and ten reflections.
  ASSERT_EQ(lines.size(), 12u);
  // \xC5 is the angstrom sign as a single Latin-1 byte. A hex escape takes in every hex digit that
  // follows, so the character after it must not be one; here it is ")" or "-".
  EXPECT_EQ(lines[0], " number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)");
  EXPECT_EQ(lines[1], std::string(100, '-'));
  // The columns derive from d = 3.13560: Q = 2 pi / d = 2.00382, sin(theta)/lambda = 1 / (2d) =
  // 0.15946 and 1/d = 0.31892.
  EXPECT_EQ(lines[2], "   1         28.44124          3.13560          2.00382          0.15946          0.31892");
  for (std::size_t i = 0; i < si.size(); ++i) {
    SCOPED_TRACE(si[i].hkl);
    std::istringstream f(lines[i + 2]);
    int number;
    double two_theta, d, q, s, inv_d;
    f >> number >> two_theta >> d >> q >> s >> inv_d;
    EXPECT_EQ(number, static_cast<int>(i) + 1);
    EXPECT_NEAR(two_theta, si[i].two_theta, 1e-5);  // the position is a 32-bit real
    // Five printed decimals can be off by 5e-6 through rounding alone; 6e-6 leaves just a little
    // beyond that.
    EXPECT_NEAR(d, si[i].d, 6e-6);
    EXPECT_NEAR(q, si[i].q, 6e-6);
    EXPECT_NEAR(s, si[i].s, 6e-6);
    EXPECT_NEAR(inv_d, si[i].inv_d, 6e-6);
  }
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Position list is stored in the ").size(), 1u);
  EXPECT_TRUE(realwin::window_exists(pv.reflexions_list_window));
  EXPECT_EQ(hl::find_window("Reflections positions list:"), pv.reflexions_list_window);
}

// A peak list has an intensity column; without a wavelength only X and the intensity are
// listed; the plot range bounds are included and excluded regions left out.
TEST_F(ReflectionLists, PositionListColumnsRangeAndExclusions) {
  profile({30.0f, 40.0f, 50.0f, 60.0f}, {"(a)", "(b)", "(c)", "(d)"});
  pv.prof_fit_type.Pravon = false;
  pv.peak_search = true;
  // Pattern 2 now holds the peaks. Its positions differ from those of pattern 4, so the 70 listed
  // below shows which pattern was read.
  pattern(2, {40.0f, 50.0f, 60.0f, 70.0f}, {1000.0f, 2000.5f, 3000.0f, 4000.0f});
  pv.nombre_de_regions_exclues = 1;
  // Takes out the peak at 60, the third one.
  pv.ALOW(1) = 59, pv.AHIGH(1) = 61;
  // Set directly, with no redraw before the list is written; 40 and 70 are themselves peaks, which
  // tests both bounds.
  pvu_plot::core.x_axis_min = 40, pvu_plot::core.x_axis_max = 70;
  display_liste_reflexions();
  auto lines = file_lines("reflections_positions.lst");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)        intensity");
  EXPECT_TRUE(lines[2].starts_with("   1         40.00000          2.25215")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("       1000.00000")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("   2         50.00000")) << lines[3];
  // The number is the peak's place in the pattern, not a running count: 60 is excluded, yet 70
  // keeps number 4.
  EXPECT_TRUE(lines[4].starts_with("   4         70.00000")) << lines[4];

  // With a wavelength of zero the four columns derived from it go, while the same three peaks
  // remain.
  for (int p = 1; p <= 4; ++p) pv.longueur_d_onde(p) = 0;
  display_liste_reflexions();
  lines = file_lines("reflections_positions.lst");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " number  2Theta(deg.)        intensity");
  EXPECT_EQ(lines[3], "   2         50.00000       2000.50000");
}

// Single-crystal, Rietan2000 and Jana2000 profiles are refused; the file keeps its header.
TEST_F(ReflectionLists, PositionListRefusals) {
  // Each case points at the flag in pv that makes the list refuse.
  struct {
    bool* flag;
    const char* message;
  } cases[] = {{&pv.PN_Xtal, "! Option not available with single crystal data !"},
               {&pv.prof_fit_type.Rietan2000, "! Option not available with Rietan2000 data !"},
               {&pv.prof_fit_type.JANA2000, "! Option not available with Jana2000 data !"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Starts each case from a new state, so the flag of the previous case doesn't decide this one.
    // The flag is set after profile(), which thus draws an ordinary profile.
    fresh();
    profile({30.0f}, {"(a)"});
    *c.flag = true;
    hl::clear_transcript();
    display_liste_reflexions();
    // Just the headings and the dashes, though the reflection at 30 lies within the profile.
    EXPECT_EQ(file_lines("reflections_positions.lst").size(), 2u);
    EXPECT_EQ(plotvue_test::transcript_lines_with(c.message).size(), 1u);
    EXPECT_EQ(pv.reflexions_list_window, 0);
  }
}

// The records of bragg.hkl for each plot kind and the window's title by X space.
TEST_F(ReflectionLists, ReflectionListRecords) {
  struct {
    const char* what;
    int x_space;
    bool sc, f2, sinthl, flipping;
    const char* title;
    const char* record;
  } cases[] = {
      {"powder", 1, false, false, false, false,
       " number  Bragg position     ( h k l)             phase    kx  ky  kz",
       "    2      40.0000   ( 1 1 0)                  1    ( 0.5 0 0)"},
      {"powder in d", 3, false, false, false, false,
       " number  d (\xC5)              ( h k l)             phase    kx  ky  kz",
       "    2      40.0000   ( 1 1 0)                  1    ( 0.5 0 0)"},
      {"F2 against F2", 1, true, true, false, false,
       " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz",
       "    2      40.0000     200.0000   ( 1 1 0)                  1    ( 0.5 0 0)"},
      {"against sin(theta)/lambda", 4, true, false, true, false,
       " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz",
       "    2      40.0000     200.0000     210.0000   ( 1 1 0)                  1    ( 0.5 0 0)"},
      {"flipping ratios", 1, true, false, false, true,
       " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz",
       "       40.0000     200.0000     210.0000   ( 1 1 0)                  1    ( 0.5 0 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    pattern(1, {30, 40, 50}, {100, 200, 300});
    pattern(2, {30, 40, 50}, {110, 210, 310});
    // Only the powder cases have a reflection pattern; the single-crystal records take their
    // values from patterns 1 and 2, such as 40, 200 and 210 for the second point.
    if (!c.sc) pattern(4, {30, 40, 50}, {1, 2, 3});
    pv.hkl(2) = "( 1 1 0)";
    pv.num_phase(2) = 1;
    // Phase 1 and vector number 1 lead to vecteur_k(1, 1), whose text closes the record.
    pv.I_vect_K(2) = 1;
    pv.vecteur_k(1, 1) = "( 0.5 0 0)";
    pv.PN_Xtal = c.sc, pv.F2calc_F2obs_plot = c.f2, pv.sintheta_plot = c.sinthl, pv.Flipping_ratio_plot = c.flipping;
    pv.X_space = c.x_space;
    // Of 30, 40 and 50 only the second reflection falls within 35 to 45, hence a single record.
    pvu_plot::core.x_axis_min = 35, pvu_plot::core.x_axis_max = 45;
    liste_hkl();
    // Compares the whole file: unlike the position list, bragg.hkl has no heading lines, and the
    // headings stand in the window's title.
    EXPECT_EQ(file_lines("bragg.hkl"), strings{c.record});
    EXPECT_EQ(hl::find_window(c.title), pv.liste_hkl_window);
  }
}

// Reflections on the bounds are listed, excluded ones are not; while the window is open
// each redraw writes the list of the new range; once closed, the redraws leave it.
TEST_F(ReflectionLists, ReflectionListFollowsTheRedraws) {
  profile({30.0f, 40.0f, 50.0f, 60.0f, 70.0f}, {"(a)", "(b)", "(c)", "(d)", "(e)"});
  pv.nombre_de_regions_exclues = 1;
  // Excludes the third reflection, at 50.
  pv.ALOW(1) = 49, pv.AHIGH(1) = 51;
  pv.zoom = true;
  pv.zoom_Xmin = 40, pv.zoom_Xmax = 60;
  pv.auto_first_grad_X = pv.auto_last_grad_X = false;
  dessin();
  pvu_plot::core.x_axis_min = 40, pvu_plot::core.x_axis_max = 60;
  liste_hkl();
  // The first five characters of a record hold its right-aligned number, so joining them gives the
  // listed reflections in order.
  const auto numbers = [] {
    std::string out;
    for (const auto& l : file_lines("bragg.hkl")) out += l.substr(0, 5);
    return out;
  };
  // 40 and 60 lie on the bounds and are kept as numbers 2 and 4.
  EXPECT_EQ(numbers(), "    2    4");
  pv.zoom_Xmin = 25, pv.zoom_Xmax = 75;
  // liste_hkl() isn't called again; the redraw itself rewrites the file because the window is
  // open.
  dessin();
  EXPECT_EQ(numbers(), "    1    2    4    5");
  realwin::destroy_window(pv.liste_hkl_window);
  pv.zoom_Xmin = 45, pv.zoom_Xmax = 75;
  dessin();
  // A list written for 45 to 75 would read "    4    5"; the unchanged numbers show that this
  // redraw wrote nothing.
  EXPECT_EQ(numbers(), "    1    2    4    5");
}
