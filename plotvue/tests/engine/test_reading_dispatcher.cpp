// The reading dispatcher on tiny files: opening, comment lines, counting and naming,
// extension, refusals, σ staging, wavelength, copy of the last pattern, legends, the
// buffer file and the reflections file.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_file.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;

class Dispatcher : public plotvue_test::reading_test {};

TEST_F(Dispatcher, CountsNamesAndRefusals) {
  write_file("a.xy", "10 1\n11 2\n");
  write_file("b.xy", "10 3\n11 4\n");
  write_file("bad.xy", "10 1\n11 x\n");
  write_file("data.old/scan.udf", "10 1\n");
  write_file("scan.raw", "10 1\n");
  write_file("noext", "10 1\n");
  struct {
    const char* name;
    const char* file;
    int format;
    bool ok;
    int npat;        // after the read (before: 2 patterns loaded)
    const char* box;  // "" none
  } cases[] = {
      {"a third file", "b.xy", 1, true, 3, ""},
      {"missing file", "missing.xy", 1, false, 2, "\"! ERROR OPENING THE missing.xy FILE !\""},
      {"reader failure", "bad.xy", 1, false, 2, "\"Error reading X and Y data\" title=\"ERROR in file bad.xy\""},
      {"format 13, extension of the file name only", "data.old/scan.udf", 13, false, 2,
       "\"! Erroneous format !\" title=\"data.old/scan.udf\""},
      {"format 13, unknown extension", "scan.raw", 13, false, 2,
       "\"! The scan.raw file has no known extension (.udf, .jcp, .csv, .xrdml, or none) !\""},
      {"format 13, no extension: a scan that ends in its header", "noext", 13, false, 2,
       "\"! No data read from the noext file !\""},
      {"a format without its reader", "a.xy", 50, false, 2,
       "\"! Reading the format 50 of the a.xy file: format not available yet !\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.Npat = pv.nb_pattern_to_plot = 0;
    ASSERT_TRUE(read("a.xy"));
    ASSERT_TRUE(read("a.xy"));
    pv.nombre_de_points(3) = 77;
    realwin::headless::clear_transcript();
    EXPECT_EQ(read(c.file, c.format), c.ok);
    EXPECT_EQ(pv.Npat, c.npat);
    EXPECT_EQ(pv.nb_pattern_to_plot, c.npat);
    EXPECT_EQ(pv.num_file_on_screen, 1);
    const auto shown = boxes();
    if (*c.box) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.box), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(pv.data_file(3).title, "b.xy");
      EXPECT_EQ(pv.data_file(3).name, "b.xy");
      EXPECT_EQ(pv.data_file(3).format, 1);
      EXPECT_EQ(pv.nombre_de_points(3), 2);
    }
  }
}

TEST_F(Dispatcher, ExtensionOfTheFileName) {
  struct {
    const char* path;
    const char* ext;
  } cases[] = {{"data.old/scan.udf", "udf"}, {"data.old/scan", ""}, {"C:\\data.old\\scan", ""},
               {"run.v2.xrdml", "xrdml"}, {"scan", ""}, {"a/b.c/d.CSV", "CSV"}};
  for (const auto& c : cases) EXPECT_EQ(pvu_file::file_extension(c.path), c.ext) << c.path;
}

// Ten "!" lines, two "#" lines and three empty lines: the reader starts at line 16.
TEST_F(Dispatcher, LeadingCommentLines) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "! comment\n";
  text += "# one\n   # two\n\n   \n\n";
  text += "42.5 7\n43 8\n";
  ASSERT_TRUE(read(write_file("c.xy", text)));
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(pv.X(1, 1), 42.5f);
}

// Every read estimates its σ apart: pattern 1's σ stay its own when later patterns are
// read, and each pattern gets its σ in its own column.
TEST_F(Dispatcher, SigmaOfEachPatternInItsOwnColumn) {
  pv.sigma_arrays = true;
  ASSERT_TRUE(read(write_file("a.xye", "10 100 5\n11 400 6\n")));
  ASSERT_TRUE(read(write_file("b.xy", "10 9\n11 16\n")));
  EXPECT_FLOAT_EQ(pv.sigY(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(pv.sigY(2, 1), 6.0f);
  EXPECT_FLOAT_EQ(pv.sigY(1, 2), 3.0f);
  EXPECT_FLOAT_EQ(pv.sigY(2, 2), 4.0f);
  EXPECT_TRUE(pv.raw_sigma(1));
  EXPECT_FALSE(pv.raw_sigma(2));
  // The copy of the last pattern, and its restoration as the only pattern.
  EXPECT_EQ(pv.tmp_npts, 2);
  EXPECT_FLOAT_EQ(pv.tmp_sigY(2), 4.0f);
  pv.legend_main.text = "overwritten";
  pvu_file::get_data_file_features();
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.nb_pattern_to_plot, 1);
  EXPECT_FLOAT_EQ(pv.Y(2, 1), 16.0f);
  EXPECT_FLOAT_EQ(pv.sigY(2, 1), 4.0f);
  EXPECT_EQ(pv.data_file(1).title, "a.xye");  // the current pattern's file
  EXPECT_EQ(pv.legend_main.text, "");
}

TEST_F(Dispatcher, WavelengthDefault) {
  pv.alpha1 = 1.54056f;
  pv.longueur_d_onde(1) = 0;
  pv.longueur_d_onde(2) = 0.7f;
  ASSERT_TRUE(read(write_file("a.xy", "10 1\n")));
  ASSERT_TRUE(read(write_file("b.xy", "10 1\n")));
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(1), 1.54056f);
  EXPECT_FLOAT_EQ(pv.longueur_d_onde(2), 0.7f);
}

// A file-list read does not count: its failure leaves the caller's counters alone.
TEST_F(Dispatcher, FileListModeLeavesTheCounters) {
  pv.fichier_tampon = true;
  pv.Npat = 2, pv.nb_pattern_to_plot = 3;
  EXPECT_TRUE(read(write_file("a.xy", "10 1\n")));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 3);
  EXPECT_FALSE(read(write_file("bad.xy", "10 x\n")));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 3);
}

// No free slot: the read is refused before anything is written.
TEST_F(Dispatcher, NoFreePattern) {
  pv.Npat = pv.nb_pattern_to_plot = pv.MaxCourbes;
  EXPECT_FALSE(read(write_file("a.xy", "10 1\n")));
  EXPECT_EQ(pv.Npat, pv.MaxCourbes);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Max_Patterns = 15"), std::string::npos) << shown[0];
}

// The reading box shows "read" then "process", and closes after a failure; a file of
// several columns opens the pattern selection.
TEST_F(Dispatcher, ReadingBoxAndSelection) {
  pv.run_Plotvue_by_command_line = false;
  realwin::headless::clear_transcript();
  ASSERT_TRUE(read(write_file("a.xy", "10 1\n")));
  EXPECT_EQ(plotvue_test::reading_box_calls(),
            (std::vector<std::string>{"create_reading_data_box read", "create_reading_data_box process"}));
  realwin::headless::clear_transcript();
  EXPECT_FALSE(read(write_file("bad.xy", "10 x\n")));
  EXPECT_EQ(plotvue_test::reading_box_calls(), (std::vector<std::string>{"create_reading_data_box read"}));
  EXPECT_EQ(pv.reading_data_box, 0);  // closed after the failure
  EXPECT_EQ(realwin::headless::find_window((dir_ / "bad.xy:").string()), 0);
  realwin::headless::clear_transcript();
  ASSERT_TRUE(read(write_file("m.xy", "10 1 2 3 4\n")));
  EXPECT_EQ(plotvue_test::reading_box_calls(),
            (std::vector<std::string>{"create_reading_data_box read", "create_reading_data_box process"}));
  // The pattern list, between the two states of the box.
  const auto lists = plotvue_test::transcript_lines_with(" to plot -\"");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].starts_with("dialog_box \"Select ")) << lists[0];
}

TEST_F(Dispatcher, AxisLegends) {
  struct {
    bool tof, energy, xtal, sinthl, fwhm, fixed;
    const char* x;
    const char* y;
  } cases[] = {
      {false, false, false, false, false, false, "2 Theta (deg.)", "Intensity (arb. units)"},
      {true, true, false, false, false, false, "t.o.f. (microsec.)", "Intensity (arb. units)"},
      {false, true, false, false, false, false, "Energy (Kev)", "Intensity (arb. units)"},
      {false, false, true, true, false, false, "sin Theta / lambda (\xC5-1)", "Intensity (arb. units)"},
      {false, false, true, false, false, false, "F2obs", "F2calc"},
      {false, false, false, false, true, false, "2 Theta (deg.)", "Fwhm (deg.)"},
      {true, false, false, false, false, true, "kept", "kept"},
  };
  for (const auto& c : cases) {
    pv.data_tof = c.tof, pv.data_energy = c.energy, pv.PN_Xtal = c.xtal, pv.sintheta_plot = c.sinthl;
    pvu_file::fwhm_plot = c.fwhm;
    pv.change_legende = c.fixed;
    pv.legend_X.text = pv.legend_Y.text = "kept";
    pvu_file::definition_legendes();
    EXPECT_EQ(pv.legend_X.text, c.x);
    EXPECT_EQ(pv.legend_Y.text, c.y);
  }
  pvu_file::fwhm_plot = false;
}

TEST_F(Dispatcher, BufferFile) {
  struct {
    const char* name;
    const char* text;
    std::vector<std::string> names;  // relative to the buffer's folder
  } cases[] = {
      {"third line empty", "a.xy\nb.xy\n\nc.xy\n", {"a.xy", "b.xy"}},
      {"name, blank and a comment", "  a.xy   first run\n", {"a.xy"}},
      {"quoted name with blanks", "\"run one.xy\" x\n", {"run one.xy"}},
      {"no name", "\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pv.nb_pattern_to_plot = 0;
    realwin::headless::clear_transcript();
    pv.file_name = write_file("lists/runs.buf", c.text);
    lecture_fichier_tampon();
    EXPECT_EQ(pv.nb_pattern_to_plot, static_cast<int>(c.names.size()));
    EXPECT_EQ(pv.Lecture_ok, !c.names.empty());
    for (std::size_t k = 0; k < c.names.size(); ++k)
      EXPECT_EQ(pv.data_file(static_cast<int>(k) + 1).name, (dir_ / "lists" / c.names[k]).string());
    EXPECT_EQ(boxes().size(), c.names.empty() ? 1u : 0u);
  }
  // More names than patterns: the first MaxCourbes.
  std::string many;
  for (int k = 0; k < pv.MaxCourbes + 3; ++k) many += "f" + std::to_string(k) + ".xy\n";
  pv.file_name = write_file("many.buf", many);
  lecture_fichier_tampon();
  EXPECT_EQ(pv.nb_pattern_to_plot, pv.MaxCourbes);
  EXPECT_FALSE(pv.sup_file);
}

TEST_F(Dispatcher, ReflectionsFile) {
  pv.nb_pattern_to_plot = 1;
  pv.file_name = write_file("r.txt", "! positions\n12.345   1 1 0\n20.5\n  31.25 2 0 0   \n");
  pvu_file::read_reflections_file();
  ASSERT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.nombre_de_points(2), 3);
  EXPECT_FLOAT_EQ(pv.X(1, 2), 12.345f);
  EXPECT_EQ(pv.hkl(1), "1 1 0");
  EXPECT_EQ(pv.hkl(2), "");
  EXPECT_EQ(pv.hkl(3), "2 0 0");
  EXPECT_TRUE(pv.reflexion_file);
  EXPECT_EQ(pv.nb_pattern_to_plot, 1);  // the slot is not counted
  // A line without a position is reported with its number.
  pv.file_name = write_file("r2.txt", "12.3 1 1 0\nhkl 14.2\n");
  pvu_file::read_reflections_file();
  EXPECT_FALSE(pv.Lecture_ok);
  EXPECT_EQ(plotvue_test::transcript_lines_with("! Line 2 of the ").size(), 1u);
  // More reflections than the arrays hold: the first ones, with a message naming the limit.
  pv.MaxRefl = 3;
  plotvue_params::allocate_arrays();
  realwin::headless::clear_transcript();
  pv.file_name = write_file("r3.txt", "1 a\n2 b\n3 c\n4 d\n5 e\n");
  pvu_file::read_reflections_file();
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.nombre_de_points(2), pv.hkl.size());
  EXPECT_EQ(plotvue_test::transcript_lines_with("holds more reflections than").size(), 1u);
  // No free slot after the loaded patterns.
  pv.nb_pattern_to_plot = pv.MaxCourbes;
  pvu_file::read_reflections_file();
  EXPECT_FALSE(pv.Lecture_ok);
}

// Command 800: the open dialog (reflection files only), the read, the redraw; Cancel
// reads nothing.
TEST_F(Dispatcher, ReflectionsFileFromTheFileMenu) {
  pv.log_file = false;
  rw_main();
  ASSERT_TRUE(read(write_file("a.xy", "10 1\n20 2\n")));
  const std::string refl = write_file("refl.txt", "12.5 1 1 1\n15 2 0 0\n");
  int window = 0, wparam = 0, lparam = 0, command = 800;
  realwin::headless::clear_transcript();
  realwin::headless::script().cancel();
  rw_control(command, window, wparam, lparam);
  EXPECT_FALSE(pv.reflexion_file);
  realwin::headless::script().file(refl);
  rw_control(command, window, wparam, lparam);
  EXPECT_TRUE(pv.reflexion_file);
  EXPECT_EQ(pv.nombre_de_points(2), 2);
  EXPECT_EQ(pv.hkl(1), "1 1 1");
  EXPECT_EQ(pv.fichier_reduit, "refl.txt");
  const auto open = plotvue_test::transcript_lines_with("get_open_file_name \"Select a data file:\"");
  ASSERT_EQ(open.size(), 2u);
  EXPECT_NE(open[1].find("filters=\"Reflection file *.txt\""), std::string::npos) << open[1];
  EXPECT_EQ(plotvue_test::transcript_lines_with("start_autopaint").size(), 1u);
}
