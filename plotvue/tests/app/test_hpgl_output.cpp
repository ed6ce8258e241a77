// The HPGL output: frame numbers, record forms, markers, what a pen plotter leaves out,
// texts, the file choice and failures, and hp2xx's reading of the files (skipped where
// hp2xx is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "output_fixture.h"

using output_test::lines_of;
using output_test::pv;
using namespace pvu_output;

namespace {

class Hpgl : public output_test::output_fixture {
 protected:
  std::string file(const std::string& name = "plot.hgl") {
    return written([] { create_hpgl_file(); }, name, name);
  }
  // The records after the frame's size line up to the first label of the frame.
  static std::vector<std::string> records_between(const std::vector<std::string>& l, const std::string& from,
                                                  const std::string& to) {
    auto a = std::find(l.begin(), l.end(), from);
    auto b = std::find(a, l.end(), to);
    return {a == l.end() ? a : a + 1, b};
  }
};

TEST_F(Hpgl, FrameNumbersAndRecordForms) {
  struct {
    float width;
    const char* left;
    const char* right;
  } frames[] = {{0.7f, " 1500.", "10500."}, {0.5f, " 2786.", " 9214."}};
  for (const auto& c : frames) {
    SCOPED_TRACE(c.width);
    const hp_frame f = hp_geometry(c.width);
    EXPECT_NEAR(f.left, c.width == 0.7f ? 1500.0f : 2785.7f, 0.05f);
    EXPECT_NEAR(f.right, c.width == 0.7f ? 10500.0f : 9214.3f, 0.05f);
    EXPECT_EQ(f.bottom, 1200);
    EXPECT_EQ(f.top, 6500);
    fresh();
    pattern(1, {0, 10}, {0, 10}, "a.xy", 1, 255);
    pv.cadre.largeur_tmp = c.width;
    redraw();
    const auto l = lines_of(file());
    ASSERT_GT(l.size(), 8u);
    EXPECT_EQ(l[0], " IN; PS4;SP1;RO 0;");
    EXPECT_EQ(l[1], std::string(" PU") + c.left + ", 1200.");
    EXPECT_EQ(l[2], std::string(" PD") + c.left + ", 6500.");
    EXPECT_EQ(l[3], std::string(" PD") + c.right + ", 6500.");
    EXPECT_EQ(l[5], std::string(" PD") + c.left + ", 1200.");
    EXPECT_EQ(l[6], " DI1.0000, 0.0000; ");
    EXPECT_EQ(l[7], " SI 0.285, 0.375");
  }
  // Labels end with the end-of-text character before ";"; a long title keeps 48 columns.
  pv.legend_main.text = std::string(48, 'T') + "twelve chars";
  const std::string text = file();
  EXPECT_NE(text.find(" LB " + std::string(48, 'T') + "\x03;\n"), std::string::npos);
  EXPECT_EQ(text.find("twelve"), std::string::npos);
  // No colours, pen widths or fills of PostScript.
  EXPECT_EQ(text.find("setrgbcolor"), std::string::npos);
  EXPECT_EQ(text.find(" SP2"), std::string::npos);
}

TEST_F(Hpgl, MarkersLinesAndStraightLines) {
  pv.cadre.largeur_tmp = 0.7f;
  struct {
    int marker, style;
    std::vector<std::string> records;
  } cases[] = {
      {1, 0, {" PU 1440., 1200.", " PD 1560., 1200.", " PU 1500., 1140.", " PD 1500., 1260."}},
      {4, 0, {" PU 1500., 1200.", " CI  60.00;"}},
      {5, 0, {" PU 1500., 1200.", " WG  60.00, 0, 360; "}},
      {6, 0, {" PU 1440., 1140.", " ER120.00,120.00"}},
      {7, 1, {" PU 1440., 1140.", " RR120.00,120.00", " PU 1500., 1200."}},
      {8, 0, {" PU 1500., 1080.", " PD 1500., 1320."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    fresh();
    pattern(1, {0, 10}, {0, 10}, "a.xy", c.style, 255);
    pv.pattern(1).type = pv.set_pattern(1).type = c.marker;
    pv.pattern(1).size = pv.set_pattern(1).size = 3;
    pv.grad_X.write = pv.grad_Y.write = false;
    redraw();
    const auto l = lines_of(file());
    EXPECT_NE(std::search(l.begin(), l.end(), c.records.begin(), c.records.end()), l.end());
  }
  // A filled area (5) gets only its markers; bars go down to the frame's bottom; a
  // dashed line has no form.
  for (int style : {5, 4, 2}) {
    SCOPED_TRACE(style);
    fresh();
    pattern(1, {0, 5, 10}, {0, 10, 0}, "a.xy", style, 255);
    pv.grad_X.write = pv.grad_Y.write = false;
    pv.legend_X.text = pv.legend_Y.text = pv.legend_main.text = "";
    redraw();
    const auto l = lines_of(file());
    const auto r = records_between(l, " SI 0.285, 0.375", " PU 8250.,  200.");
    const auto middle = std::count(r.begin(), r.end(), " PD 6000., 1200.");
    EXPECT_EQ(middle, style == 4 ? 1 : 0);
    EXPECT_EQ(std::count(r.begin(), r.end(), " PD 6000., 6500."), 0);
  }
  // The horizontal and vertical lines of the screen, which PostScript leaves out.
  fresh();
  pattern(1, {0, 10}, {0, 10}, "a.xy", 0, 255);
  pv.draw_horiz_line = pv.draw_vert_line = true;
  pv.Y_line_value = 5, pv.X_line_value = 5;
  redraw();
  const auto l = lines_of(file());
  const std::vector<std::string> lines{" PU 1500., 3850.", " PD10500., 3850.", " PU 6000., 1200.", " PD 6000., 6500."};
  EXPECT_NE(std::search(l.begin(), l.end(), lines.begin(), lines.end()), l.end());
}

TEST_F(Hpgl, TextsFileChoiceAndFailure) {
  powder_scene();
  redraw();
  const std::string text = written([] { create_hpgl_file(); }, "plot", "plot.HGL");
  EXPECT_EQ(pv.scroll_name.hgl, (dir_ / "plot").string());
  EXPECT_EQ(plotvue_test::transcript_lines_with("HPGL plot.HGL file has been created").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Launch the HGL viewer ?").size(), 1u);
  const auto l = lines_of(text);
  // The Y legend upwards, then labels across again; the file names under the heading.
  const std::vector<std::string> y{" DI0.0000, 1.0000; ", " LB Intensity (counts)\x03;", " DI1.0000, 0.0000; "};
  EXPECT_NE(std::search(l.begin(), l.end(), y.begin(), y.end()), l.end());
  const std::vector<std::string> names{" PU 8500., 5750.", " LB si_cu.xy\x03;", " PU 8500., 5500.", " LB si_cu.bgr\x03;"};
  EXPECT_NE(std::search(l.begin(), l.end(), names.begin(), names.end()), l.end());
  EXPECT_NE(text.find(" LB 2 Theta (deg.)\x03;"), std::string::npos);
  // A write that fails says so and leaves nothing.
  plotvue_standins::standin_calls().clear();
  std::filesystem::create_directories(dir_ / "taken.hgl");
  realwin::headless::script().file((dir_ / "taken.hgl").string()).message_box(realwin::id_ok);
  create_hpgl_file();
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Error opening the taken.hgl file !").size(), 1u);
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
}

TEST_F(Hpgl, ReflectionLabelsRunUpwards) {
  pattern(1, {10, 20, 30}, {5, 50, 5}, "", 1, 255);
  pattern(2, {10, 20, 30}, {6, 40, 6}, "", 1, 65280);
  pattern(3, {10, 20, 30}, {0, 0, 0}, "", 1, 0);
  pattern(4, {15, 25}, {1, 1}, "", 0, 0);
  pv.prof_fit_type.Pravon = true;
  for (int k = 1; k <= 4; ++k) pv.PRF_pattern(k) = pv.pattern(k);
  pv.hkl(1) = "( 1 0 0)", pv.hkl(2) = "( 1 1 0)";
  pv.num_phase(1) = pv.num_phase(2) = 1;
  pv.write_indices_reflexion(1) = pv.write_position_reflexion(1) = true;
  pv.write_position = true;  // positions only: the F12.4 field, left-adjusted by the label
  redraw();
  const auto l = lines_of(file());
  std::vector<std::string> labels;
  for (std::size_t i = 1; i + 1 < l.size(); ++i)
    if (l[i] == " DI0.0000, 1.0000; " && l[i - 1].starts_with(" PU") && l[i + 1].starts_with(" LB ") &&
        std::isdigit(static_cast<unsigned char>(l[i + 1][4])))
      labels.push_back(l[i + 1]);
  EXPECT_EQ(labels, (std::vector<std::string>{" LB 15.0000\x03;", " LB 25.0000\x03;"}));
  // The direction is left upwards after the labels.
  EXPECT_EQ(l.back(), " LB 25.0000\x03;");
}

TEST_F(Hpgl, Hp2xxDrawsTheFrameInProportion) {
  const char* hp2xx = "/usr/bin/hp2xx";
  if (!std::filesystem::exists(hp2xx)) GTEST_SKIP() << "hp2xx is not installed";
  for (float width : {0.7f, 0.5f}) {
    SCOPED_TRACE(width);
    fresh();
    powder_scene();
    pv.cadre.largeur_tmp = width;
    redraw();
    file("plot.hgl");
    // True size at 75 dots per inch: a plotter unit is 0.025 mm.
    ASSERT_EQ(output_test::run_program({hp2xx, "-q", "-m", "pbm", "-t", "-d", "75", "-D", "75", "-f", "plot.pbm",
                                        "plot.hgl"},
                                       dir_),
              0);
    output_test::picture p;
    ASSERT_TRUE(output_test::read_pnm(dir_ / "plot.pbm", p));
    // The frame's sides are the longest straight black runs of the picture.
    struct run {
      int length = 0, x = 0, y = 0;
    };
    auto longest = [&](bool across) {
      run best;
      const int outer = across ? p.height : p.width, inner = across ? p.width : p.height;
      for (int a = 0; a < outer; ++a) {
        int n = 0;
        for (int b = 0; b < inner; ++b) {
          n = (across ? p.colour(b, a) : p.colour(a, b)) == 0 ? n + 1 : 0;
          if (n > best.length) best = across ? run{n, b - n + 1, a} : run{n, a, b - n + 1};
        }
      }
      return best;
    };
    auto pixels = [](double units) { return units * 0.025 / 25.4 * 75; };
    const run across = longest(true), up = longest(false);
    // (hp2xx moves the picture by its leftmost ink, the rotated Y legend: the sides are
    // compared, and the frame's corner with the runs' meeting point.)
    EXPECT_NEAR(across.length, pixels(pv.Largeur_cadre_HP), 3.5);
    EXPECT_NEAR(up.length, pixels(5300), 3.5);
    EXPECT_NEAR(up.x, across.x, 2);
  }
}

TEST_F(Hpgl, Hp2xxReadsEveryVariant) {
  const char* hp2xx = "/usr/bin/hp2xx";
  if (!std::filesystem::exists(hp2xx)) GTEST_SKIP() << "hp2xx is not installed";
  struct variant {
    const char* name;
    void (*setup)(output_test::output_fixture&);
  } variants[] = {
      {"markers", [](auto& t) {
         for (int k = 1; k <= 8; ++k) {
           t.pattern(k, {1, 2, 3}, {static_cast<float>(k), k + 0.5f, static_cast<float>(k)}, "", k % 2, 255);
           pv.pattern(k).type = pv.set_pattern(k).type = k;
           pv.pattern(k).size = pv.set_pattern(k).size = 3;
         }
       }},
      {"bars_regions_lines", [](auto& t) {
         t.powder_scene();
         plotvue_params::allocate_sigma_arrays();
         for (int i = 1; i <= 201; ++i) pv.sigY(i, 1) = 30;
         pv.sigma(1) = pv.trace_sigma = true;
         pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 12, pv.AHIGH(1) = 15;
         pv.draw_horiz_line = pv.draw_vert_line = true;
         pv.Y_line_value = 500, pv.X_line_value = 40;
         pv.pattern(1).style = pv.set_pattern(1).style = 4;
       }},
      {"grid", [](auto& t) {
         t.powder_scene();
         pv.grille_X = pv.grille_Y = true;
         pv.X_tics_number = pv.Y_tics_number = 4;
       }},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    fresh();
    v.setup(*this);
    redraw();
    file("v.hgl");
    EXPECT_EQ(output_test::run_program({hp2xx, "-q", "-m", "pbm", "-f", "v.pbm", "v.hgl"}, dir_),
              0);
    EXPECT_GT(std::filesystem::file_size(dir_ / "v.pbm"), 1000u);
  }
}

}  // namespace
