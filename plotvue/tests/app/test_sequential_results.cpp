// The sequential-results plot (command 96): a results file becomes one pattern per
// quantity, the curve choice and the X axis are asked, the choice is plotted; the arrays
// grow for a file larger than they are; refused files say why.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "pvu_plot.h"
#include "pvu_series.h"

namespace hl = realwin::headless;
using plot_test::call;
using plotvue_params::pv;

namespace {

// A block of the refinement program's results file: one phase, three parameters.
std::string block(int order, double t, double chi2) {
  char b[900];
  std::snprintf(b, sizeof b,
                "NEW_REFINEMENT       yy%d\nNUMPAR     3\nN_PATT     1\nNPHASE     1\n"
                "PARVAL %5d  %10.4f        1\nGLOBAL_CHI_2 %17.6g\n"
                "     1         R_Bragg(%%):%18.8g%18.8g\n"
                "     1   Unit_Cell_Volume:%18.8g%18.8g\n"
                "     1    Weight_Fraction:%18.8g%18.8g\n"
                "     1           Zero_pat1%18.8g%18.8g\n"
                "     2     Cell_A_ph1_pat1%18.8g%18.8g\n"
                "     3          Biso_O_ph1%18.8g%18.8g\n",
                order + 1, order, t, chi2, 3.0 + order, 2.0, 254.9 + order, 0.004, 100.0, 0.5,
                0.01 * order, 0.002, 4.76 + 0.01 * order, 3e-5, 0.3, 0.01);
  return b;
}

class SequentialResults : public plot_test::plot_fixture {
 protected:
  // The results file of refinements at these temperatures.
  std::string results(const std::vector<double>& t) {
    std::string text;
    for (std::size_t i = 0; i < t.size(); ++i) text += block(static_cast<int>(i), t[i], 1.0 + 0.1 * i);
    return write_file("abc.seq", text);
  }
  int redraws() const { return pvu_plot::core.redraw_requests; }
};

TEST_F(SequentialResults, OneCurveChosenFromTheFileDialog) {
  const std::string path = results({10, 20, 30});
  pv.legend_X.text = "2 Theta (deg.)";  // from an earlier pattern plot
  pv.log_file = true;
  hl::script().file(path).dialog(realwin::id_ok, {hl::set_value(1, 1)});
  const int before = redraws();
  call(96);
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "get_open_file_name \"Select cyclic PRAVON output file\"").size(), 1u);
  EXPECT_EQ(pv.file_type.SEQ, path);
  EXPECT_EQ(pv.fichier_reduit, "abc.seq");
  ASSERT_TRUE(pv.Lecture_ok);
  ASSERT_EQ(pv.Npat, 8);
  // The dialog: a box per curve, then the X axis (external parameter preselected).
  const std::vector<std::string> dialog = plotvue_test::transcript_lines_with("\" 1- GLOBAL_CHI_2\"");
  ASSERT_EQ(dialog.size(), 2u);  // the box, and its tick by the user
  EXPECT_NE(dialog[0].find("value=0"), std::string::npos) << dialog[0];
  EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"Select files to plot -\" items=14 width=150").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("\" 8- Biso_O_ph1\"").size(), 1u);

  EXPECT_EQ(pv.nb_pattern_to_plot, 1);
  EXPECT_EQ(pv.num_file_on_screen, 1);
  EXPECT_TRUE(pv.trace_pattern(1));
  EXPECT_FALSE(pv.trace_pattern(2));
  EXPECT_EQ(pv.legend_Y.text, "GLOBAL_CHI_2");
  EXPECT_EQ(pv.legend_X.text, "PARVAL");
  EXPECT_EQ(pv.legend_main.text, "");
  EXPECT_FALSE(pv.SEQ_file_order);
  EXPECT_EQ(pv.nombre_de_points(1), 3);
  EXPECT_EQ(pv.X(3, 1), 30.0f);
  EXPECT_FLOAT_EQ(pv.Y(3, 1), 1.2f);
  EXPECT_FLOAT_EQ(pv.Y(2, 7), 4.77f);
  EXPECT_FLOAT_EQ(pv.sigY(2, 7), 3e-5f);
  EXPECT_FALSE(pv.sigma(1));
  EXPECT_FALSE(pv.sigma(2));
  EXPECT_TRUE(pv.sigma(4));
  EXPECT_TRUE(pv.trace_sigma);
  EXPECT_TRUE(pv.file_.SEQ);
  EXPECT_FALSE(pv.prof_fit_type.Pravon);
  EXPECT_GT(redraws(), before);
  EXPECT_NE(read_file("plotvue.log").find("> Display refined parameters during PRAVON cyclic mode"),
            std::string::npos);
}

// The X axis: a constant external parameter preselects the file order; the choice goes
// either way, and a blank legend is named after it.
TEST_F(SequentialResults, TheXAxisChoice) {
  struct axis_case {
    const char* what;
    std::vector<double> t;
    int choose;  // radio item to set: 0 none
    bool file_order;
    std::vector<float> x;
    const char* legend;
  } cases[] = {
      {"constant temperature", {295, 295, 295}, 0, true, {0, 1, 2}, "File order"},
      {"constant, switched to the parameter", {295, 295, 295}, 2, false, {295, 295, 295}, "External parameter"},
      {"varying, switched to the file order", {10, 20, 30}, 1, true, {0, 1, 2}, "File order"},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    pv.file_type.SEQ = results(c.t);
    std::vector<hl::dialog_action> actions = {hl::set_value(5, 1), hl::set_text(12, "")};
    if (c.choose) actions.push_back(hl::set_value(8 + c.choose, 1));
    hl::script().dialog(realwin::id_ok, actions);
    lecture_seq_file();
    const std::string preselected = c.t.front() == c.t.back() ? "\" File order\" value=1" : "\" External parameter\" value=1";
    EXPECT_EQ(plotvue_test::transcript_lines_with(preselected).size(), 1u);
    EXPECT_EQ(pv.SEQ_file_order, c.file_order);
    EXPECT_EQ((std::vector<float>{pv.X(1, 5), pv.X(2, 5), pv.X(3, 5)}), c.x);
    EXPECT_EQ(pv.legend_X.text, c.legend);
    EXPECT_EQ(pv.legend_Y.text, "Weight_Fraction_1");
  }
}

TEST_F(SequentialResults, CancelPlotsNothing) {
  pv.file_type.SEQ = results({10, 20});
  hl::script().cancel();
  const int before = redraws();
  lecture_seq_file();
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 8);
  EXPECT_EQ(pv.nb_pattern_to_plot, 0);
  EXPECT_FALSE(pv.select_files);
  EXPECT_EQ(redraws(), before);
}

// The arrays grow to the file: more curves than patterns, more refinements than points;
// past 80 curves nothing is offered.
TEST_F(SequentialResults, RoomFromTheFile) {
  reallocate_arrays(5, 2);
  const std::string path = results({10, 20, 30, 40});
  pv.file_type.SEQ = path;
  hl::script().dialog(realwin::id_ok, {hl::set_value(7, 1)});
  lecture_seq_file();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.MaxCourbes, 13);
  EXPECT_EQ(pv.MaxPoints, 4);
  EXPECT_EQ(pv.nombre_de_points(7), 4);
  EXPECT_FLOAT_EQ(pv.Y(4, 7), 4.79f);
  EXPECT_EQ(pv.file_type.SEQ, path);

  std::string big = "NEW_REFINEMENT       yy\nNPHASE     1\nPARVAL     0    295.0\nGLOBAL_CHI_2 1.0\n"
                    "1 R_Bragg(%): 1 1\n1 Unit_Cell_Volume: 1 1\n1 Weight_Fraction: 1 1\n";
  for (int i = 1; i <= 76; ++i) big += std::to_string(i) + " P" + std::to_string(i) + " 1.0 0.1\n";
  pv.file_type.SEQ = write_file("big.seq", big);
  hl::clear_transcript();
  lecture_seq_file();
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 81);
  EXPECT_EQ(pv.MaxCourbes, 86);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("dialog_box ").empty());
}

TEST_F(SequentialResults, RefusedFileSaysWhy) {
  pv.file_type.SEQ = write_file("bad.SEQ", "NEW_REFINEMENT       yy\nNPHASE     1\nPARVAL     0    295.0\n");
  hl::script().message_box(realwin::id_ok);
  lecture_seq_file();
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_EQ(plotvue_test::transcript_lines_with(
                "message_box \"Unknown number of refined parameters !!\" title=\"Plotvue:\"").size(), 1u);
  // The writer's lower-case extension is found under the name asked for.
  write_file("low.seq", block(0, 10, 1));
  pv.file_type.SEQ = (dir_ / "low.SEQ").string();
  hl::script().cancel();
  lecture_seq_file();
  EXPECT_TRUE(pv.Lecture_ok);
}

}  // namespace
