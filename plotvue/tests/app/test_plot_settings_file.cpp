// The plot-settings file (.pvu): saved and read back, its table of data files, the
// files that end early, and the names the table must give back whole.
#include <filesystem>
#include <functional>

#include "fortio.h"
#include "plot_fixture.h"
#include "pvu_plotfiles.h"

using plot_test::pv;
using strings = std::vector<std::string>;

namespace {

class PlotSettingsFile : public plot_test::plot_fixture {
 protected:
  static strings boxes() { return plotvue_test::transcript_lines_with("message_box"); }

  // Saves the plot on the screen as name in the scratch folder; the text written.
  std::string save(const std::string& name) {
    realwin::headless::script().file((dir_ / name).string());
    save_as_pvu();
    return read_file(pv.scroll_name.pvu);
  }
  // Reads the text as a .pvu file into a started program.
  bool read_text(const std::string& text) {
    const std::string path = write_file("read.pvu", text);
    fresh();
    pv.file_name = path;
    realwin::headless::clear_transcript();
    lecture_fichier_pvu();
    return pv.Lecture_ok;
  }
  // The file as written by save() of two patterns, cut after the line that begins with
  // prefix (the whole file when it is empty).
  static std::string cut_after(const std::string& text, const std::string& prefix) {
    if (prefix.empty()) return text;
    std::size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return "no such line " + prefix;
    return text.substr(0, text.find('\n', at + 1) + 1);
  }
  void two_patterns() {
    ramp(1, 5, 255);
    ramp(2, 5, 255);
    pv.data_file(1).name = (dir_ / "first.xy").string();
    pv.data_file(1).format = 1;
    pv.data_file(2).name = (dir_ / "second.dat").string();
    pv.data_file(2).format = 3;
    pv.data_file(2).title = "second run";
    pv.set_pattern(2) = {255, 6, 1.5f, 2, 3};
    pv.X_space = 1, pv.data_2theta = true;
    pv.legend_main.text = "Two runs";
    pv.legend_X.text = "2 Theta (deg.)";
    pv.total_shift_x = 0.25f, pv.total_shift_y = 100.0f, pv.total_offset_x = -0.5f, pv.total_offset_y = 7.0f;
    pv.hidden_part = false, pv.lines3D_step = 4;
    pv.grad_auto_X = false, pv.grad_X.nb = 6;
    pv.cadre.largeur = pv.cadre.largeur_tmp = 0.55f;
    pv.legend_X.position_X = 0.61f, pv.legend_Y.position_X = 0.07f, pv.legend_main.position_X = 0.3f;
    pv.legend_filename.position_X = 0.8f;
    pv.legend_main.rotation = 10.0f;
    pv.legend_Y.color = 0x00FF00, pv.frame_color = 0x123456;
    pv.legend_main.font = realwin::select_font("Arial", 20, false, false, false, true);
    dessin();
  }
};

// Saved and read back: the settings, the four legend positions each in its own place,
// the table with its styles, the files looked for in the plot file's folder.
TEST_F(PlotSettingsFile, SavedPlotReadsBack) {
  two_patterns();
  const std::string text = save("plot");
  EXPECT_EQ(pv.scroll_name.pvu, (dir_ / "plot.PVU").string());
  EXPECT_EQ(boxes(), strings{"message_box \"plot.PVU file has been created\" title=\"\" style=0"});
  // The folder line holds the folder in 256 columns; the golden shows it masked.
  std::string masked = text;
  const std::size_t folder = masked.find("[Data directory]:"), end = masked.find('\n', folder);
  EXPECT_EQ(end - folder, 34u + 256u);
  EXPECT_EQ(fortio::trim(masked.substr(folder + 34, end - folder - 34)), dir_.string() + "/");
  masked.replace(folder + 34, end - folder - 34, "<folder>/");
  plotvue_test::expect_golden("plot_files/two_patterns.pvu", masked);

  ASSERT_TRUE(read_text(text));
  EXPECT_EQ(pv.Npat, 2);
  EXPECT_EQ(pv.nb_pattern_to_plot, 2);
  EXPECT_EQ(pv.data_file(1).name, (dir_ / "first.xy").string());
  EXPECT_EQ(pv.data_file(2).name, (dir_ / "second.dat").string());
  EXPECT_EQ(pv.data_file(2).format, 3);
  EXPECT_EQ(pv.data_file(2).title, "second run");
  EXPECT_EQ(pv.set_pattern(2), (plotvue_params::pattern_style_type{255, 6, 1.5f, 2, 3}));
  EXPECT_EQ(pv.common_color, 255);
  EXPECT_EQ(pv.legend_main.text, "Two runs");
  EXPECT_EQ(pv.pvu_legende, "Two runs");
  EXPECT_EQ(pv.legend_X.text, "2 Theta (deg.)");  // unchanged in this file
  EXPECT_TRUE(pv.data_2theta);
  EXPECT_TRUE(pv.zoom);
  EXPECT_EQ(std::make_tuple(pv.total_shift_x, pv.total_shift_y, pv.total_offset_x, pv.total_offset_y),
            std::make_tuple(0.25f, 100.0f, -0.5f, 7.0f));
  EXPECT_FALSE(pv.hidden_part);
  EXPECT_EQ(pv.lines3D_step, 4);
  EXPECT_TRUE(pv.lines_3d);
  EXPECT_EQ(pv.grad_X.nb, 6);
  EXPECT_FALSE(pv.grad_auto_X);
  EXPECT_FLOAT_EQ(pv.cadre.largeur, 0.55f);
  EXPECT_FLOAT_EQ(pv.legend_X.position_X, 0.61f);
  EXPECT_FLOAT_EQ(pv.legend_Y.position_X, 0.07f);
  EXPECT_FLOAT_EQ(pv.legend_main.position_X, 0.3f);
  EXPECT_FLOAT_EQ(pv.legend_main.rotation, 10.0f);
  EXPECT_FLOAT_EQ(pv.legend_filename.position_X, 0.8f);
  EXPECT_EQ(pv.legend_Y.color, 0x00FF00);
  EXPECT_EQ(pv.frame_color, 0x123456);
  realwin::font_data d;
  ASSERT_TRUE(realwin::get_font_data(pv.legend_main.font, d));
  EXPECT_EQ(std::make_tuple(d.face, d.size, d.bold), std::make_tuple(std::string("Arial"), 20, true));
}

// Names the table must give back: longer than 24 columns, with blanks, with a quote;
// computed curves, which have no file, stay out of it.
TEST_F(PlotSettingsFile, NamesComeBackWhole) {
  ramp(1, 3);
  ramp(2, 3);
  ramp(3, 3);
  pv.data_file(1).name = (dir_ / "a_rather_long_name_of_a_pattern_file.xy").string();
  pv.data_file(2).name = (dir_ / "name with \"blanks\".dat").string();
  pv.data_file(3).name = (dir_ / "x.xy").string();
  ramp(4, 3);  // the computed curve after the loaded patterns
  pv.Npat = 3, pv.sup = 1;
  pv.data_file(4).name = "";
  pv.X_space = 1;
  dessin();
  const std::string text = save("names.pvu");
  EXPECT_NE(text.find("  a_rather_long_name_of_a_pattern_file.xy    0"), std::string::npos);
  EXPECT_NE(text.find("  \"name with \"\"blanks\"\".dat\"    0"), std::string::npos);
  ASSERT_TRUE(read_text(text));
  EXPECT_EQ(pv.Npat, 3);  // the computed curve is not in the table
  EXPECT_EQ(pv.data_file(1).name, (dir_ / "a_rather_long_name_of_a_pattern_file.xy").string());
  EXPECT_EQ(pv.data_file(2).name, (dir_ / "name with \"blanks\".dat").string());
  EXPECT_EQ(pv.data_file(3).name, (dir_ / "x.xy").string());
}

// A folder of 150 characters: the folder line (written in 256 columns) and the table line
// of a long name are read whole, not in 132 columns.
TEST_F(PlotSettingsFile, LongFolderIsReadWhole) {
  const std::filesystem::path folder = dir_ / std::string(150 - dir_.string().size() % 50, 'f');
  std::filesystem::create_directories(folder);
  ramp(1, 3);
  pv.data_file(1).name = (folder / (std::string(100, 'n') + ".xy")).string();
  pv.X_space = 1;
  dessin();
  realwin::headless::script().file((folder / "long.pvu").string());
  save_as_pvu();
  ASSERT_TRUE(read_text(read_file((folder / "long.pvu").string()))) << pv.message_line;
  EXPECT_EQ(pv.data_file(1).name, (folder / (std::string(100, 'n') + ".xy")).string());
}

// Files that end early or hold a line the reader cannot take.
TEST_F(PlotSettingsFile, ShortAndMalformedFiles) {
  two_patterns();
  const std::string text = save("plot.pvu");
  const std::string table_end = std::string(128, '-');
  struct {
    const char* name;
    std::string text;
    bool read;
    std::function<void()> check;
  } cases[] = {
      {"ends inside the table: the patterns so far, colours and fonts as they were", [&] {
         std::string t = cut_after(text, "  first.xy");
         return t;
       }(), true, [] {
         EXPECT_EQ(pv.Npat, 1);
         EXPECT_NE(pv.frame_color, 0x123456);
         EXPECT_NE(pv.legend_X.position_X, 0.61f);
       }},
      {"ends right after the table", [&] {
         const std::size_t second = text.find(table_end, text.find(table_end) + 1);
         return text.substr(0, second + 129);
       }(), false, [] { EXPECT_EQ(pv.message_line, "[COLORS]"); }},
      {"ends after the colours: fonts and positions as they were", cut_after(text, "   plot frame color"), true, [] {
         EXPECT_EQ(pv.frame_color, 0x123456);
         EXPECT_FLOAT_EQ(pv.legend_X.position_X, 0.6f);
       }},
      {"x space 2", "[X_space]:   2  0\n" + text.substr(text.find('\n') + 1), false,
       [] { EXPECT_EQ(pv.message_line, "[X_space]:   2  0"); }},
      {"colour as one integer", [&] {
         std::string t = text;
         const std::size_t at = t.find("RGB(255,  0,  0)", t.find("first.xy"));
         return t.replace(at, 16, "65280");
       }(), true, [] { EXPECT_EQ(pv.set_pattern(1).color, 65280); EXPECT_EQ(pv.common_color, 0); }},
      {"a table line without its numbers", [&] {
         std::string t = text;
         const std::size_t at = t.find("  first.xy");
         return t.replace(at, t.find('\n', at) - at, "  first.xy  1  RGB(1,2,3)");
       }(), false, [] { EXPECT_EQ(pv.message_line, "first.xy  1  RGB(1,2,3)"); }},
      {"a tilted centred title takes its default place", [&] {
         std::string t = text;
         const std::size_t at = t.find(" main title:     ");
         return t.replace(at, t.find('\n', at) - at, " main title:      -1.0 0.2 15.0");
       }(), true, [] {
         EXPECT_FLOAT_EQ(pv.legend_main.position_Y, 0.05f);
         EXPECT_FLOAT_EQ(pv.legend_main.rotation, 0.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_text(c.text), c.read);
    c.check();
  }
}

// More table lines than Max_Patterns: the first ones are taken, the user is told.
TEST_F(PlotSettingsFile, TableLongerThanMaxPatterns) {
  two_patterns();
  const std::string text = save("plot.pvu");
  const std::string path = write_file("read.pvu", text);
  fresh();
  pv.MaxCourbes = 1;
  pv.file_name = path;
  realwin::headless::clear_transcript();
  lecture_fichier_pvu();
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_FALSE(pv.sup_file);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("exceeds the maximum (Max_Patterns = 1)"), std::string::npos);
}

// Only a plot in the 2θ / time-of-flight / energy space (or a microstructure plot) is saved.
TEST_F(PlotSettingsFile, SavedOnlyInTheRawSpace) {
  ramp(1, 3);
  pv.X_space = 3;
  pv.log_file = true;
  save_as_pvu();
  EXPECT_EQ(boxes(), strings{"message_box \"Please plot in 2Theta/TOF/Energy space !\" title=\"\" style=0"});
  EXPECT_NE(read_file("plotvue.log").find("WARNING: Please plot in 2Theta/TOF/Energy space !"), std::string::npos);
  EXPECT_EQ(realwin::headless::script_errors(), 0);  // no dialog was shown
}

}  // namespace
