// The PostScript output: the file choice, the page and frame numbers, the line forms,
// patterns, markers, masks, error bars, frame, texts, escaping, trailer and failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "output_fixture.h"
#include "pvu_output_walk.h"

using output_test::lines_of;
using output_test::pv;
using namespace pvu_output;

namespace {

class PostScript : public output_test::output_fixture {
 protected:
  // The page written under name (the file name with the extension the dialog gives).
  std::string page(const std::string& name = "plot.ps") {
    const std::string file = name.find('.') == std::string::npos ? name + ".EPS" : name;
    return written([] { create_postscript_file(); }, name, file);
  }
  // A plot of one pattern of the given points and style, redrawn.
  void one_pattern(const std::vector<float>& x, const std::vector<float>& y, int style,
                   int marker = 0, float size = 0) {
    pattern(1, x, y, "a.xy", style, 255);
    pv.pattern(1).type = pv.set_pattern(1).type = marker;
    pv.pattern(1).size = pv.set_pattern(1).size = size;
    redraw();
  }
  // The lines of the patterns: after the plot background, before the frame's colour.
  static std::vector<std::string> pattern_lines(const std::string& text) {
    const auto all = lines_of(text);
    auto is_fill = [](const std::string& l) { return l.ends_with(" rlineto fill"); };
    auto a = std::find_if(std::find_if(all.begin(), all.end(), is_fill) + 1, all.end(), is_fill) + 1;
    auto b = std::find(a, all.end(), "2 setlinewidth");
    return {a, b - 1};
  }
};

TEST_F(PostScript, FileNameExtensionFolderAndMessages) {
  std::filesystem::create_directories(dir_ / "runs.2024");
  struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"plot", "plot.EPS"},
      {"plot.ps", "plot.ps"},
      {"plot.eps", "plot.eps"},
      {"runs.2024/plot", "runs.2024/plot.EPS"},  // a dot in a folder's name is no extension
  };
  powder_scene();
  redraw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    realwin::headless::clear_transcript();
    plotvue_standins::standin_calls().clear();
    const std::string text = written([] { create_postscript_file(); }, c.typed, c.written);
    EXPECT_TRUE(text.starts_with("%!PS-Adobe-1.0\n"));
    EXPECT_EQ(pv.scroll_name.ps, (dir_ / c.typed).string());
    EXPECT_EQ(pv.file_name, (dir_ / c.written).string());
    const std::string bare = std::filesystem::path(c.written).filename().string();
    EXPECT_EQ(plotvue_test::transcript_lines_with("message_box").size(), 1u);
    EXPECT_EQ(plotvue_test::transcript_lines_with("PostScript " + bare + " file has been created").size(), 1u);
    EXPECT_EQ(plotvue_test::transcript_lines_with("Launch the PostScript viewer ?").size(), 1u);
  }
  EXPECT_TRUE(pv.data_directory.ends_with("runs.2024/"));
  // Cancelled: nothing written, no message, no viewer.
  realwin::headless::clear_transcript();
  plotvue_standins::standin_calls().clear();
  realwin::headless::script().cancel();
  create_postscript_file();
  EXPECT_TRUE(plotvue_test::transcript_lines_with("message_box").empty());
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
}

TEST_F(PostScript, PageAndFrameOfBothLayouts) {
  struct {
    bool landscape;
    float frame_width;
    bool y_labels;
    float left, right, bottom, top;
  } cases[] = {
      {false, 0.5f, false, 166, 471, 456, 732},
      {false, 0.5f, true, 191, 496, 456, 732},
      {false, 0.7f, true, 130, 557, 456, 732},
      {true, 0.7f, false, 132, 685, 92, 520},
      {true, 0.7f, true, 157, 710, 92, 520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.landscape << " " << c.frame_width << " " << c.y_labels);
    const ps_page g = ps_geometry(c.landscape, c.frame_width, c.y_labels);
    EXPECT_EQ(g.left, c.left);
    EXPECT_EQ(g.right, c.right);
    EXPECT_EQ(g.bottom, c.bottom);
    EXPECT_EQ(g.top, c.top);
    EXPECT_EQ(g.width, c.right - c.left);
    EXPECT_EQ(g.height, c.landscape ? 428 : 277);
  }
  // The written page: orientation lines, and the page background on the sheet.
  powder_scene();
  pv.cadre.largeur_tmp = 0.5f;
  pv.grad_Y.write = false;
  for (bool landscape : {false, true}) {
    pv.orientation_paysage = landscape;
    redraw();
    const auto lines = lines_of(page());
    const auto at = std::find(lines.begin(), lines.end(), landscape ? "%%landscape orientation" : "%%portrait orientation");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(at - lines.begin(), 9);
    if (landscape) {
      EXPECT_EQ(at[1], "90 rotate");
      EXPECT_EQ(at[2], "0.00 -612.00 translate");
    }
    const std::vector<std::string> sheet =
        landscape ? std::vector<std::string>{"     0.00     0.00 moveto", "     0.00   612.00 rlineto",
                                             "   792.00     0.00 rlineto", "     0.00  -612.00 rlineto",
                                             "  -792.00     0.00 rlineto fill"}
                  : std::vector<std::string>{"     0.00   396.00 moveto", "     0.00   396.00 rlineto",
                                             "   612.00     0.00 rlineto", "     0.00  -396.00 rlineto",
                                             "  -612.00     0.00 rlineto fill"};
    const auto s = std::search(lines.begin(), lines.end(), sheet.begin(), sheet.end());
    EXPECT_NE(s, lines.end());
    if (!landscape) {
      // Plot area of the frame 166-471 x 456-732 in the plot background colour.
      const std::vector<std::string> area{" 1.00 1.00 1.00  setrgbcolor", "   166.00   456.00 moveto",
                                          "     0.00   276.00 rlineto", "   305.00     0.00 rlineto"};
      EXPECT_NE(std::search(lines.begin(), lines.end(), area.begin(), area.end()), lines.end());
    }
  }
}

TEST_F(PostScript, ColourFieldsAndEscapedTexts) {
  struct {
    int colour;
    const char* field;
  } colours[] = {{255, " 1.00 0.00 0.00 "},
                 {65280, " 0.00 1.00 0.00 "},
                 {16777215, " 1.00 1.00 1.00 "},
                 {16777216 + 255, " 1.00 0.00 0.00 "},
                 {128 + 256 * 64, " 0.50 0.25 0.00 "}};
  for (const auto& c : colours) EXPECT_EQ(ps_colour_field(c.colour), c.field) << c.colour;
  struct {
    const char* text;
    const char* shown;
  } texts[] = {
      {"a (b)", "a\\040\\050b\\051"},
      {"trailing  ", "trailing"},
      {"  lead", "\\040\\040lead"},
      {"\xC5 \xE9\xE8\xE0 \xB0", "\\301\\040\\302\\303\\304\\040\\353"},
      // A backslash is a character of the text, so "\) show" cannot end the string.
      {"C:\\runs\\", "C:\\\\runs\\\\"},
      {"\\353", "\\\\353"},
      {"", ""},
  };
  for (const auto& t : texts) EXPECT_EQ(ps_escape(t.text), t.shown) << t.text;
  // The older balancing of parentheses: the surplus from the end.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"a (b (c)", "a (b {c)"}, {"(x)) y)  ", "(x)} y}"}, {"(ok)", "(ok)"}}) {
    std::string t = in;
    verif_texte_ps(t);
    EXPECT_EQ(t, out) << in;
  }
}

TEST_F(PostScript, HeaderPrologTrailer) {
  powder_scene();
  redraw();
  const auto lines = lines_of(page());
  ASSERT_GT(lines.size(), 60u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-1.0");
  EXPECT_TRUE(lines[1].starts_with("%%Title: Plot file from Plotvue ("));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("%%CreationDate: \\d\\d-\\d\\d-\\d{4}  at \\d\\d:\\d\\d:\\d\\d")));
  EXPECT_EQ(lines[5], "%%BoundingBox: 0  0  612  792                  ");
  EXPECT_EQ(lines[10], " /reencsmalldict 12 dict def");
  EXPECT_EQ(lines[11], " /ReEncodeSmall");
  EXPECT_EQ(lines[36], "  } def");
  EXPECT_EQ(lines[37], " /symbolvec [");
  EXPECT_EQ(lines[50], "  ReEncodeSmall");
  // The promises of the header are kept by the trailer, which names every font used.
  const std::vector<std::string> end(lines.end() - 6, lines.end());
  EXPECT_EQ(end, (std::vector<std::string>{
                     "showpage", "%%Trailer", "%%Pages: 1",
                     "%%DocumentFonts: Times-Roman-Symbol Times-Roman-Symbol-BoldItalic Symbol Times-Roman-Symbol-Bold",
                     "%%Pageresources: font Times-Roman-Symbol Times-Roman-Symbol-BoldItalic Symbol Times-Roman-Symbol-Bold",
                     "%%EOF"}));
}

TEST_F(PostScript, PatternStylesMarkersAndMasks) {
  const std::vector<float> x{1, 2, 3}, y{1, 3, 2};
  pv.cadre.largeur_tmp = 0.5f;
  pv.grad_Y.write = false;
  // Continuous line: moveto then lineto, one stroke.
  one_pattern(x, y, 1);
  auto l = pattern_lines(page());
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[1], " 1.00 0.00 0.00  setrgbcolor");
  EXPECT_TRUE(l[2].ends_with(" moveto"));
  EXPECT_TRUE(l[3].ends_with(" lineto"));
  EXPECT_EQ(l[5], "stroke");
  // Dashed: its markers and its mask, but no line.
  pv.hidden_part = false;
  one_pattern(x, y, 2, 1, 3.0f);
  l = pattern_lines(page());
  const auto strokes = std::count(l.begin(), l.end(), "stroke");
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](auto& s) { return s.ends_with(" lineto fill"); }), 1);  // the mask
  EXPECT_EQ(std::count(l.begin(), l.end(), "newpath"), 1);
  EXPECT_EQ(strokes, 1 + 3 * 2 + 1);  // mask, two strokes per plus, the markers' stroke
  // The mask polygon closes along the frame's bottom edge in the plot background.
  const auto m = std::find(l.begin(), l.end(), " 1.00 1.00 1.00  setrgbcolor");
  ASSERT_NE(m, l.end());
  EXPECT_TRUE(m[4].starts_with("   471.00   456.00 lineto"));
  EXPECT_TRUE(m[5].starts_with("   166.00   456.00 lineto"));
  pv.hidden_part = true;
  // Markers: the strokes of each kind around the point, the size in points.
  struct {
    int marker;
    std::vector<std::string> lines;
  } markers[] = {
      {1, {"   163.00   456.00 moveto", "   169.00   456.00 lineto", "stroke", "   166.00   453.00 moveto",
           "   166.00   459.00 lineto", "stroke"}},
      {4, {"   166.00   456.00     3.00 0.00 360.00  arc stroke"}},
      {5, {"   166.00   456.00     3.00 0.00 360.00  arc fill"}},
      {7, {"   163.00   453.00 moveto", "     0.00     6.00 rlineto", "     6.00     0.00 rlineto",
           "     0.00    -6.00 rlineto", "    -6.00     0.00 rlineto fill", "stroke"}},
      {8, {"   166.00   450.00 moveto", "   166.00   462.00 lineto", "stroke"}},
      {9, {}},
  };
  for (const auto& c : markers) {
    SCOPED_TRACE(c.marker);
    one_pattern({1, 3}, {1, 3}, 0, c.marker, 3.0f);  // the first point at the frame's corner
    l = pattern_lines(page());
    std::vector<std::string> expected{" 0.5 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "newpath"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    ASSERT_GE(l.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(l.back(), "stroke");
  }
  // With the continuous line a marker ends at its point.
  one_pattern({1, 3}, {1, 3}, 1, 8, 3.0f);
  l = pattern_lines(page());
  EXPECT_EQ(l[6], "   166.00   456.00 moveto");
  EXPECT_EQ(l[7], "stroke");
  // Vertical bars down to the frame's bottom; an empty pattern only strokes.
  one_pattern(x, y, 4);
  l = pattern_lines(page());
  EXPECT_EQ(l[4], "   318.50   732.00 moveto");
  EXPECT_EQ(l[5], "   318.50   456.00 lineto");
  pv.nombre_de_points(1) = 0;
  pv.Lecture_ok = true;
  EXPECT_EQ(pattern_lines(page()), (std::vector<std::string>{" 0.5 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "stroke"}));
}

TEST_F(PostScript, ExcludedPointsAndErrorBars) {
  pattern(1, {1, 2, 3, 4, 5}, {1, 2, 3, 2, 1}, "a.xy", 1, 255);
  pattern(2, {1, 2, 3, 4, 5}, {2, 3, 4, 3, 2}, "b.xy", 1, 65280);
  pv.nombre_de_regions_exclues = 1;
  pv.ALOW(1) = 2.5f, pv.AHIGH(1) = 3.5f;
  plotvue_params::allocate_sigma_arrays();
  for (int i = 1; i <= 5; ++i) pv.sigY(i, 1) = pv.sigY(i, 2) = 0.5f;
  pv.sigma(1) = pv.sigma(2) = true;
  pv.trace_sigma = true;
  for (bool per_pattern : {false, true}) {
    SCOPED_TRACE(per_pattern);
    pv.sigma_arrays = per_pattern;
    redraw();
    const auto lines = lines_of(page());
    // The point at X = 3 lies in the excluded region: four points a line.
    const auto first = std::find(lines.begin(), lines.end(), " 1.00 0.00 0.00  setrgbcolor");
    EXPECT_EQ(std::count_if(first, first + 7, [](auto& s) { return s.ends_with(" lineto"); }), 3);
    // Error bars of four points, three segments each, of one or both patterns; one stroke.
    const auto frame = std::find(lines.begin(), lines.end(), "2 setlinewidth");
    const auto from = std::find(first, frame, " 0.00 1.00 0.00  setrgbcolor");
    const auto after_line = std::find(from, frame, "stroke") + 1;
    EXPECT_EQ(std::count_if(after_line, frame, [](auto& s) { return s.ends_with(" moveto"); }), per_pattern ? 24 : 12);
    EXPECT_EQ(std::count(after_line, frame, " 0.5 setlinewidth"), per_pattern ? 2 : 1);
    EXPECT_EQ(std::count(after_line, frame, "stroke"), 1);
  }
}

TEST_F(PostScript, GraduationTextsWithoutRoundingNoise) {
  struct {
    float first, step;
    int count, max_decimals;
    std::vector<std::string> texts;
  } cases[] = {
      {0.2f, 0.6f, 3, 8, {"0.2", "0.8", "1.4", "2.0"}},
      {-40, 20, 4, 8, {"-40", "-20", "0", "20", "40"}},
      {0, 0.00025f, 2, 8, {"0.00000", "0.00025", "0.00050"}},
      {0.1f, 0.1f, 2, 8, {"0.1", "0.2", "0.3"}},
      {1.0E-7f, 1.25E-8f, 1, 8, {"0.00000010", "0.00000011"}},
      {10, 0.12345f, 1, 4, {"10.0000", "10.1235"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.step);
    EXPECT_EQ(pvu_output::walk::graduation_texts(c.first, c.step, c.count, c.max_decimals, 0), c.texts);
  }
}

TEST_F(PostScript, GraduationLabelsAndLegends) {
  pattern(1, {0, 10}, {-40, 40}, "a.xy", 1, 255);
  redraw();
  pv.write_neg_grad = false;
  auto text = page();
  EXPECT_EQ(text.find("( -40)  show"), std::string::npos);
  EXPECT_NE(text.find("( 0)  show"), std::string::npos);
  EXPECT_NE(text.find("( 40)  show"), std::string::npos);
  pv.write_neg_grad = true;
  text = page();
  EXPECT_NE(text.find("( -40)  show"), std::string::npos);
  // The standard legends in Greek pieces, any other whole.
  struct {
    const char* legend;
    std::vector<std::string> lines;
  } cases[] = {
      {"t.o.f. (microsec.)",
       {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( t.o.f.\\040\\50)  show",
        "/Symbol findfont 15.00 scalefont setfont", "( m)  show",
        "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( sec.\\51)  show"}},
      {"sin Theta / lambda (\xC5-1)",
       {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( sin)  show",
        "/Symbol findfont 15.00 scalefont setfont", "( q)  show",
        "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( \\040/)  show",
        "/Symbol findfont 15.00 scalefont setfont", "( l)  show",
        "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( \\040\\050\\301-1\\051)  show"}},
      {"d-spacing (\xC5)",
       {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( d-spacing\\040\\050\\301\\051)  show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    pv.legend_X.text = c.legend;
    const auto lines = lines_of(page());
    EXPECT_NE(std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end()), lines.end());
  }
  // A title ending in a backslash keeps the rest of its line.
  pv.legend_main.text = "C:\\data\\";
  text = page();
  EXPECT_NE(text.find("( C:\\\\data\\\\)  show\n"), std::string::npos);
}

TEST_F(PostScript, ReflectionLabels) {
  // Pattern 1 observed, 2 calculated, 3 difference, 4 the reflections of a profile.
  pattern(1, {10, 20, 30, 40}, {5, 50, 8, 5}, "", 1, 255);
  pattern(2, {10, 20, 30, 40}, {6, 40, 9, 6}, "", 1, 65280);
  pattern(3, {10, 20, 30, 40}, {0, 0, 0, 0}, "", 1, 0);
  pattern(4, {15, 25, 25, 35}, {1, 1, 1, 1}, "", 0, 0);
  pv.prof_fit_type.Pravon = true;
  for (int k = 1; k <= 4; ++k) pv.PRF_pattern(k) = pv.pattern(k);
  const char* hkl[] = {"( 1 0 0)", "( 1 1 0)", "( 1 1 1)", "( 2 0 0)"};
  for (int i = 1; i <= 4; ++i) pv.hkl(i) = hkl[i - 1], pv.num_phase(i) = 1;
  pv.I_vect_K(4) = 12;
  pv.write_indices_reflexion(1) = pv.write_position_reflexion(1) = true;
  pv.indices_hkl.write = true;
  pv.indices_hkl.color = 128;
  redraw();
  auto lines = lines_of(page());
  std::vector<std::string> shown;
  for (auto it = lines.begin(); it != lines.end(); ++it)
    if (*it == "90 rotate" && it[1].starts_with("( \\050")) shown.push_back(it[1]);
  EXPECT_EQ(shown, (std::vector<std::string>{"( \\050\\0401\\0400\\0400\\051)  show",
                                             "( \\050\\0401\\0401\\0400\\051\\040\\050\\0401\\0401\\0401\\051)  show",
                                             "( \\050\\0402\\0400\\0400\\051\\040+k12)  show"}));
  // With positions; the phase's switches empty the texts of the profile.
  pv.write_position = true;
  auto text = page();
  // The position field keeps its leading blanks.
  const std::string field = "\\040\\040\\040\\040\\040\\04015.0000)  show";
  EXPECT_NE(text.find("( \\050\\0401\\0400\\0400\\051" + field), std::string::npos);
  pv.write_indices_reflexion(1) = false;
  text = page();
  EXPECT_NE(text.find("( " + field), std::string::npos);
}

// A whole page of a small plot, date masked: a line with crosses and error bars, points
// as squares, an excluded region, legends with accents, file names.
// The reflections are those the screen labels: pattern 5 of a peak-fit plot, the last
// pattern of a peak list.
TEST_F(PostScript, ReflectionPatternOfEachKindOfPlot) {
  for (bool peak_fit : {true, false}) {
    SCOPED_TRACE(peak_fit);
    fresh();
    for (int k = 1; k <= 4; ++k) pattern(k, {10, 20, 30}, {5, 50, 5}, "", 1, 255);
    const int r = peak_fit ? 5 : 3;
    pattern(r, {12.5f, 22.5f}, {1, 1}, "", 0, 0);
    if (peak_fit) {
      pv.file_.XRF = true;
      for (int k = 1; k <= 5; ++k) pv.XRF_pattern(k) = pv.pattern(k);
      pv.nb_pattern_to_plot = 4;
    } else {
      pv.Npat = 3, pv.nb_pattern_to_plot = 3;
      pv.trace_pattern(4) = false;
      pv.peak_search = true;
    }
    pv.write_position = true;
    redraw();
    const std::string text = page();
    EXPECT_NE(text.find("12.5000)  show"), std::string::npos);
    EXPECT_NE(text.find("22.5000)  show"), std::string::npos);
  }
}

TEST_F(PostScript, SmallPlotGolden) {
  pattern(1, {1, 2, 3, 4}, {2, 5, 3, 4}, "obs.dat", 1, 255);
  pv.pattern(1).type = pv.set_pattern(1).type = 2;
  pv.pattern(1).size = pv.set_pattern(1).size = 2;
  pattern(2, {1, 2.5f, 4}, {1, 1.5f, 1}, "bgr.dat", 0, 16711680);
  pv.pattern(2).type = pv.set_pattern(2).type = 6;
  pv.pattern(2).size = pv.set_pattern(2).size = 1.5f;
  plotvue_params::allocate_sigma_arrays();
  for (int i = 1; i <= 4; ++i) pv.sigY(i, 1) = 0.3f;
  pv.sigma(2) = pv.trace_sigma = true;
  pv.nombre_de_regions_exclues = 1, pv.ALOW(1) = 2.9f, pv.AHIGH(1) = 3.1f;
  pv.legend_X.text = "2 Theta (deg.)";
  pv.legend_Y.text = "Counts";
  pv.legend_main.text = "D\xE9j\xE0 vu (\xC5)";
  pv.legend_filename.write = true;
  redraw();
  plotvue_test::expect_golden("small_plot.eps", output_test::masked(page("small.eps")));
}

TEST_F(PostScript, FailedWritesLeaveNoFile) {
  powder_scene();
  redraw();
  // No such folder: the open fails.
  realwin::headless::script().file((dir_ / "missing" / "plot.ps").string()).message_box(realwin::id_ok);
  create_postscript_file();
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Error opening the plot.ps file !").size(), 1u);
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
  // The name is a folder: the file cannot replace it, and no part file stays beside it.
  std::filesystem::create_directories(dir_ / "taken.ps");
  realwin::headless::script().file((dir_ / "taken.ps").string()).message_box(realwin::id_ok);
  create_postscript_file();
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Error opening the taken.ps file !").size(), 1u);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("has been created").empty());
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  // A file written before is replaced whole.
  write_file("old.ps", std::string(100000, 'x'));
  const std::string text = page("old.ps");
  EXPECT_TRUE(text.starts_with("%!PS"));
  EXPECT_TRUE(text.ends_with("%%EOF\n"));
}

}  // namespace
