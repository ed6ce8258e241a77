// The plot-description file (.pgf): the plot saved and read back, the refinement
// program's files, the reader's refusals and limits, the file at exit.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_cmd.h"
#include "pvu_plotfiles.h"

using plot_test::pv;
using strings = std::vector<std::string>;

namespace {

// Writes plots as .pgf text with save_as_pgf or pgf_text and reads such text with
// lecture_fichier_pgf, comparing what arrives in the global pv. The round-trip tests fill pv,
// save, call fresh() to wipe it and load the file again, so that a matching value must have
// travelled through the file. The reader tests start from the lines of small_pgf, edit them with
// with_line or by position, and load them through read_text. Messages to the user are checked
// through the transcript's message_box lines.
realwin::font_data font_of(int font) {
  realwin::font_data d;
  realwin::get_font_data(font, d);
  return d;
}

// Thickness comes first, then length, the same order as the braces that set the tics in a_plot.
std::pair<int, int> tics(const plotvue_params::tics_type& t) { return {t.thickness, t.length}; }

// Compares what two fonts look like and not their numbers, since a font selected again by the
// reader may get another number.
bool same_font(int a, int b) {
  const auto x = font_of(a), y = font_of(b);
  return x.face == y.face && x.size == y.size && x.bold == y.bold && x.italic == y.italic &&
         x.underline == y.underline && x.strikeout == y.strikeout;
}

// A small .pgf with one pattern of three points; edit changes its lines before use.
strings small_pgf() {
  // Several tests address these lines by position: 7 is the pattern count, 8 the dashed separator
  // that opens the pattern block, 12 the data heading, 13 to 15 the points and 16 the trailer. A
  // line added or removed here shifts those edits.
  return {"# .PGF (Plotvue Graphics file) created by Plotvue:",
          "# X SPACE:           1  0",
          "# XMIN XMAX:                 10.00000          20.00000          10.00000          20.00000   1   1",
          "# YMIN YMAX:                  0.00000         100.00000           0.00000         100.00000   1   1",
          "# FRAME FEATURES:           0.60    2    2    2    1    1    4    4    3    3",
          "# DRAW ERROR BARRS       :  N",
          "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)",
          "# NUMBER OF PATTERNS:            1",
          "#" + std::string(128, '-'),
          "# >>>>>>>> PATTERN #:      1",
          "#        FILE NAME  : /data/run.xy",
          "#  NUMBER OF POINTS :          3",
          "#        DATA: X Y ",
          "     10.0000000      5.0000000",
          "     15.0000000     50.0000000",
          "     20.0000000      7.0000000",
          "# END OF FILE"};
}

// The last line gets its newline too.
std::string joined(const strings& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

// The line that begins with prefix replaced (or removed when text is empty).
strings with_line(strings lines, const std::string& prefix, const std::string& text) {
  // Just the first match is edited. The lines were passed by value, so the caller's copy stays as
  // it was.
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->starts_with(prefix)) {
      if (text.empty()) lines.erase(it);
      else *it = text;
      // Returning at once also keeps the loop from using the iterator that erase has invalidated.
      return lines;
    }
  }
  // A prefix that matches nothing marks the test as failed; otherwise a case could pass on the
  // unedited file.
  ADD_FAILURE() << "no line " << prefix;
  return lines;
}

// Adds the two ways into a test: read_text loads text through a real file and reports Lecture_ok,
// while a_plot fills pv for a save. boxes() returns the message boxes since the transcript was
// last cleared.
class PlotDescriptionFile : public plot_test::plot_fixture {
 protected:
  // Reads the text as a .pgf file into a started program after its Reset.
  bool read_text(const std::string& text, const std::string& name = "plot.pgf") {
    const std::string path = write_file(name, text);
    // The reset comes before the name is set, and tests that need another setting in pv at reading
    // time cannot use this helper: it would be wiped here.
    fresh();
    pv.file_name = path;
    // Cleared right before the read, so that boxes() shows the reader's messages and none from the
    // setup.
    realwin::headless::clear_transcript();
    lecture_fichier_pgf();
    return pv.Lecture_ok;
  }
  static strings boxes() { return plotvue_test::transcript_lines_with("message_box"); }

  // A plot of two patterns with every kind of setting away from its default.
  void a_plot() {
    // The two patterns differ in length, style and file name, and their coordinates are exact in
    // binary, so they can be compared for equality after the trip through text.
    pattern(1, {10.0f, 10.5f, 11.0f, 11.5f}, {100.0f, 250.5f, 80.25f, 60.0f}, "si_cu.xy", 1, 255);
    pattern(2, {10.0f, 11.0f, 12.0f}, {-5.5f, 3.0f, 1.0e4f}, "other.dat", 3, 65280);
    pv.pattern(2) = {65280, 4, 2.5f, 3, 2};
    pv.modif_pattern_color = pv.modif_pattern_marker = pv.modif_pattern_style = pv.modif_pattern_pen_width = true;
    pv.data_file(2).title = "Second run";
    pv.sigma_arrays = true;
    // Just the second pattern has sigmas; the test later checks that the first did not gain any.
    pv.sigma(2) = true;
    // Gives 0.25, 0.5 and 0.75, again exact in binary.
    for (int i = 1; i <= 3; ++i) pv.sigY(i, 2) = 0.25f * static_cast<float>(i);
    pv.X_space = 1, pv.data_2theta = true;
    pv.legend_main.text = "Silicon, Cu K\xE1";
    // This spelling does not come back literally: the reader turns it into the form for the Symbol
    // face.
    pv.legend_X.text = "2 Theta (deg.)";
    pv.legend_Y.text = "Intensity (arb. units)";
    // The braces are evaluated before the assignment, so the text set above and the current font
    // are carried over; the text must therefore be set first.
    pv.legend_X = {0.55f, 0.93f, 0.0f, pv.legend_X.text, 1, pv.legend_X.font, true};
    pv.legend_Y.position_X = 0.04f, pv.legend_Y.position_Y = 0.45f, pv.legend_Y.rotation = 90.0f;
    pv.legend_main.position_X = -1.0f, pv.legend_main.position_Y = 0.06f;
    pv.legend_filename.position_X = 0.72f, pv.legend_filename.position_Y = 0.2f;
    pv.zoom_Xmin = 10.0f, pv.zoom_Xmax = 12.0f, pv.zoom_Ymin = -10.0f, pv.zoom_Ymax = 300.0f;
    // The lower Y bound is 0 here but -10 in the zoom window, so a mix-up of the window with the
    // graduation bounds would show.
    pv.borne_inf_x = 10.0f, pv.borne_sup_x = 12.0f, pv.borne_inf_y = 0.0f, pv.borne_sup_y = 300.0f;
    // The four switches alternate between axes and ends, which exposes a swap of X with Y or of
    // first with last.
    pv.auto_first_grad_X = true, pv.auto_last_grad_X = false, pv.auto_first_grad_Y = false, pv.auto_last_grad_Y = true;
    pv.nombre_de_regions_exclues = 2;
    pv.ALOW(1) = 10.2f, pv.AHIGH(1) = 10.3f, pv.ALOW(2) = 11.6f, pv.AHIGH(2) = 11.8f;
    pv.grad_auto_X = false, pv.grad_X.nb = 4, pv.grad_auto_Y = true, pv.X_tics_number = 2, pv.Y_tics_number = 5;
    pv.grad_X.write = true, pv.grad_Y.write = false, pv.write_neg_grad = true, pv.legend_filename.write = true;
    pv.grille_X = false, pv.grille_Y = true;
    pv.cadre.largeur = pv.cadre.largeur_tmp = 0.65f;
    pv.frame_line_thickness = 2;
    // The eight numbers are 0 to 7, each used once, so any exchange between axes, major and minor
    // tics, or thickness and length changes a result.
    pv.major_X_tics = {5, 6}, pv.major_Y_tics = {4, 7}, pv.minor_X_tics = {1, 2}, pv.minor_Y_tics = {0, 3};
    pv.trace_sigma = true;
    // Red is the lowest byte of a colour: 255 is pure red, and 0x102030 is written as the
    // components 48, 32, 16.
    pv.legend_main.color = 0x102030, pv.legend_X.color = 255, pv.legend_Y.color = 0x00FF00;
    pv.grad_X.color = 0x0000FF, pv.grad_Y.color = 0x808080, pv.back_screen_color = 0xF0CAA6;
    pv.back_text_color = 0xFFFFFE, pv.back_plot_color = 0xFFFFFF, pv.frame_color = 0x010203;
    // The three fonts carry different style flags, so that same_font can tell them apart.
    pv.legend_main.font = realwin::select_font("Arial", 18, false, false, false, true);
    pv.legend_Y.font = realwin::select_font("Courier New", 12, true, true, false, false);
    pv.legend_filename.font = realwin::select_font("Courier New", 9, false, false, true, false);
  }
};

// The plot saved through the dialog and read back into a reset program: window, texts,
// positions, graduations, frame, colours, fonts, regions and every point and style.
TEST_F(PlotDescriptionFile, SavedPlotReadsBackWhole) {
  a_plot();
  // Taken before fresh() resets pv; the fonts behind these numbers are looked up again after the
  // reading for comparison.
  const int main_font = pv.legend_main.font, y_font = pv.legend_Y.font, names_font = pv.legend_filename.font,
            x_grad_font = pv.grad_X.font;
  // No extension is given; the saved name shows that .PGF is appended, in capitals.
  const std::string path = (dir_ / "plot").string();
  // The answer to the file dialog has to be queued before save_as_pgf opens it.
  realwin::headless::script().file(path);
  save_as_pgf("save");
  EXPECT_EQ(pv.file_name, path + ".PGF");
  EXPECT_EQ(boxes(), strings{"message_box \"plot.PGF file has been created\" title=\"\" style=0"});
  const std::string text = read_file("plot.PGF");
  // The stored file pins down the layout itself, which the round trip cannot: a writer and a
  // reader changed together would still agree with each other.
  plotvue_test::expect_golden("plot_files/two_patterns.pgf", text);

  fresh();
  pv.sigma_arrays = true;  // the setting of the program that saved it
  pv.file_name = path + ".PGF";
  lecture_fichier_pgf();
  // Fatal, since after a refused file the checks below would compare the values of the reset.
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  EXPECT_EQ(pv.X_space, 1);
  EXPECT_TRUE(pv.data_2theta);
  EXPECT_EQ(pv.legend_main.text, "Silicon, Cu K\xE1");
  // In the Symbol face the letter q is drawn as theta, and 0xB0 is the degree sign.
  EXPECT_EQ(pv.legend_X.text, "2q (\xB0)");  // shown in the Symbol face of its font line
  EXPECT_EQ(font_of(pv.legend_X.font).face, "Symbol");
  EXPECT_EQ(pv.legend_Y.text, "Intensity (arb. units)");
  struct place {
    const plotvue_params::legend_type* read;
    float x, y, angle;
    int colour;
  } places[] = {{&pv.legend_X, 0.55f, 0.93f, 0.0f, 255},
                {&pv.legend_Y, 0.04f, 0.45f, 90.0f, 0x00FF00},
                {&pv.legend_main, -1.0f, 0.06f, 0.0f, 0x102030},
                {&pv.legend_filename, 0.72f, 0.2f, 0.0f, pv.legend_filename.color}};
  for (const auto& q : places) {
    // Positions and angles pass through rounded text: the tolerances are half a unit of the third
    // decimal and half a unit of the first.
    EXPECT_NEAR(q.read->position_X, q.x, 5e-4);
    EXPECT_NEAR(q.read->position_Y, q.y, 5e-4);
    EXPECT_NEAR(q.read->rotation, q.angle, 0.05);
    EXPECT_EQ(q.read->color, q.colour);
  }
  EXPECT_TRUE(same_font(pv.legend_main.font, main_font));
  EXPECT_TRUE(same_font(pv.legend_Y.font, y_font));
  EXPECT_TRUE(same_font(pv.legend_filename.font, names_font));
  EXPECT_TRUE(same_font(pv.grad_X.font, x_grad_font));
  EXPECT_EQ(std::make_tuple(pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax),
            std::make_tuple(10.0f, 12.0f, -10.0f, 300.0f));
  // Both ranges in the file are valid, which means a zoom; focus is kept for a file with a valid X
  // range alone.
  EXPECT_TRUE(pv.zoom);
  EXPECT_FALSE(pv.focus);
  EXPECT_EQ(pv.user_zoom_xmax, 12.0f);
  // These come from the borne fields set in a_plot, not from the window, whose lower Y is -10.
  EXPECT_EQ(std::make_tuple(pv.first_grad_X, pv.last_grad_X, pv.first_grad_Y, pv.last_grad_Y),
            std::make_tuple(10.0f, 12.0f, 0.0f, 300.0f));
  EXPECT_EQ(std::make_tuple(pv.auto_first_grad_X, pv.auto_last_grad_X, pv.auto_first_grad_Y, pv.auto_last_grad_Y),
            std::make_tuple(true, false, false, true));
  // Fatal, because the next lines index both regions.
  ASSERT_EQ(pv.nombre_de_regions_exclues, 2);
  EXPECT_EQ(std::make_tuple(pv.ALOW(1), pv.AHIGH(1), pv.ALOW(2), pv.AHIGH(2)),
            std::make_tuple(10.2f, 10.3f, 11.6f, 11.8f));
  EXPECT_EQ(std::make_tuple(pv.grad_auto_X, pv.grad_X.nb, pv.grad_auto_Y, pv.X_tics_number, pv.Y_tics_number),
            std::make_tuple(false, 4, true, 2, 5));
  EXPECT_EQ(std::make_tuple(pv.grad_X.write, pv.grad_Y.write, pv.write_neg_grad, pv.legend_filename.write, pv.grille_X,
                            pv.grille_Y, pv.trace_sigma),
            std::make_tuple(true, false, true, true, false, true, true));
  EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, 0.65f);
  // The frame is centred: (1 - 0.65) / 2 = 0.175.
  EXPECT_FLOAT_EQ(pv.cadre.gauche, 0.175f);
  EXPECT_EQ(pv.frame_line_thickness, 2);
  EXPECT_EQ(tics(pv.major_X_tics), std::make_pair(5, 6));
  EXPECT_EQ(tics(pv.major_Y_tics), std::make_pair(4, 7));
  EXPECT_EQ(tics(pv.minor_X_tics), std::make_pair(1, 2));
  EXPECT_EQ(tics(pv.minor_Y_tics), std::make_pair(0, 3));
  EXPECT_EQ(std::make_tuple(pv.grad_X.color, pv.grad_Y.color, pv.back_screen_color, pv.back_text_color,
                            pv.back_plot_color, pv.frame_color),
            std::make_tuple(0x0000FF, 0x808080, 0xF0CAA6, 0xFFFFFE, 0xFFFFFF, 0x010203));
  // These vectors count from 0 while patterns and points in pv count from 1, hence the
  // subtractions in the loops.
  const std::vector<std::vector<float>> xs = {{10.0f, 10.5f, 11.0f, 11.5f}, {10.0f, 11.0f, 12.0f}},
                                        ys = {{100.0f, 250.5f, 80.25f, 60.0f}, {-5.5f, 3.0f, 1.0e4f}};
  for (int p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    const auto& x = xs[static_cast<std::size_t>(p - 1)];
    // Fatal, because the inner loop runs to the count that was read and would index past the
    // expected values if it were larger.
    ASSERT_EQ(pv.nombre_de_points(p), static_cast<int>(x.size()));
    for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
      EXPECT_EQ(pv.X(i, p), x[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(pv.Y(i, p), ys[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(i - 1)]);
    }
  }
  EXPECT_EQ(pv.pattern(1), (plotvue_params::pattern_style_type{255, 0, 0.0f, 1, 1}));
  EXPECT_EQ(pv.pattern(2), (plotvue_params::pattern_style_type{65280, 4, 2.5f, 3, 2}));
  EXPECT_EQ(pv.data_file(1).name, "/data/si_cu.xy");
  EXPECT_EQ(pv.data_file(2).title, "Second run");
  EXPECT_TRUE(pv.modif_pattern_color && pv.modif_pattern_marker && pv.modif_pattern_style && pv.modif_pattern_pen_width);
  EXPECT_TRUE(pv.sigma(2));
  // The flag belongs to a pattern, not to the file.
  EXPECT_FALSE(pv.sigma(1));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(pv.sigY(i, 2), 0.25f * static_cast<float>(i));
}

// Only the patterns drawn are written, in the drawing order; the count line keeps the
// patterns held, and the read plot numbers the blocks 1, 2, ... as they come.
TEST_F(PlotDescriptionFile, PatternsInDrawingOrder) {
  // Lengths 3, 4, 5 and colours 1, 2, 3 identify the patterns after they have been renumbered.
  ramp(1, 3, 1);
  ramp(2, 4, 2);
  ramp(3, 5, 3);
  pv.trace_pattern(2) = false;
  pv.plot_in_positive_order = false;
  pv.file_name = "";
  save_as_pgf("last");
  EXPECT_TRUE(boxes().empty());  // no dialog and no closing message at exit
  const std::string text = read_file("last.pgf");
  // Three are held although two blocks follow; a reader has to count the blocks and not rely on
  // this line.
  EXPECT_NE(text.find("# NUMBER OF PATTERNS:            3\n"), std::string::npos);
  const std::size_t third = text.find("# >>>>>>>> PATTERN #:      3"), first = text.find("# >>>>>>>> PATTERN #:      1");
  ASSERT_NE(third, std::string::npos);
  // In the file a block keeps the number it had in the program, so the negative order puts 3 ahead
  // of 1.
  EXPECT_LT(third, first);
  EXPECT_EQ(text.find("# >>>>>>>> PATTERN #:      2"), std::string::npos);

  fresh();
  // A relative name: it is found because the test's own directory is the current one.
  pv.file_name = "last.pgf";
  lecture_fichier_pgf();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 2);
  // The block headed 3 came first and is now pattern 1, with its five points and colour 3; the old
  // pattern 1 is now pattern 2.
  EXPECT_EQ(pv.nombre_de_points(1), 5);
  EXPECT_EQ(pv.nombre_de_points(2), 3);
  EXPECT_EQ(pv.pattern(1).color, 3);
}

// Files of the refinement program: its anomalous-difference plot reads completely.
TEST_F(PlotDescriptionFile, RefinementProgramFileReadsCompletely) {
  // Binary mode passes the bytes on unchanged, line endings included.
  std::ifstream in(std::string(SUITE_DIR) + "/tests/data/anomalous/anom_12.pgf", std::ios::binary);
  // A missing data file stops the test here and is not mistaken for a refusal by the reader.
  ASSERT_TRUE(in);
  ASSERT_TRUE(read_text(std::string(std::istreambuf_iterator<char>(in), {})));
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(pv.Npat, 3);
  EXPECT_EQ(pv.legend_main.text, "two wavelengths");
  EXPECT_EQ(pv.legend_X.text, "2sinTheta/Lambda (1/angstroms)");
  EXPECT_FLOAT_EQ(pv.zoom_Xmin, 0.249016f);
  EXPECT_FLOAT_EQ(pv.zoom_Ymax, 2.020304f);
  EXPECT_TRUE(pv.zoom);
  EXPECT_EQ(std::tie(pv.grad_X.nb, pv.grad_Y.nb, pv.X_tics_number, pv.Y_tics_number), std::make_tuple(6, 8, 5, 5));
  // Six frame values: the X and Y tics alike.
  EXPECT_EQ(tics(pv.major_X_tics), std::make_pair(3, 4));
  EXPECT_EQ(tics(pv.major_Y_tics), std::make_pair(3, 4));
  EXPECT_EQ(tics(pv.minor_Y_tics), std::make_pair(1, 3));
  EXPECT_EQ(pv.back_text_color, 255);
  // The name field may hold free text; it is kept as it stands and not treated as a path.
  EXPECT_EQ(pv.data_file(1).name, "Observed: edge minus ref");
  EXPECT_EQ(pv.data_file(3).title, "Difference {Delta(obs)-Delta(cal)}");
  EXPECT_EQ(pv.pattern(3), (plotvue_params::pattern_style_type{255, 4, 0.0f, 1, 1}));
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(pv.nombre_de_points(p), 4);
  EXPECT_FLOAT_EQ(pv.X(4, 3), 2.020305f);
  EXPECT_FLOAT_EQ(pv.Y(4, 3), 2.319124f);
}

// The comments of the points, by the kind of plot: the reflections of a refinement
// profile (with a propagation vector), the calculated value of a single-crystal plot, the
// peaks of a peak-fit result, the comments a plot file brought.
TEST_F(PlotDescriptionFile, PointCommentsByKindOfPlot) {
  // Each row names the pattern whose block carries the comments, the switch for the kind of plot,
  // and the heading and two data lines expected in that block.
  struct {
    const char* name;
    int pattern;
    std::function<void()> kind;
    std::string heading, first, second;
  } cases[] = {
      {"reflections of a profile", 4, [] { pv.prof_fit_type.Pravon = true; }, "#   DATA: X Y COMM",
       "      0.0000000      0.0000000     ( 1 1 1)  1", "      1.0000000      1.0000000     ( 1 0 0)  2    1/2 0 0"},
      {"reflections of a single-crystal F2 plot", 1, [] { pv.PN_Xtal = pv.F2calc_F2obs_plot = true; },
       "#   DATA: X Y COMM", "      0.0000000      0.0000000     ( 1 1 1)  1",
       "      1.0000000      1.0000000     ( 1 0 0)  2    1/2 0 0"},
      {"calculated values against sin(theta)/lambda", 1, [] { pv.PN_Xtal = pv.sintheta_plot = true; },
       "#   DATA: X Y COMM", "      0.0000000      0.0000000            7.2500     ( 1 1 1)  1",
       "      1.0000000      1.0000000            7.2500     ( 1 0 0)  2    1/2 0 0"},
      {"peaks of a peak-fit result", 5, [] { pv.prof_fit_type.PEAKMOD = true; }, "#   DATA: X Y COMM",
       "      0.0000000      0.0000000          0.0000       123.50  0.1250  0.5000",
       "      1.0000000      1.0000000          1.0000       123.50  0.1250  0.5000"},
      {"comments of a plot file", 3, [] { pv.fichier_pgf_comm = true, pv.special_pat = 3; }, "#   DATA: X Y COMM",
       "      0.0000000      0.0000000     ( 1 1 1)", "      1.0000000      1.0000000     ( 1 0 0)"},
      {"no comments", 3, [] {}, "#        DATA: X Y ", "      0.0000000      0.0000000",
       "      1.0000000      1.0000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // Five patterns, so that the highest number in the table has a block to look for.
    for (int p = 1; p <= 5; ++p) ramp(p, 2);
    // The calculated value in the sin(theta)/lambda row is the Y of pattern 2, written behind the
    // points of pattern 1 as 7.2500.
    for (int i = 1; i <= 2; ++i) pv.Y(i, 2) = 7.25f;
    pv.hkl(1) = "( 1 1 1)", pv.hkl(2) = "( 1 0 0)";
    pv.num_phase(1) = 1, pv.num_phase(2) = 2;
    // The first reflection has vector number 0 and its comment ends after the phase; the second
    // names vector 1 and gets its text, 1/2 0 0, appended.
    pv.I_vect_K(1) = 0, pv.I_vect_K(2) = 1;
    pv.vecteur_k(1, 2) = "1/2 0 0";
    // The array needs its two elements before the loop below can fill them; they appear in the
    // peak row as 123.50, 0.1250 and 0.5000.
    pv.Profile_parameter.allocate(2);
    for (auto& peak : pv.Profile_parameter) peak = {123.5f, 0.125f, 0.5f};
    // Applied last: the data are the same for each row, and just this switch decides which
    // comments are written.
    c.kind();
    const std::string text = pvu_plotfiles::pgf_text();
    // The number is right-aligned in six columns, as the writer puts it, so 4 is looked for behind
    // five blanks.
    const std::size_t block = text.find("# >>>>>>>> PATTERN #: " + fortio::edit("I6", c.pattern));
    ASSERT_NE(block, std::string::npos);
    // Searches from the block's start, since earlier patterns have a DATA: heading of their own,
    // then steps back to the newline before it to get the whole heading line.
    std::istringstream in(text.substr(text.rfind('\n', text.find("DATA:", block)) + 1));
    std::string heading, first, second;
    // The comma operator works from left to right, so the three lines are taken in file order.
    std::getline(in, heading), std::getline(in, first), std::getline(in, second);
    EXPECT_EQ(heading, c.heading);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

// What the reader makes of single lines: one table of edits of the small file.
TEST_F(PlotDescriptionFile, ReaderLines) {
  const std::string points = "#  NUMBER OF POINTS :", heading = "#        DATA: X Y ";
  // The field read is the expected Lecture_ok and boxes holds the expected message texts, quotes
  // included. check runs after refused files too, which lets a row look at ier.
  struct {
    const char* name;
    strings lines;
    bool read;
    std::function<void()> check;
    strings boxes;
  } cases[] = {
      {"as written", small_pgf(), true, [] {
         EXPECT_EQ(pv.Npat, 1);
         EXPECT_EQ(pv.data_file(1).name, "/data/run.xy");
         EXPECT_FLOAT_EQ(pv.cadre.largeur, 0.6f);
         EXPECT_TRUE(pv.zoom);
       }, {}},
      {"no trailer", with_line(small_pgf(), "# END OF FILE", ""), false, [] {}, {}},
      {"xmin above xmax: the X range of the data", with_line(small_pgf(), "# XMIN XMAX:", "# XMIN XMAX: 30 20"), true, [] {
         // 30 to 20 is refused as a window, and the three points give 10 to 20 instead.
         EXPECT_FLOAT_EQ(pv.zoom_Xmin, 10.0f);
         EXPECT_FLOAT_EQ(pv.zoom_Xmax, 20.0f);
         // A valid Y range alone, here 0 to 100, sets neither switch.
         EXPECT_FALSE(pv.zoom || pv.focus);
       }, {}},
      {"only the X range valid: focus", with_line(small_pgf(), "# YMIN YMAX:", "# YMIN YMAX: 9 1"), true, [] {
         // The points have Y values 5, 50 and 7, hence 5 to 50.
         EXPECT_FLOAT_EQ(pv.zoom_Ymin, 5.0f);
         EXPECT_FLOAT_EQ(pv.zoom_Ymax, 50.0f);
         EXPECT_FALSE(pv.zoom);
         EXPECT_TRUE(pv.focus);
       }, {}},
      {"frame too wide, tics out of range", with_line(small_pgf(), "# FRAME FEATURES:",
                                                      "# FRAME FEATURES: 0.9  2  2  2  1  1  12  -1  3  3"), true, [] {
         // A width out of range is replaced, not clamped to the nearer limit: the row with 0.1
         // ends at 0.7 as well.
         EXPECT_FLOAT_EQ(pv.cadre.largeur, 0.7f);
         EXPECT_FLOAT_EQ(pv.cadre.largeur_tmp, 0.7f);
         // The seventh and eighth values, 12 and -1, are the major tic lengths of X and Y; both
         // fall back to 4 and the file is still read.
         EXPECT_EQ(pv.major_X_tics.length, 4);
         EXPECT_EQ(pv.major_Y_tics.length, 4);
       }, {}},
      {"frame too narrow", with_line(small_pgf(), "# FRAME FEATURES:", "# FRAME FEATURES: 0.1"), true,
       [] { EXPECT_FLOAT_EQ(pv.cadre.largeur, 0.7f); }, {}},
      {"frame of three values", with_line(small_pgf(), "# FRAME FEATURES:", "# FRAME FEATURES: 0.5 2 2"), false,
       [] { EXPECT_EQ(pv.ier, -1); }, {}},
      {"error bars y", with_line(small_pgf(), "# DRAW ERROR", "# DRAW ERROR BARRS       :  y"), true,
       [] { EXPECT_TRUE(pv.trace_sigma); }, {}},
      {"error bars n", with_line(small_pgf(), "# DRAW ERROR", "# DRAW ERROR BARRS       :  n"), true,
       [] { EXPECT_FALSE(pv.trace_sigma); }, {}},
      {"colour as RGB", with_line(small_pgf(), "# PLOT FRAME", "# PLOT FRAME COLOR       :  RGB(255,  0,  0)"), true,
       [] { EXPECT_EQ(pv.frame_color, 255); }, {}},
      {"colour as one integer", with_line(small_pgf(), "# PLOT FRAME", "# PLOT FRAME COLOR       :  255"), true,
       [] { EXPECT_EQ(pv.frame_color, 255); }, {}},
      {"colour with an empty component", with_line(small_pgf(), "# PLOT FRAME", "# PLOT FRAME COLOR       :  RGB(,0,0)"),
       false, [] {}, {}},
      {"a pattern line before any pattern", with_line(small_pgf(), "# PLOT FRAME", "#            MARKER : 3"), false,
       [] {}, {"\"PATTERN NUMBER NOT DEFINED !\""}},
      {"data without a point count", with_line(small_pgf(), points, ""), false, [] {},
       {"\"NUMBER OF POINTS NOT DEFINED !\""}},
      {"a record of one number continues on the next line", [&] {
         strings l = with_line(small_pgf(), "     15.0000000", "15.0");
         // Position 15 lies directly behind the shortened record at 14. The reader takes 15.0 from
         // one line and 50.0 from the next, and the third point then starts on a fresh line.
         l.insert(l.begin() + 15, "50.0");
         return l;
       }(), true, [] { EXPECT_FLOAT_EQ(pv.Y(2, 1), 50.0f); EXPECT_FLOAT_EQ(pv.X(3, 1), 20.0f); }, {}},
      {"a record that is no number leaves its point", with_line(small_pgf(), "     15.0000000", "  abc  def"), true, [] {
         // The unreadable record still uses up its place: 20 stays in point 3 and does not slide
         // into point 2, which keeps the 0 it had.
         EXPECT_FLOAT_EQ(pv.X(3, 1), 20.0f);
         EXPECT_FLOAT_EQ(pv.X(2, 1), 0.0f);
       }, {}},
      {"commented points", [&] {
         strings l = with_line(small_pgf(), heading, "#   DATA: X Y COMM");
         // Both edits are needed, as the heading announces comments and the record supplies one.
         return with_line(l, "     15.0000000", "     12.5000000    340.0000000     ( 1 1 0)  1    1/2 0 0");
       }(), true, [] {
         // Whatever follows the two numbers is kept as one text, inner blanks included, with the
         // leading blanks dropped.
         EXPECT_EQ(pv.hkl(2), "( 1 1 0)  1    1/2 0 0");
         EXPECT_FLOAT_EQ(pv.Y(2, 1), 340.0f);
         EXPECT_TRUE(pv.fichier_pgf_comm);
         // Holds the number of the pattern that brought the comments.
         EXPECT_EQ(pv.special_pat, 1);
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(joined(c.lines)), c.read);
    c.check();
    strings texts;
    // Cuts out the message between "message_box ", which is 12 characters long, and the title.
    for (const auto& b : boxes()) texts.push_back(b.substr(12, b.find(" title=") - 12));
    EXPECT_EQ(texts, c.boxes);
  }
}

// Files that would write past the arrays are refused with a message that names the
// limit; a count beyond MaxPoints is cut with its warning and the reading goes on.
TEST_F(PlotDescriptionFile, LimitsOfTheArrays) {
  strings two = small_pgf();
  // A copy of the pattern block from the separator to the last point, without the trailer. It has
  // to be a copy: a vector may not insert a range of its own elements into itself.
  const strings block(two.begin() + 8, two.end() - 1);
  // Both blocks are headed 1 and the count line still says 1, yet they count as two patterns.
  two.insert(two.end() - 1, block.begin(), block.end());
  std::string regions = "# NUMBER OF EXCLUDED REGIONS: 101\n";
  // The regions travel as one string with newlines inside, which joined() passes on; 101 is one
  // more than the reader accepts.
  for (int i = 1; i <= 101; ++i) regions += "#        EXCLUDED REGION " + fortio::edit("I3", i) + ":  1.0  2.0\n";
  strings many_regions = small_pgf();
  many_regions.insert(many_regions.begin() + 2, regions);
  // The expected text is searched for inside the transcript line, where quotes within a message
  // are preceded by a backslash; hence the doubled escapes.
  struct {
    const char* name;
    std::string text;
    int max_patterns, max_points;
    bool read;
    std::string box;
  } cases[] = {
      {"more blocks than Max_Patterns", joined(two), 1, 15000, false,
       "! More than 1 patterns: raise Max_Patterns in \\\"Plotvue.set\\\" to read this file !"},
      {"two blocks", joined(two), 2, 15000, true, ""},
      {"101 excluded regions", joined(many_regions), 15, 15000, false, "! 101 excluded regions: from 0 to 100 can be read !"},
      {"a negative point count", joined(with_line(small_pgf(), "#  NUMBER OF POINTS", "#  NUMBER OF POINTS :   -2")), 15,
       15000, false, "! -2 points in pattern 1: a pattern holds from 0 to 15000 points !"},
      {"more points than MaxPoints", joined(small_pgf()), 15, 2, true,
       "! Increase MaxPoints in \\\"Plotvue.set\\\" to plot all data points !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write_file("limits.pgf", c.text);
    fresh();
    // The limits are set after the reset and before the reading, so that each row runs under its
    // own.
    pv.MaxCourbes = c.max_patterns;
    pv.MaxPoints = c.max_points;
    pv.file_name = path;
    realwin::headless::clear_transcript();
    lecture_fichier_pgf();
    EXPECT_EQ(pv.Lecture_ok, c.read);
    const strings b = boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(b.empty());
    } else {
      // Fatal, because the next line takes the first message.
      ASSERT_EQ(b.size(), 1u);
      EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
    }
  }
  // These two checks rely on the state of the last row, so a new row belongs before it.
  EXPECT_EQ(pv.nombre_de_points(1), 2);  // the last case: the first two points, the third line skipped
  EXPECT_FLOAT_EQ(pv.X(2, 1), 15.0f);
}

// The file-name label means the font in the font block and the pattern's file in a
// pattern block: neither takes the other's line.
TEST_F(PlotDescriptionFile, FileNameLinesKeepToTheirBlock) {
  // The face name is padded to 20 columns so that the size and the four flags stand in the columns
  // under the heading.
  const std::string font_line =
      "#     FILE NAME:  " + fortio::fixlen("Arial", 20) + "      11          F          F          F          T";
  strings lines = small_pgf();
  // Position 7 is the line with the number of patterns, so the font block comes before any pattern
  // block.
  lines.insert(lines.begin() + 7, {"# TEXT FONTS:     Typeface               point     italic  underline  strikeout       bold",
                                   font_line, " dialog boxes :  " + fortio::fixlen("Arial", 20) +
                                                  "       9          F          F          F          F"});
  ASSERT_TRUE(read_text(joined(lines)));
  EXPECT_EQ(font_of(pv.legend_filename.font).face, "Arial");
  EXPECT_EQ(font_of(pv.legend_filename.font).size, 11);
  EXPECT_EQ(pv.data_file(1).name, "/data/run.xy");
  // A font line in a pattern block is no font.
  lines.insert(lines.end() - 5, font_line);
  ASSERT_TRUE(read_text(joined(lines)));
  // The same line is now taken as the pattern's file name, so the earlier name no longer stands.
  EXPECT_NE(pv.data_file(1).name, "/data/run.xy");
}

// A pattern's path and a title longer than 132 columns come back whole.
TEST_F(PlotDescriptionFile, LongTextsAreReadWhole) {
  // The path has 189 characters and the title 154, both past the 132 columns.
  const std::string path = "/data/" + std::string(180, 'p') + ".xy", title = std::string(150, 't') + " end";
  // The line on error bars gives up its place to the title; the small file has no title line to
  // edit.
  ASSERT_TRUE(read_text(joined(with_line(with_line(small_pgf(), "#        FILE NAME", "#        FILE NAME  : " + path),
                                         "# DRAW ERROR", "# MAIN LEGEND TEXT: " + title))));
  EXPECT_EQ(pv.data_file(1).name, path);
  EXPECT_EQ(pv.legend_main.text, title);
}

// Two patterns with their own σ (one column each) keep them both.
TEST_F(PlotDescriptionFile, EachPatternKeepsItsSigma) {
  strings lines = small_pgf();
  lines = with_line(lines, "#        DATA: X Y ", "#   DATA: X Y SIGY");
  // Adds a third number to the records at positions 13 to 15: 0.1, 0.2 and 0.3.
  for (int i = 0; i < 3; ++i) lines[13 + i] += "  0." + std::to_string(i + 1);
  strings second(lines.begin() + 8, lines.end() - 1);
  // In the copied block, which starts at position 8, the records are at 5 to 7; their sigmas
  // become 7, 8 and 9, unlike those of the first block.
  for (int i = 0; i < 3; ++i) second[5 + i] = "  1 2 " + std::to_string(i + 7);
  lines.insert(lines.end() - 1, second.begin(), second.end());
  const std::string path = write_file("sigma.pgf", joined(lines));
  fresh();
  // Set between the reset and the reading, which read_text does not allow; this is why the test
  // loads the file step by step.
  pv.sigma_arrays = true;
  pv.file_name = path;
  lecture_fichier_pgf();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(pv.sigY(3, 1), 0.3f);
  // The third sigma of the second block; a column shared by the patterns could not hold both this
  // and 0.3.
  EXPECT_FLOAT_EQ(pv.sigY(3, 2), 9.0f);
  EXPECT_TRUE(pv.sigma(1) && pv.sigma(2));
}

// A write that cannot be completed leaves no file (and no half file) under the name,
// says so, and an existing file stays as it was.
TEST_F(PlotDescriptionFile, FailedWriteLeavesNoFile) {
  ramp(1, 3);
  // The folder does not exist, so the file cannot even be opened for writing.
  const std::string missing = (dir_ / "no_such_folder" / "plot.pgf").string();
  realwin::headless::script().file(missing);
  save_as_pgf("save");
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("title=\"File not written\""), std::string::npos);

  // A folder in the way of the file: the rename fails, nothing else is left beside it.
  std::filesystem::create_directory(dir_ / "taken.pgf");
  // Without this the message of the first attempt would be counted again below.
  realwin::headless::clear_transcript();
  realwin::headless::script().file((dir_ / "taken.pgf").string());
  save_as_pgf("save");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken.pgf"));
  EXPECT_EQ(boxes().size(), 1u);
  // An unfinished file would lie beside the target under a name that starts with a dot and the
  // target's name.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_FALSE(e.path().filename().string().starts_with(".taken")) << e.path();
}

// The plot at exit comes back with "plotvue last".
TEST_F(PlotDescriptionFile, LastPlotReopensFromTheCommandLine) {
  // Point count, colour and title are chosen to be recognised after the reset.
  ramp(1, 6, 0xFF00FF);
  pv.legend_main.text = "the last plot";
  save_as_pgf("last");
  // Fatal, as there would be nothing to reopen; it also shows that the file at exit goes to the
  // current directory.
  ASSERT_TRUE(std::filesystem::exists(dir_ / "last.pgf"));
  fresh();
  // The bare word, without extension or path, has to lead to the file written above.
  ligne_commande({"last"});
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.legend_main.text, "the last plot");
  EXPECT_EQ(pv.nombre_de_points(1), 6);
  EXPECT_EQ(pv.pattern(1).color, 0xFF00FF);
}

}  // namespace
