// The X scales: every conversion between the data's own scale, Q, d, sin(theta)/lambda
// and s = 1/d through the X-space commands, against Bragg's law (numpy); the values
// without image, the bounds and limits, refused confirmations; the time-of-flight
// inversion against scipy's brentq; the zero shift; the refinement-plot layout, shifts
// and offsets.
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "plot_fixture.h"
#include "pvu_dispatch.h"
#include "pvu_xscale.h"

using plotvue_params::pv;

namespace {

struct reference {
  // kind ("2theta", "tof", "energy") -> space ("own", "Q", "d", "stl", "s") -> values
  std::map<std::string, std::map<std::string, std::vector<float>>> spaces;
  struct root {
    float zero, difc, difa, t, t_lin, d;
  };
  std::vector<root> roots;
};

const reference& xscale_reference() {
  static const reference r = [] {
    reference out;
    std::ifstream in(std::string(PLOTVUE_DATA) + "/calc/xscale_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with('#')) continue;
      std::istringstream s(line);
      std::string kind;
      s >> kind;
      if (kind == "tofroot") {
        reference::root t{};
        s >> t.zero >> t.difc >> t.difa >> t.t >> t.t_lin >> t.d;
        out.roots.push_back(t);
        continue;
      }
      std::string space;
      s >> space;
      float v;
      while (s >> v) out.spaces[kind][space].push_back(v);
    }
    return out;
  }();
  return r;
}

const char* space_names[] = {"", "own", "Q", "d", "stl", "s"};

void call(int command) {
  int id = command, w = 0, wp = 0, lp = 0;
  rw_control(id, w, wp, lp);
}

class XScales : public plot_test::plot_fixture {
 protected:
  // One pattern of the kind's reference points on a scale, its constant known.
  void load(const std::string& kind, int space) {
    const auto& v = xscale_reference().spaces.at(kind).at(space_names[space]);
    pattern(1, v, std::vector<float>(v.size(), 10.0f));
    pv.data_2theta = kind == "2theta";
    pv.data_tof = kind == "tof";
    pv.data_energy = kind == "energy";
    pv.longueur_d_onde(1) = pv.data_2theta ? 1.5406f : 0.0f;
    pv.p1(1) = pv.data_tof ? 5000.0f : pv.data_energy ? 60.0f : 0.0f;
    pv.wl = pv.data_2theta;
    pv.coef_p1 = !pv.data_2theta;
    pv.X_space = space;
    pv.zoom_Xmin = *std::min_element(v.begin(), v.end());
    pv.zoom_Xmax = *std::max_element(v.begin(), v.end());
  }
  std::vector<float> xs(int p = 1) const {
    std::vector<float> out;
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) out.push_back(pv.X(i, p));
    return out;
  }
};

}  // namespace

// Every (target, source, kind) cell of the commands 502-506 lands on Bragg's values to
// 32-bit precision, with the axis title of the target.
TEST_F(XScales, EveryCommandFromEverySpaceMatchesBraggsLaw) {
  const char* titles[] = {"", "", "Q (\xC5-1)", "d (\xC5)", "sin Theta / lambda (\xC5-1)", "s = 1 / d (\xC5-1)"};
  const std::map<std::string, std::string> own_titles = {
      {"2theta", "2 Theta (deg.)"}, {"tof", "t.o.f. (microsec.)"}, {"energy", "Energy (Kev)"}};
  for (const std::string kind : {"2theta", "tof", "energy"})
    for (int from = 1; from <= 5; ++from)
      for (int to = 1; to <= 5; ++to) {
        SCOPED_TRACE(kind + " from " + space_names[from] + " to " + space_names[to]);
        load(kind, from);
        pv.legend_X.text = "before";
        call(501 + to);
        EXPECT_EQ(pv.X_space, to);
        EXPECT_EQ(pv.legend_X.text, to == 1 ? own_titles.at(kind) : std::string(titles[to]));
        const auto& expected = xscale_reference().spaces.at(kind).at(space_names[to]);
        const auto got = xs();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 3e-6 * std::fabs(expected[i]));
        // the plot limits follow, in ascending order
        EXPECT_NEAR(pv.Xmini, *std::min_element(expected.begin(), expected.end()), 1e-5 * std::fabs(pv.Xmini));
        EXPECT_NEAR(pv.Xmaxi, *std::max_element(expected.begin(), expected.end()), 1e-5 * std::fabs(pv.Xmaxi));
      }
}

// Points and bounds that have no image under a formula, and the direction of the
// excluded regions and limits.
TEST_F(XScales, ValuesWithoutImageBoundsAndLimits) {
  namespace x = pvu_xscale;
  const x::dialogs none{};
  struct {
    const char* name;
    std::vector<float> before;
    std::function<bool()> convert;
    std::vector<float> after;
  } cases[] = {
      {"Q beyond the sphere gives 180", {1.0f, 9.0f}, [&] { return x::passage_q_2theta(none); }, {14.08402f, 180.0f}},
      {"2theta near 0 to d gives 99", {0.05f, 0.0f, 30.0f}, [&] { return x::passage_2theta_d(none); }, {99.0f, 99.0f, 2.976211f}},
      {"2theta 0 to Q gives 0", {0.0f, 30.0f}, [&] { return x::passage_2theta_q(none); }, {0.0f, 2.111136f}},
      {"d <-> Q twice returns, 0 becomes 2pi/99",
       {0.0f, 1.5f, 4.0f},
       [] { return x::passage_d_q_q_d() && x::passage_d_q_q_d(); },
       {static_cast<float>(2 * std::numbers::pi / 99), 1.5f, 4.0f}},
      {"d at 0 takes the sine of the point before", {2.0f, 0.0f}, [&] { return x::passage_d_2theta(none); },
       {45.30611f, 45.30611f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pattern(1, c.before, std::vector<float>(c.before.size(), 1.0f));
    pv.longueur_d_onde(1) = 1.5406f;
    ASSERT_TRUE(c.convert());
    const auto got = xs();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.after[i], 2e-4f * std::fabs(c.after[i]) + 1e-6f);
  }

  // 2theta -> d: increasing angles run in decreasing d, the regions stay ordered and the
  // bounds below 0.1 are raised to 0.1 first.
  pattern(1, {10, 20, 30}, {1, 1, 1});
  pv.nombre_de_regions_exclues = 2;
  pv.ALOW(1) = 0, pv.AHIGH(1) = 12, pv.ALOW(2) = 18, pv.AHIGH(2) = 22;
  pv.zoom_Xmin = 5, pv.zoom_Xmax = 35;
  ASSERT_TRUE(x::passage_2theta_d(none));
  EXPECT_GT(pv.X(1, 1), pv.X(2, 1));
  EXPECT_GT(pv.X(2, 1), pv.X(3, 1));
  EXPECT_EQ(pv.AHIGH(1), 99.0f);  // the bound 0 is raised to 0.1, which has no image
  for (int k = 1; k <= 2; ++k) EXPECT_LT(pv.ALOW(k), pv.AHIGH(k));
  EXPECT_LT(pv.zoom_Xmin, pv.zoom_Xmax);
  EXPECT_EQ(pv.Xmini, pv.zoom_Xmin);

  // Two wavelengths: Q -> 2theta takes the limits with the smaller one, the regions with
  // pattern 1's.
  pattern(1, {2.0f}, {1});
  pattern(2, {2.0f}, {1});
  pv.longueur_d_onde(1) = 1.54f, pv.longueur_d_onde(2) = 0.7f;
  pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 1, pv.AHIGH(1) = 2;
  pv.zoom_Xmin = 1, pv.zoom_Xmax = 2;
  ASSERT_TRUE(x::passage_q_2theta(none));
  const auto two_theta = [](float q, float lam) {
    return static_cast<float>(2 * std::asin(lam * q / (4 * std::numbers::pi)) * 180 / std::numbers::pi);
  };
  EXPECT_NEAR(pv.X(1, 1), two_theta(2, 1.54f), 1e-4f);
  EXPECT_NEAR(pv.X(1, 2), two_theta(2, 0.7f), 1e-4f);
  EXPECT_NEAR(pv.AHIGH(1), two_theta(2, 1.54f), 1e-4f);
  EXPECT_NEAR(pv.zoom_Xmax, two_theta(2, 0.7f), 1e-4f);

  // A single-crystal profile: its wavelength is asked for pattern 1 only, and the other
  // curves convert with it.
  pattern(1, {0.2f}, {1});
  pattern(2, {0.2f}, {1});
  pv.longueur_d_onde(1) = 1.5406f, pv.longueur_d_onde(2) = 0;
  pv.PN_Xtal = true;
  ASSERT_TRUE(x::passage_s_q() && x::passage_q_2theta(none));
  EXPECT_NEAR(pv.X(1, 2), pv.X(1, 1), 1e-6f);
  EXPECT_NEAR(pv.X(1, 1), 2 * std::asin(0.2 * 1.5406) * 180 / std::numbers::pi, 1e-3);
}

// A refused wavelength or coefficient leaves the plot, X_space and the title as they
// were, also when the first step of a chain had converted (Q -> d done, d -> t.o.f.
// refused).
TEST_F(XScales, RefusedConfirmationLeavesThePlotUnchanged) {
  struct {
    const char* name;
    std::string kind;
    int from, command;
  } cases[] = {
      {"2theta data without wavelength to Q", "2theta", 1, 503},
      {"t.o.f. data from Q back to t.o.f.", "tof", 2, 502},
      {"energy data to d", "energy", 1, 504},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.kind, c.from);
    pv.longueur_d_onde(1) = 0, pv.p1(1) = 0, pv.wl = pv.coef_p1 = false;
    pv.legend_X.text = "before";
    const auto before = xs();
    const float zmin = pv.zoom_Xmin, zmax = pv.zoom_Xmax;
    realwin::headless::script().dialog(realwin::id_cancel);
    call(c.command);
    EXPECT_EQ(xs(), before);
    EXPECT_EQ(pv.X_space, c.from);
    EXPECT_EQ(pv.legend_X.text, "before");
    EXPECT_EQ(pv.zoom_Xmin, zmin);
    EXPECT_EQ(pv.zoom_Xmax, zmax);
  }
  // With the kind unknown, 503 takes the data as 2theta and asks the wavelength.
  load("2theta", 1);
  pv.data_2theta = false, pv.longueur_d_onde(1) = 0, pv.wl = false;
  realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_text(2, "1.5406")});
  call(503);
  EXPECT_TRUE(pv.data_2theta);
  EXPECT_EQ(pv.X_space, 2);
  EXPECT_NEAR(pv.X(1, 1), xscale_reference().spaces.at("2theta").at("Q")[0], 1e-6);
}

// A file read while d is shown arrives on the d scale with the patterns held.
TEST_F(XScales, FileReadInDSpaceArrivesInD) {
  load("2theta", 3);
  write_file("scan.xy", "10 1\n28.44 2\n");
  plotvue_test::answer_format(1);
  realwin::headless::script().file(write_file("scan.xy", "10 1\n28.44 2\n"));
  call(101);
  ASSERT_EQ(pv.Npat, 2);
  const auto& d = xscale_reference().spaces.at("2theta").at("d");
  EXPECT_NEAR(pv.X(1, 1), d[0], 1e-5 * d[0]);
  EXPECT_NEAR(pv.X(1, 2), d[0], 1e-5 * d[0]);
  EXPECT_NEAR(pv.X(2, 2), d[1], 1e-5 * d[1]);
  EXPECT_EQ(pv.X_space, 3);
  EXPECT_EQ(pv.legend_X.text, "d (\xC5)");

  // t.o.f. data in d whose coefficient is refused on the way back: no file is read and
  // the plot stays in d.
  pv.Npat = 1;
  pv.trace_pattern(2) = false;
  load("tof", 3);
  pv.nb_pattern_to_plot = 1;
  pv.p1(1) = 0;
  const auto before = xs();
  plotvue_test::answer_format(1);
  realwin::headless::script().file(write_file("scan2.xy", "1000 1\n"));
  realwin::headless::script().dialog(realwin::id_cancel);
  call(101);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(xs(), before);
  EXPECT_EQ(pv.X_space, 3);
}

// t.o.f. = ZERO + DIFC d + DIFA d^2 inverted: the roots of scipy's brentq, where the
// quadratic term is far below the linear one as on every real instrument.
TEST_F(XScales, TimeOfFlightInversionMatchesBrentq) {
  for (const auto& r : xscale_reference().roots) {
    SCOPED_TRACE(std::to_string(r.difa) + " t=" + std::to_string(r.t));
    pv.GLB1 = r.zero, pv.GLB8 = r.difc, pv.GLB9 = r.difa;
    float t_lin = 0, d = 0;
    calcul_tof(r.t, t_lin, d);
    EXPECT_NEAR(t_lin, r.t_lin, 2e-6 * r.t_lin);
    EXPECT_NEAR(d, r.d, 2e-6 * r.d);
  }
  pv.GLB1 = 5, pv.GLB8 = 4500, pv.GLB9 = 0;
  float t_lin = 1, d = 1;
  calcul_tof(0.05f, t_lin, d);
  EXPECT_EQ(t_lin, 0.0f);
  EXPECT_EQ(d, 0.0f);
  calcul_tof(1005.0f, t_lin, d);  // linear relation
  EXPECT_EQ(t_lin, 1000.0f);
  EXPECT_FLOAT_EQ(d, 1000.0f / 4500.0f);
}

TEST_F(XScales, ZeroShiftOfARefinementProfile) {
  pv.GLB1 = 0.1f, pv.GLB8 = -0.02f, pv.GLB9 = 0.03f;
  float shift = 0;
  decalage_angulaire(0, shift);
  EXPECT_FLOAT_EQ(shift, 0.08f);
  decalage_angulaire(60, shift);
  EXPECT_NEAR(shift, 0.1f - 0.02f * std::cos(std::numbers::pi / 6) + 0.03f * std::sin(std::numbers::pi / 3), 1e-7);
}

// Two phases, observed 100 to 1100 in the window: rows at 50 and 0, the difference
// curve at obs - calc - 175; a point in an excluded region or on the window limit does not
// count; a Debvin plot keeps its tick heights.
TEST_F(XScales, RefinementPlotLayout) {
  for (bool debvin : {false, true}) {
    SCOPED_TRACE(debvin ? "Debvin" : "refinement");
    pattern(1, {1, 2, 3, 4, 5}, {5000, 100, 1100, 600, -900});
    pattern(2, {1, 2, 3, 4, 5}, {0, 150, 1000, 500, 0});
    pattern(3, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
    pattern(4, {2.5f, 3.5f}, {7, 7});
    pv.num_phase(1) = 1, pv.num_phase(2) = 2;
    pv.NPHASE = 2;
    pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 0.5f, pv.AHIGH(1) = 1.5f;
    pv.zoom_Xmin = 0, pv.zoom_Xmax = 5;  // point 5 lies on the limit
    pv.prof_fit_type.Debvin = debvin;
    position_y3y4();
    EXPECT_FLOAT_EQ(pv.decalage_difference, -175.0f);
    EXPECT_FLOAT_EQ(pv.Y(2, 3), 100.0f - 150.0f - 175.0f);
    EXPECT_FLOAT_EQ(pv.Y(4, 3), 600.0f - 500.0f - 175.0f);
    EXPECT_FLOAT_EQ(pv.Y(1, 4), debvin ? 7.0f : 50.0f);
    EXPECT_FLOAT_EQ(pv.Y(2, 4), debvin ? 7.0f : 0.0f);
  }
}

TEST_F(XScales, ShiftsAndOffsets) {
  pattern(1, {1}, {1});
  pattern(2, {1}, {1});
  pattern(3, {1}, {1});
  shift_calc("Y", 10);
  EXPECT_EQ(pv.Y(1, 1), 1);
  EXPECT_EQ(pv.Y(1, 2), 11);
  EXPECT_EQ(pv.Y(1, 3), 21);
  pv.trace_pattern(2) = false;
  shift_calc("Y ", 10);  // trailing blanks do not count; pattern 3 keeps its multiplier
  EXPECT_EQ(pv.Y(1, 2), 11);
  EXPECT_EQ(pv.Y(1, 3), 41);
  shift_calc("Z", 10);
  EXPECT_EQ(pv.Y(1, 3), 41);
  offset_calc("X", 2.5f, 2);  // one pattern, plotted or not
  EXPECT_EQ(pv.X(1, 2), 3.5f);
  offset_calc("X", 1.0f);  // every plotted pattern
  EXPECT_EQ(pv.X(1, 1), 2.0f);
  EXPECT_EQ(pv.X(1, 2), 3.5f);
  EXPECT_EQ(pv.X(1, 3), 2.0f);
}
