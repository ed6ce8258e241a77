// The File, Plot and Options commands one by one through the dispatcher: what each asks
// of the subsystems (their recording stand-ins), the log lines it writes and when it
// redraws; the print path, the colour choosers and the saved-plot and view commands.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "pvu_plot.h"
#include "realwin_headless.h"
#include "realwin_host.h"

using plotvue_params::pv;
using plotvue_standins::standin_calls;
using strings = std::vector<std::string>;

namespace {

bool call(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

}  // namespace

class FilePlotOptions : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    write_file("plotvue.set", "[LOG FILE]\n  Y\n");  // the log stays on through a Reset
    start_plotvue();
    pv.log_file = true;
    pv.run_Plotvue_by_command_line = true;
    rw_main();
    realwin::headless::settings().unscripted_question_limit = 1 << 30;
    clear();
  }
  void clear() {
    standin_calls().clear();
    pvu_plot::core.redraw_requests = 0;
    realwin::headless::clear_transcript();
    write_file("plotvue.log", "");
  }
  std::string log() const { return read_file("plotvue.log"); }
  // The subsystems' calls since clear(), then "dessin" for each redraw asked for.
  static strings calls() {
    strings c = plotvue_test::reading_box_calls();
    c.insert(c.end(), standin_calls().begin(), standin_calls().end());
    c.insert(c.end(), static_cast<std::size_t>(pvu_plot::core.redraw_requests), "dessin");
    return c;
  }
};

// Commands whose work is one call or a few into the subsystems: the calls, the log, and
// whether the plot is redrawn.
TEST_F(FilePlotOptions, CommandsAskTheirSubsystemsAndLog) {
  struct {
    const char* name;
    int command;
    std::function<void()> state;
    strings calls;
    std::string log;
  } cases[] = {
      // The sections dialog takes its ticks at its first call; sections 2 and 7 are ticked.
      {"sections chosen", 109, [] {
         pv.nb_section_to_plot = 2;
         for (int i = 1; i <= 7; ++i) pv.trace_section(i) = i == 2 || i == 7;
         realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_value(2, 1), realwin::headless::set_value(7, 1)});
       },
       {"dessin"},
       " \n > Select sections:\n           section no  1: N\n           section no  2: Y\n"
       "           section no  3: N\n           section no  4: N\n           section no  5: N\n"
       "           section no  6: N\n           section no  7: Y\n"},
      {"no section chosen", 109, [] {
         pv.nb_section_to_plot = 0;
         for (int i = 1; i <= 7; ++i) pv.trace_section(i) = false;
       }, {},
       " \n > Select sections:\n           section no  1: N\n           section no  2: N\n"
       "           section no  3: N\n           section no  4: N\n           section no  5: N\n"
       "           section no  6: N\n           section no  7: N\n"},
      {"file infos", 111, [] {}, {}, " \n > Display infos about the data files:\n"},
      {"two patterns shown: nothing to save", 112, [] { pv.Npat = 3, pv.nb_pattern_to_plot = 2; }, {}, ""},
      {"plot as .pvu (the dialog cancelled)", 1141, [] {
         pv.scroll_name.pvu = "run.pvu  ";
         realwin::headless::script().cancel();
       }, {},
       " \n > Save current plot as a Plotvue file: run.pvu\n"},
      {"plot as .pgf (the dialog cancelled)", 1142, [] {
         pv.scroll_name.pgf = "run.pgf";
         realwin::headless::script().cancel();
       }, {},
       " \n > Save current plot as a Plotvue file: run.pgf\n"},
      {"PostScript (the file dialog cancelled)", 1191, [] {}, {}, ""},  // after the orientation question
      {"HPGL (the file dialog cancelled)", 1192, [] {}, {}, ""},
      {"bitmap (the file dialog cancelled)", 1193, [] {}, {}, ""},
      {"focus without data", 201, [] { pv.Npat = 0; }, {}, " \n > Focus on plot:\n  => WARNING: ! No data on screen!\n \n"},
      // The dialogs below are the real ones, cancelled by the empty script or answered.
      {"focus", 201, [] { pv.Npat = 1; }, {}, " \n > Focus on plot:\n"},
      // The limits dialog, cancelled by the empty script, shows the data window again.
      {"zoom", 202, [] { pv.Npat = 1; }, {"dessin"}, " \n > Zoom on plot:\n"},
      {"graduations", 302, [] { pv.grad_X.nb = 4, pv.grad_Y.nb = 10, pv.X_tics_number = 2, pv.Y_tics_number = 0; }, {},
       " \n > Select number of X and Y graduations\n \n > Number of major X and Y intervals:   4 10\n"
       " \n > Number of minor X and Y intervals:   2  0\n"},
      {"grid", 303, [] { pv.grille_X = true, pv.grille_Y = false; }, {},
       " \n > Grid:\n         grid on X axis\n         no grid on Y axis\n"},
      {"hkl reflexion (the list cancelled)", 214, [] {}, {}, " \n > Select (hkl) reflexion:\n"},
      {"3-D lines confirmed", 2054, [] {
         pv.Npat = 1, pv.nombre_de_points(1) = 10;
         realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_text(1, "5")});
       },
       {"dessin"}, " \n > Plot 3d lines: step =   5\n"},
      {"3-D lines cancelled", 2054, [] { pv.Npat = 1, pv.nombre_de_points(1) = 10; }, {}, ""},
      {"3-D lines with nothing loaded", 2054, [] {}, {}, "  => WARNING: ! No data on screen!\n \n"},
      {"plot order", 2055, [] { pv.plot_in_positive_order = true; }, {"dessin"},
       " \n > Change plot order: => negative order\n"},
      {"frame width confirmed", 206, [] {
         pv.cadre.largeur = 0.65f;
         realwin::headless::script().dialog(realwin::id_ok);
       },
       {"dessin"}, "      . frame width =  0.650\n \n > Enter frame width: 0.65\n"},
      {"frame width cancelled", 206, [] { pv.cadre.largeur = 0.7f, pv.cadre.largeur_tmp = 0.7f; }, {},
       "      . frame width =  0.700\n \n > Enter frame width: 0.70\n"},
      {"horizontal line", 212, [] {
         pv.first_y = 0, pv.last_y = 10;
         realwin::headless::script().dialog(realwin::id_ok, {realwin::headless::set_text(2, "5")});
       },
       {"dessin"},
       " \n > Draw an horizontal line (Y constant):\n"},
      {"vertical line cancelled", 213, [] {}, {},
       " \n > Draw a vertical line (X constant):\n"},
      {"shifts", 203, [] {}, {}, " \n > Shifts X and Y values with respect to the first pattern\n"},
      {"3-D, negative defaults", 2051, [] { pv.X_range = 100, pv.Y_range = 50, pv.shift_X_input = pv.shift_Y_input = false; },
       {"dessin"}, ""},
      {"3-D, positive defaults", 2052, [] { pv.X_range = 100, pv.Y_range = 50; },
       {"dessin"}, ""},
      {"hidden parts", 2053, [] { pv.hidden_part = false; }, {"dessin"}, " \n > Plot hidden parts\n"},
      {"frame features", 3084, [] {
         pv.frame_line_thickness = 2, pv.major_X_tics = {1, 3}, pv.major_Y_tics = {2, 4}, pv.minor_X_tics = {0, 5}, pv.minor_Y_tics = {0, 9};
         pv.X_line_down = pv.Y_line_left = true, pv.X_line_up = pv.Y_line_right = false;
         realwin::headless::script().dialog(realwin::id_ok);
       },
       {"dessin"},
       " \n > New frame features:\n      Frame line thickness   :    2\n      Major X tics thickness :    1\n"
       "      Major Y tics thickness :    2\n      Minor X tics thickness :    0\n      Minor Y tics thickness :    0\n"
       "      Major X tics length    :    3\n      Major Y tics length    :    4\n      Minor X tics length    :    5\n"
       "      Minor Y tics length    :    9\n      Draw down  X line    : yes\n      Draw up    X line    : no\n"
       "      Draw left  Y line    : yes\n      Draw right Y line    : no\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = pv.sup = pv.nb_pattern_to_plot = 0;
    c.state();
    clear();
    EXPECT_TRUE(call(c.command));
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(log(), c.log);
  }
}

// The settings commands: 116 reads the chosen settings file through a Reset (cancelling
// keeps everything); 117 asks before it writes.
TEST_F(FilePlotOptions, SettingsFileCommands) {
  const std::string other = write_file("other.set", "[LOG FILE]\n  Y\n! other settings\n");
  pv.Npat = 2;
  realwin::headless::script().cancel();
  call(116);
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(log(), " \n > Select and open a Plotvue settings file\n");
  realwin::headless::script().file(other);
  call(116);
  EXPECT_EQ(pv.plotvue_file_setup, other);
  EXPECT_EQ(pv.Npat, 0);

  clear();
  realwin::headless::script().dialog(realwin::id_no);
  call(117);
  EXPECT_EQ(read_file("other.set"), "[LOG FILE]\n  Y\n! other settings\n");
  EXPECT_EQ(log(), " \n > Save current settings in the Plotvue.set file\n");
  EXPECT_EQ(realwin::headless::script_errors(), 0);
}

// Printing: without data a warning; with data the plot is drawn on the printer's context
// while impression is on, and only when the user confirms the printer.
TEST_F(FilePlotOptions, PrintDrawsOnThePrinterOnlyWhenConfirmed) {
  pv.Npat = 0;
  call(118);
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box").size(), 1u);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("start_print").empty());

  pv.Npat = 1;
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    clear();
    realwin::headless::script().print(confirm);
    call(118);
    EXPECT_EQ(log(), " \n > Print current plot\n");
    const strings printed = plotvue_test::transcript_lines_with("end_print");
    EXPECT_EQ(printed.size(), confirm ? 1u : 0u);
    // The plot drawn on the printer: at least its background, frame and labels.
    if (confirm) {
      EXPECT_EQ(printed[0].find(" ops=0"), std::string::npos) << printed[0];
    }
    EXPECT_FALSE(pv.impression);
  }
  EXPECT_EQ(realwin::headless::script_errors(), 0);
}

// The colour choosers: a cancelled choice changes nothing; a chosen colour goes to its
// field, the background colours repaint the introduction screen (the screen colour with a
// new brush), and the plot is redrawn only when data are loaded.
TEST_F(FilePlotOptions, ColourChoosers) {
  struct {
    int command;
    int* field;
    const char* log;
    bool repaints_introduction;
  } cases[] = {
      {211, &pv.excluded_region_color, " \n > Select color for the excluded regions:\n", true},
      {308, &pv.back_screen_color, " \n > Change background color:\n", true},
      {3081, &pv.back_text_color, " \n > Change color of the background text:\n", true},
      {3082, &pv.back_plot_color, " \n > Change color of the background plot area:\n", false},
      {3083, &pv.frame_color, " \n > Change color of plot frame:\n", false},
  };
  const std::string main = std::to_string(menu_module::fenetre_principale);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    *c.field = 7;
    pv.Npat = 0;
    clear();
    realwin::headless::script().cancel();
    call(c.command);
    EXPECT_EQ(*c.field, 7);
    EXPECT_EQ(log(), c.log);
    EXPECT_TRUE(plotvue_test::transcript_lines_with("redefine_window").empty());

    for (int npat : {0, 2}) {
      pv.Npat = npat;
      clear();
      const int colour = realwin::rgb(10, 20, 30 + npat);
      realwin::headless::script().colour(colour);
      call(c.command);
      EXPECT_EQ(*c.field, colour);
      EXPECT_EQ(calls(), npat ? strings{"dessin"} : strings{});
      const auto redefined = plotvue_test::transcript_lines_with("redefine_window " + main);
      EXPECT_EQ(redefined.size(), c.repaints_introduction ? 1u : 0u);
      if (c.command == 308 && !redefined.empty()) {
        EXPECT_NE(redefined[0].find(" brush=" + std::to_string(colour) + " "), std::string::npos) << redefined[0];
      }
    }
  }
  EXPECT_EQ(realwin::headless::script_errors(), 0);
}

// 106: the listed files are read with the reader of their kind (a refinement plot from
// pattern 3 on), the shifts, offsets and title the plot file keeps are applied and the
// plot is drawn; a failing read ends the command without a redraw; an unreadable plot
// file names its failing line.
TEST_F(FilePlotOptions, PlotFileReadsItsListedFiles) {
  write_file("a.dat", "10 1\n11 2\n");
  write_file("b.xy", "10 3\n11 4\n12 5\n");
  write_file("b.prf", plotvue_test::small_profile());
  // A plot file of three listed files with an X shift, a Y offset and a title.
  const auto plot_file = [&](const std::string& third, int format, bool colours) {
    std::string t = "[X_space]:   1  0\n[Main legend]: Title of the plot\n[X legend]: 2 Theta (deg.)\n[Y legend]: I\n"
                    "[Xmin Xmax]:  10 12\n[Ymin Ymax]:  0 5\n[X_shift Y_shift]:  0.5 0\n[X_offset Y_offset]: 0 -2\n"
                    "[X and Y graduations]:   0  0  5  5\n[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  0  1\n"
                    "[Grid (X and Y)]:   0  0\n[Frame features]:  0.70  3  3  3  1  1  4  4  3  3\n"
                    "[Hidden part / 3Dlines step]:  0  0\n[Data directory]:  " + dir_.string() + "/\n" +
                    std::string(128, '-') + "\n    File_name  format ...\n"
                    "  a.dat   1  RGB(255,  0,  0)  0  0.0  1  1  a\n  a.dat   1  RGB(255,  0,  0)  0  0.0  1  1  a\n"
                    "  " + third + " " + std::to_string(format) + "  RGB(0, 0, 255)  0  0.0  1  1  third\n" +
                    std::string(128, '-') + "\n";
    if (colours) {
      t += "[COLORS]:\n";
      for (int k = 0; k < 9; ++k) t += "   colour   :  RGB(  0,  0,  0)\n";
    }
    return write_file("run.pvu", t);
  };
  const std::string prf = (dir_ / "b.prf").string();
  struct {
    const char* name;
    const char* third;
    int format;
    strings calls;
  } cases[] = {
      {"patterns", "b.xy", 1,
       {"create_reading_data_box read", "create_reading_data_box process", "create_reading_data_box read",
        "create_reading_data_box process", "create_reading_data_box read", "create_reading_data_box process", "dessin"}},
      {"refinement plot", "b.prf", 101, {"create_reading_data_box read", "create_reading_data_box process", "dessin"}},
      {"a listed file is missing", "missing.dat", 1,
       {"create_reading_data_box read", "create_reading_data_box process", "create_reading_data_box read",
        "create_reading_data_box process"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pvu = plot_file(c.third, c.format, true);
    bool tampon_while_reading = false;
    plotvue_standins::on_call = [&](const std::string& call) {
      if (call.starts_with("lecture")) tampon_while_reading = pv.fichier_tampon && pv.fichier_pvu;
    };
    // The readers' box tells what the state is while they read.
    struct watching_host : plotvue_app::realwin_host {
      bool* seen = nullptr;
      void reading_data_box(std::string_view state) override {
        if (state == "read") *seen = pv.fichier_tampon && pv.fichier_pvu;
        realwin_host::reading_data_box(state);
      }
    } host;
    host.seen = &tampon_while_reading;
    plotvue_host::host* const before = &plotvue_host::current();
    plotvue_host::set_host(&host);
    clear();
    realwin::headless::script().file(pvu);
    call(106);
    EXPECT_EQ(calls(), c.calls);
    // The data files are read as a list: the reader counts none of them.
    if (c.format == 101) {
      EXPECT_TRUE(tampon_while_reading);
    } else if (std::string(c.third) == "missing.dat") {
      EXPECT_NE(realwin::headless::transcript_text().find("! ERROR OPENING THE missing.dat FILE !"), std::string::npos);
    } else {
      EXPECT_EQ(pv.nombre_de_points(3), 3);
      // the kept shift (0.5 per pattern after the first) and offset (-2) applied again
      EXPECT_FLOAT_EQ(pv.X(1, 3), 11.0f);
      EXPECT_FLOAT_EQ(pv.Y(1, 3), 1.0f);
    }
    EXPECT_FALSE(pv.fichier_tampon || pv.fichier_pvu);
    if (std::string(c.third) != "missing.dat") {
      EXPECT_EQ(pv.Npat, 3);
      EXPECT_EQ(pv.legend_main.text, "Title of the plot");
    }
    EXPECT_NE(log().find(" \n > Open a Plotvue file:\n \n           file name: " + pvu + "\n"), std::string::npos);
    plotvue_host::set_host(before);
  }

  // The table closed without the colours that must follow it.
  const std::string pvu = plot_file("b.xy", 1, false);
  clear();
  realwin::headless::script().file(pvu);
  call(106);
  EXPECT_EQ(standin_calls(), strings{});
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
            strings{"message_box \"! Error reading the run.pvu file: [COLORS] line !\" title=\"\" style=0"});
  EXPECT_EQ(realwin::headless::script_errors(), 0);
}

// 107: a plot file read draws the plot and keeps fichier_pgf; a failed one says so and
// clears both flags.
TEST_F(FilePlotOptions, GraphicFileIsReadOrRefused) {
  for (bool readable : {true, false}) {
    SCOPED_TRACE(readable);
    const std::string pgf = write_file("run.pgf", readable ? "# >>>>>>>> PATTERN #: 1\n# NUMBER OF POINTS : 2\n"
                                                             "# DATA: X Y COMM\n1 2 (1 0 0)\n3 4 (1 1 0)\n# END OF FILE\n"
                                                           : "pgf\n");
    clear();
    realwin::headless::script().file(pgf);
    call(107);
    EXPECT_EQ(calls(), readable ? strings{"dessin"} : strings{});
    EXPECT_EQ(pv.fichier_pgf, readable);
    EXPECT_EQ(pv.fichier_pgf_comm, readable);
    EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
              readable ? strings{} : strings{"message_box \"! Error reading the run.pgf file ! \" title=\"\" style=0"});
    EXPECT_NE(log().find(" \n > Open a Plotvue graphic file:\n \n           file name: " + pgf + "\n"),
              std::string::npos);
  }
}

// 110: the chosen file in a text window of its name, in courier new 8, with the drag-copy
// callback; a cancelled choice opens nothing.
TEST_F(FilePlotOptions, ViewAFileInATextWindow) {
  const std::string file = write_file("notes.txt", "first\nsecond\n");
  realwin::headless::script().cancel();
  call(110);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("create_window").empty());
  EXPECT_EQ(log(), " \n > Open a file to view:\n");

  clear();
  realwin::headless::script().file(file);
  call(110);
  const auto created = plotvue_test::transcript_lines_with("create_window");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(created[0].find("\"notes.txt\" at 0.5000 0.0500 0.5000 0.5000 "), std::string::npos) << created[0];
  EXPECT_NE(created[0].find(" style=26624 font=\"courier new\" 8 "), std::string::npos) << created[0];
  const int window = std::stoi(created[0].substr(created[0].find(' ') + 1));
  EXPECT_EQ(realwin::scroll_lines(window), strings({"first", "second"}));
  EXPECT_EQ(log(), " \n > Open a file to view:\n           file name: " + file + "\n");
  // A drag over the text copies the selection to the clipboard and clears it.
  realwin::headless::script().text_drag(window, 0, 5);
  realwin::realwin_loop();
  EXPECT_EQ(realwin::headless::clipboard(), "first");
  EXPECT_EQ(realwin::scroll_selection(window), "");
}

// Pattern styles (304-307) and offsets (204) over patterns 2 and 3 plotted of three: one
// dialog for all when the user says so, else one per plotted pattern; the plot is redrawn
// only when a dialog changed something (the flag is cleared first for 305-307) or, for
// the offsets, when one was confirmed.  The question and the style dialogs are the real
// ones, answered by a script; what is shown is read from the kit's transcript.
TEST_F(FilePlotOptions, OneDialogForAllPlottedPatternsOrOnePerPattern) {
  namespace hl = realwin::headless;
  const auto for_all = [] { hl::script().dialog(realwin::id_ok); };
  const auto per_pattern = [] { hl::script().dialog(realwin::id_ok, {hl::set_value(1, 0), hl::set_value(2, 1)}); };
  struct {
    const char* name;
    int command;
    std::function<void()> answers;
    const char* changes;  // the offset dialog the stand-in confirms ("" none)
    bool stale_flag;      // the change flag left set by an earlier command
    strings calls;
  } cases[] = {
      {"markers, one for all", 305, [&] { for_all(); hl::script().dialog(realwin::id_ok); }, "", false,
       {"Select marker", "Same marker for all curves", "dessin"}},
      {"markers, per pattern", 305,
       [&] { per_pattern(); hl::script().dialog(realwin::id_cancel).dialog(realwin::id_ok); }, "", false,
       {"Select marker", " 2- pattern2.xy", " 3- pattern3.xy", "dessin"}},
      {"styles, nothing changed, stale flag", 306,
       [&] { per_pattern(); hl::script().dialog(realwin::id_cancel).dialog(realwin::id_cancel); }, "", true,
       {"Select style", " 2- pattern2.xy", " 3- pattern3.xy"}},
      {"pen widths, one for all", 307, [&] { for_all(); hl::script().dialog(realwin::id_ok); }, "", false,
       {"Select pen width", "For all curves:", "dessin"}},
      {"colours", 304, [&] { per_pattern(); hl::script().colour(0x00ff00).cancel(); }, "", false,
       {"Select color", "choose_color  2- pattern2.xy", "choose_color  3- pattern3.xy", "dessin"}},
      {"cancelled question: the colours go on pattern by pattern", 304,
       [&] { hl::script().dialog(realwin::id_cancel).cancel().cancel(); }, "", false,
       {"Select color", "choose_color  2- pattern2.xy", "choose_color  3- pattern3.xy"}},
      {"offsets, one for all", 204, [&] { for_all(); hl::script().dialog(realwin::id_ok); }, "", false,
       {"Select offset value", "Same offset values for all curves:", "dessin"}},
      {"offsets, per pattern, the first confirmed", 204,
       [&] { per_pattern(); hl::script().dialog(realwin::id_ok).dialog(realwin::id_cancel); }, "", false,
       {"Select offset value", " 2- pattern2.xy", " 3- pattern3.xy", "dessin"}},
      {"offsets, none confirmed", 204, per_pattern, "", false,
       {"Select offset value", " 2- pattern2.xy", " 3- pattern3.xy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = 3, pv.sup = 0, pv.nb_pattern_to_plot = 2;
    for (int i = 1; i <= 3; ++i) pv.data_file(i).title = "pattern" + std::to_string(i) + ".xy";
    pv.trace_pattern(1) = false, pv.trace_pattern(2) = pv.trace_pattern(3) = true;
    pv.modif_pattern_color = pv.modif_pattern_marker = pv.modif_pattern_style = pv.modif_pattern_pen_width = c.stale_flag;
    pv.same_for_all = false;
    plotvue_standins::on_call = [&](const std::string& call) {
      if (call.starts_with("dialog_box_offsets")) pv.click_on_ok = call == c.changes;
    };
    clear();
    c.answers();
    call(c.command);
    strings shown;
    for (const std::string& line : hl::transcript()) {
      if (line.starts_with("dialog_box \"")) shown.push_back(line.substr(12, line.find('"', 12) - 12));
      if (line.starts_with("choose_color \""))
        shown.push_back("choose_color " + fortio::trim(line.substr(14, line.find('"', 14) - 14)));
    }
    // The offset dialog is still a stand-in: its calls follow the question.
    shown.insert(shown.end(), standin_calls().begin(), standin_calls().end());
    shown.insert(shown.end(), static_cast<std::size_t>(pvu_plot::core.redraw_requests), "dessin");
    EXPECT_EQ(shown, c.calls);
    EXPECT_TRUE(hl::script().empty());
  }
  EXPECT_EQ(hl::script_errors(), 0);
}

// Excluded regions (210): a cancelled count leaves the regions shown; a confirmed one
// hides them, edits the limits when there are any, redraws and logs them.  Both dialogs
// are the real ones, answered by a script.
TEST_F(FilePlotOptions, ExcludedRegions) {
  namespace hl = realwin::headless;
  struct {
    const char* name;
    std::function<void()> answers;
    int count;
    bool count_confirmed;
    int limit_dialogs;
    strings calls;
    std::string log;
  } cases[] = {
      {"count cancelled", [] { hl::script().dialog(realwin::id_cancel, {hl::set_text(2, "2")}); }, 0, false, 0, {}, ""},
      {"no region", [] { hl::script().dialog(realwin::id_ok, {hl::set_text(2, "0")}); }, 0, true, 0, {"dessin"},
       " \n > Excluded regions:       0\n"},
      {"two regions", [] { hl::script().dialog(realwin::id_ok, {hl::set_text(2, "2")}).dialog(realwin::id_ok); }, 2, true, 1,
       {"dessin"}, " \n > Excluded regions:       2\n     5.0000   10.2500\n   120.0000  150.0000\n"},
      {"limits cancelled", [] { hl::script().dialog(realwin::id_ok, {hl::set_text(2, "2")}).dialog(realwin::id_cancel); }, 2,
       true, 1, {}, " \n > Excluded regions:       2\n     5.0000   10.2500\n   120.0000  150.0000\n"},
      {"fifteen asked, ten kept", [] { hl::script().dialog(realwin::id_ok, {hl::set_text(2, "15")}).dialog(realwin::id_cancel); },
       10, true, 1, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.nombre_de_regions_exclues = 0;
    for (int k = 1; k <= 10; ++k) pv.ALOW(k) = pv.AHIGH(k) = 0;
    pv.ALOW(1) = 5.0f, pv.AHIGH(1) = 10.25f, pv.ALOW(2) = 120.0f, pv.AHIGH(2) = 150.0f;
    clear();
    c.answers();
    call(210);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(pv.nombre_de_regions_exclues, c.count);
    // In force again once the limits were taken.
    EXPECT_EQ(pv.plot_in_excluded_regions, !c.count_confirmed || (c.calls == strings{"dessin"} && c.count > 0));
    EXPECT_EQ(plotvue_test::transcript_lines_with("dialog_box \"Enter excluded regions limits:\"").size(),
              static_cast<std::size_t>(c.limit_dialogs));
    if (c.count != 10) {
      EXPECT_EQ(log(), c.log);
    }
    if (c.count_confirmed) {
      EXPECT_EQ(pv.nb_item, 3 * c.count + 4);
    }
    EXPECT_TRUE(hl::script().empty());
  }
}
