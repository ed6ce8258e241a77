// The PostScript pages as Ghostscript renders them (skipped where gs is not installed):
// every variant renders without error, the picture shows the curve, frame, backgrounds
// and legend where the page puts them, and the PDF's text holds the accented letters,
// the Greek theta and the degree sign.
#include <gtest/gtest.h>

#include "output_fixture.h"

using output_test::pv;

namespace {

const char* const gs = "/usr/bin/gs";

class PostScriptRender : public output_test::output_fixture {
 protected:
  void SetUp() override {
    output_fixture::SetUp();
    if (!std::filesystem::exists(gs)) GTEST_SKIP() << "Ghostscript is not installed";
  }
  // The page at 72 dots per inch: one pixel per point, row 0 at the top of the sheet.
  output_test::picture render(const std::string& ps) {
    const std::string ppm = (dir_ / (ps + ".ppm")).string();
    EXPECT_EQ(output_test::run_program({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72", "-sPAPERSIZE=letter",
                                        "-sOutputFile=" + ppm, (dir_ / ps).string()}),
              0)
        << ps;
    output_test::picture p;
    EXPECT_TRUE(output_test::read_pnm(ppm, p)) << ps;
    return p;
  }
  std::string write(const std::string& name) {
    return written([] { create_postscript_file(); }, name, name);
  }
};

TEST_F(PostScriptRender, CurveFrameBackgroundsAndLegend) {
  powder_scene();
  pv.back_screen_color = 166 + 256 * 202 + 65536 * 240;
  redraw();
  write("portrait.ps");
  const auto p = render("portrait.ps");
  ASSERT_EQ(p.width, 612);
  ASSERT_EQ(p.height, 792);
  const auto& f = pv;  // the frame of the page, in points
  const int left = static_cast<int>(f.X1PS), right = static_cast<int>(f.X2PS);
  const int top = 792 - static_cast<int>(f.Y2PS), bottom = 792 - static_cast<int>(f.Y1PS);
  // The curve's red inside the frame, near the first peak (28.4 degrees).
  const int peak = left + static_cast<int>((28.4 - 10) / 50 * (right - left));
  EXPECT_GT(p.count(255, peak - 4, top, peak + 5, bottom), 20);
  EXPECT_EQ(p.count(255, left - 40, 0, left - 3, 792), 0);
  // The frame's black along its left side; the plot area white; the page background in
  // the upper half of the sheet only.
  EXPECT_GT(p.count(0, left - 1, top + 5, left + 2, bottom - 5), (bottom - top - 10) * 2);
  EXPECT_GT(p.count(16777215, left + 20, top + 40, left + 60, top + 80), 1500);
  EXPECT_EQ(p.count(pv.back_screen_color, 0, 0, 20, 20, 8), 400);
  EXPECT_EQ(p.count(pv.back_screen_color, 0, 400, 612, 792, 8), 0);
  // Dark legend text below the frame, from its middle.
  const int mid = (left + right) / 2;
  EXPECT_GT(p.count(0, mid, bottom + 35, mid + 80, bottom + 60, 90), 20);
}

TEST_F(PostScriptRender, EveryVariantRenders) {
  struct variant {
    const char* name;
    void (*setup)(output_test::output_fixture&);
  } variants[] = {
      {"landscape.ps", [](auto& t) { t.powder_scene(); pv.orientation_paysage = true; }},
      {"eight.ps", [](auto& t) {
         for (int k = 1; k <= 8; ++k) {
           std::vector<float> x, y;
           for (int i = 0; i < 50; ++i) x.push_back(static_cast<float>(i)), y.push_back(static_cast<float>(k * 10 + (i % 7)));
           t.pattern(k, x, y, "p" + std::to_string(k) + ".xy", 1 + k % 2 * 3, 40000 * k);
         }
         pv.legend_filename.write = true;
       }},
      {"markers.ps", [](auto& t) {
         for (int k = 1; k <= 8; ++k) {
           t.pattern(k, {1, 2, 3}, {static_cast<float>(k), k + 0.5f, static_cast<float>(k)}, "", 0, 255 * k);
           pv.pattern(k).type = pv.set_pattern(k).type = k;
           pv.pattern(k).size = pv.set_pattern(k).size = 3;
         }
       }},
      {"bars_and_regions.ps", [](auto& t) {
         t.powder_scene();
         plotvue_params::allocate_sigma_arrays();
         for (int i = 1; i <= 201; ++i) pv.sigY(i, 1) = 30;
         pv.sigma(1) = pv.trace_sigma = true;
         pv.nombre_de_regions_exclues = 2;
         pv.ALOW(1) = 12, pv.AHIGH(1) = 15, pv.ALOW(2) = 40, pv.AHIGH(2) = 42;
         pv.hidden_part = false;
         pv.pattern(1).style = pv.set_pattern(1).style = 5;
       }},
      {"greek.ps", [](auto& t) {
         t.powder_scene();
         pv.legend_X.text = "sin Theta / lambda (\xC5-1)";
         pv.legend_Y.text = "t.o.f. (microsec.)";
       }},
      {"backslash.ps", [](auto& t) {
         t.powder_scene();
         pv.legend_main.text = "C:\\data\\";
         pv.legend_Y.text = "(unbalanced";
       }},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    fresh();
    v.setup(*this);
    redraw();
    write(v.name);
    const auto p = render(v.name);
    EXPECT_EQ(p.width, 612);
    EXPECT_EQ(p.height, 792);
    // Something drawn in the frame beside the frame's own black and the white area.
    const int left = static_cast<int>(pv.X1PS) + 3, right = static_cast<int>(pv.X2PS) - 3;
    const int top = static_cast<int>(pv.Y2PS) - 3, bottom = static_cast<int>(pv.Y1PS) + 3;
    const bool turned = pv.orientation_paysage;  // x on the sheet's height, from its top
    const int area = turned ? (top - bottom) * (right - left) : (right - left) * (top - bottom);
    const int plain = turned ? p.count(16777215, bottom, left, top, right, 10) + p.count(0, bottom, left, top, right, 10)
                             : p.count(16777215, left, 792 - top, right, 792 - bottom, 10) +
                                   p.count(0, left, 792 - top, right, 792 - bottom, 10);
    EXPECT_GT(area - plain, 50);
  }
}

TEST_F(PostScriptRender, PdfTextHoldsAccentsGreekAndDegree) {
  if (!std::filesystem::exists("/usr/bin/ps2pdf") || !std::filesystem::exists("/usr/bin/pdftotext"))
    GTEST_SKIP() << "ps2pdf or pdftotext is not installed";
  powder_scene();
  pv.legend_main.text = "\xC5 \xE9 \xE8 \xE0";
  redraw();
  write("text.ps");
  ASSERT_EQ(output_test::run_program({"/usr/bin/ps2pdf", (dir_ / "text.ps").string(), (dir_ / "text.pdf").string()}), 0);
  ASSERT_EQ(output_test::run_program({"/usr/bin/pdftotext", "-enc", "UTF-8", (dir_ / "text.pdf").string(),
                                      (dir_ / "text.txt").string()}),
            0);
  const std::string text = output_test::slurp(dir_ / "text.txt");
  for (const char* s : {"\xC3\x85", "\xC3\xA9", "\xC3\xA8", "\xC3\xA0", "\xCE\xB8", "\xC2\xBA"})
    EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
}

}  // namespace
