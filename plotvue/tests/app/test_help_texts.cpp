// The help texts: where each document is looked for, the editor run, the sections of
// plotvue.ins, the instruction windows, the settings summary and the About box; and the
// bundled documents themselves.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_text.h"
#include "realwin.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

std::string box(const std::string& text, const std::string& title) {
  return "message_box \"" + text + "\" title=\"" + title + "\" style=0";
}

// The window made last whose title begins with the text ("" when none).
std::string created_window_line(const std::string& title) {
  const auto lines = plotvue_test::transcript_lines_with("create_window ");
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find("\"" + title) != std::string::npos) return *it;
  return "";
}

}  // namespace

class HelpTexts : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    realwin::headless::settings().unscripted_question_limit = 1 << 30;
  }
  // A PLOTVUE folder with docs/<name> holding the text.
  std::string plotvue_folder_with(const std::string& name, const std::string& text) {
    pv.plotvue_path_name = (dir_ / "pvu").string();
    return write_file("pvu/docs/" + name, text);
  }
  // A path as the transcript writes it: inside the scratch folder, relative to it.
  std::string shown(const std::string& path) const {
    const std::string inside = dir_.string() + "/";
    return path.starts_with(inside) ? path.substr(inside.size()) : path;
  }
};

// The folder of each document: pravon.ins alone in the PRAVON folder's docs, pravon.inf
// among the PLOTVUE folder's; a bare name in the current folder when the folder is unset.
TEST_F(HelpTexts, EachDocumentIsLookedForInItsFolder) {
  const struct {
    const char *plotvue, *pravon, *document, *path;
  } cases[] = {
      {"/opt/pvu", "/opt/pn", "plotvue.ins", "/opt/pvu/docs/plotvue.ins"},
      {"/opt/pvu", "/opt/pn", "pravon.ins", "/opt/pn/docs/pravon.ins"},
      {"/opt/pvu", "/opt/pn", "pravon.inf", "/opt/pvu/docs/pravon.inf"},
      {"/opt/pvu/", "", "Kovrep.inf", "/opt/pvu/docs/Kovrep.inf"},
      {"/opt/pvu", "", "pravon.ins", "pravon.ins"},
      {"", "/opt/pn", "plotvue.new", "plotvue.new"},
  };
  for (const auto& c : cases) {
    pv.plotvue_path_name = c.plotvue;
    pv.pravon_path_name = c.pravon;
    EXPECT_EQ(user_guide_path(c.document), c.path) << c.plotvue << " | " << c.pravon << " | " << c.document;
  }
  // A missing document names the path it looked for.
  pv.pravon_path_name = "";
  realwin::headless::clear_transcript();
  edit_user_guide("pravon.ins");
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
            std::vector<std::string>{box("pravon.ins does not exist", "Plotvue")});
}

// The editor gets the document's path as its one argument (a folder with a blank in it
// stays one argument) and the program waits for it; a console editor runs in the working
// folder.
TEST_F(HelpTexts, TheEditorOpensTheDocumentAndIsWaitedFor) {
  const std::string guide = plotvue_folder_with("plotvue.new", "news\n");
  std::filesystem::rename(dir_ / "pvu", dir_ / "my pvu");
  pv.plotvue_path_name = (dir_ / "my pvu").string();
  const std::string editor = write_file("editor.sh", "#!/bin/sh\nsleep 0.2\necho \"$(pwd)|$#|$1\" > \"" +
                                                          (dir_ / "edited").string() + "\"\n");
  ::chmod(editor.c_str(), 0755);
  write_file("work/.keep", "");
  pv.data_directory = (dir_ / "work").string() + "/";
  pv.my_editor.path = editor;
  for (const char* version : {"Windows version", "DOS version"}) {
    SCOPED_TRACE(version);
    std::filesystem::remove(dir_ / "edited");
    pv.my_editor.version = version;
    edit_user_guide("plotvue.new");
    const std::string folder = version[0] == 'W' ? dir_.string() : (dir_ / "work").string();
    EXPECT_EQ(read_file("edited"), folder + "|1|" + (dir_ / "my pvu" / "docs" / "plotvue.new").string() + "\n");
  }
}

// A section runs from the line that begins with the start key after its leading blanks
// to the line before the one that begins with the end key (its trailing blanks count);
// lines are cut at 120 characters and lose their trailing blanks.
TEST_F(HelpTexts, ASectionOfTheInstructionsFileGoesToItsWindow) {
  const std::string long_line = "   " + std::string(130, 'x');
  plotvue_folder_with("plotvue.ins",
                      "1.1 Open\n"
                      "  the data files format:   \n"
                      "   1  X,Y data\n" +
                          long_line + "\n" +
                          "1.2  opening is not the end\n"
                          "  1.2  open files\n"
                          "after\n");
  realwin::headless::clear_transcript();
  plotvue_ins_text("the data files format:", "1.2  open ");
  const int window = pv.Plotvue_ins_window;
  ASSERT_TRUE(realwin::window_exists(window));
  EXPECT_EQ(realwin::scroll_lines(window),
            (std::vector<std::string>{"  the data files format:", "   1  X,Y data", long_line.substr(0, 120),
                                      "1.2  opening is not the end"}));
  const std::string path = (dir_ / "pvu" / "docs" / "plotvue.ins").string();
  EXPECT_NE(created_window_line("Plotvue.ins: " + shown(path)).find(" at 0.4000 0.0500 0.5700 0.4000 "), std::string::npos);
  EXPECT_EQ(plotvue_test::transcript_lines_with("scroll_to_first_line " + std::to_string(window)).size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("flash_window " + std::to_string(window)).size(), 1u);

  // A second call replaces the window; a key no line begins with leaves none, and so
  // does a missing file, without a message.
  plotvue_ins_text("1.1 Open", "after");
  EXPECT_FALSE(realwin::window_exists(window));
  EXPECT_EQ(realwin::scroll_lines(pv.Plotvue_ins_window).size(), 6u);
  plotvue_ins_text("9.9 Nothing", "after");
  EXPECT_EQ(pv.Plotvue_ins_window, 0);
  plotvue_ins_text("1.1 Open", "after");
  std::filesystem::remove(path);
  realwin::headless::clear_transcript();
  plotvue_ins_text("1.1 Open", "after");
  EXPECT_EQ(pv.Plotvue_ins_window, 0);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("message_box").empty());
}

// With PLOTVUE unset the instructions are plotvue.ins of the current folder.
TEST_F(HelpTexts, WithoutPlotvueTheInstructionsAreInTheCurrentFolder) {
  write_file("plotvue.ins", "4.1 Automatic peak search\n  threshold\n4.4 Select background points\n");
  plotvue_ins_text("4.1 Automatic peak search", "4.4 Select background ");
  EXPECT_EQ(realwin::scroll_lines(pv.Plotvue_ins_window),
            (std::vector<std::string>{"4.1 Automatic peak search", "  threshold"}));
  EXPECT_FALSE(created_window_line("Plotvue.ins: plotvue.ins").empty());
}

// The instruction windows of the other programs: title, place, one window of each kind,
// and "<path> does not exist " when the document is missing.
TEST_F(HelpTexts, ProgramInstructionWindows) {
  const struct {
    void (*show)();
    const char* document;
    const char* title;
    int* window;
    const char* place;
    bool to_first_line;
  } cases[] = {
      {windik_ins_affichage, "wdikhot04.ins", "WinDIKHOT04 user's guide: ", &pv.WinDIK_ins_window,
       " at 0.4000 0.0000 0.5700 0.4000 ", true},
      {treor_ins_affichage, "treor.ins", "Zelvard user's guide: ", &pv.TREOR_ins_window,
       " at 0.4000 0.0000 0.5700 0.4000 ", true},
      {supercell_ins_affichage, "supercel.ins", "SuperCELL user's guide: ", &pv.Supercell_ins_window,
       " at 0.4000 0.0000 0.5700 0.4000 ", false},
      {pravon_ins_affichage, "pravon.ins", "Pravon user's guide: ", &pv.Pravon_ins_window,
       " at 0.4000 0.0500 0.5700 0.4000 ", true},
  };
  const std::string pravon_folder = (dir_ / "pn").string();
  setenv("PRAVON", (pravon_folder + "/").c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const bool pravon = c.show == pravon_ins_affichage;
    const std::string path =
        pravon ? write_file("pn/docs/pravon.ins", "line 1\nline 2\n") : plotvue_folder_with(c.document, "line 1\nline 2\n");
    realwin::headless::clear_transcript();
    c.show();
    const int first = *c.window;
    EXPECT_EQ(realwin::scroll_lines(first), (std::vector<std::string>{"line 1", "line 2"}));
    EXPECT_NE(created_window_line(c.title + shown(path)).find(c.place), std::string::npos);
    EXPECT_EQ(plotvue_test::transcript_lines_with("scroll_to_first_line").size(), c.to_first_line ? 1u : 0u);
    EXPECT_EQ(plotvue_test::transcript_lines_with("flash_window " + std::to_string(first)).size(), 1u);
    c.show();
    EXPECT_FALSE(realwin::window_exists(first));
    EXPECT_TRUE(realwin::window_exists(*c.window));
    std::filesystem::remove(path);
    realwin::headless::clear_transcript();
    c.show();
    EXPECT_EQ(*c.window, 0);
    EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
              (std::vector<std::string>{box(shown(path) + " does not exist ", "Plotvue")}));
  }
  // PRAVON unset: pravon.ins of the current folder.
  unsetenv("PRAVON");
  realwin::headless::clear_transcript();
  pravon_ins_affichage();
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
            (std::vector<std::string>{box("pravon.ins does not exist ", "Plotvue")}));
}

// The settings file in its window, or, when it is missing, the message and the summary of
// the array maxima; each call leaves one window.
TEST_F(HelpTexts, SettingsFileOrItsSummary) {
  pv.plotvue_file_setup = write_file("plotvue.set", "! settings\n");
  plotvue_set();
  plotvue_set();
  EXPECT_EQ(plotvue_test::transcript_lines_with("create_window").size(), 2u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("destroy_window").size(), 1u);
  EXPECT_FALSE(created_window_line("Plotvue.set: " + shown(pv.plotvue_file_setup)).empty());

  std::filesystem::remove(pv.plotvue_file_setup);
  pv.MaxCourbes = 50, pv.MaxPoints = 20000, pv.MaxRefl = 3000, pv.sigma_arrays = false;
  realwin::headless::clear_transcript();
  plotvue_set();
  EXPECT_EQ(plotvue_test::transcript_lines_with("destroy_window").size(), 1u);
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box"),
            (std::vector<std::string>{box(
                "Plotvue setting file (plotvue.set) does not exist. Default parameters values will be used",
                "Plotvue: ")}));
  const std::string summary = created_window_line("Plotvue settings:");
  EXPECT_NE(summary.find(" at 0.5000 0.0500 0.4700 0.5000 "), std::string::npos);
  EXPECT_NE(summary.find(" style=0 "), std::string::npos);
  const std::vector<std::string> expected = {
      "!",
      "! dimensions of arrays",
      " Max_Patterns =     50! max. number of patterns",
      " Max_Points   =  20000! max. number of data points",
      " Max_Refl     =   3000! max. number of Bragg reflexions",
      "!",
      "! Sigma arrays: N",
      "!"};
  const std::string dumped = realwin::headless::dump(std::stoi(summary.substr(summary.find(' ') + 1)));
  for (const std::string& line : expected) {
    std::string padded = line;
    padded.resize(80, ' ');
    EXPECT_NE(dumped.find("\"" + padded + "\""), std::string::npos) << line;
  }
}

// The About box: 15 lines, the first beginning with 30 blanks, in a box titled
// "About Plotvue:", and the same lines in the log between two blank lines.
TEST_F(HelpTexts, AboutBox) {
  const std::string text = about_plotvue_text();
  EXPECT_LE(text.size(), 1024u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
  EXPECT_EQ(text.find_first_not_of(' '), 30u);
  EXPECT_NE(text.find("\n     E-mail: "), std::string::npos);
  EXPECT_NE(text.find("\n     Web:    "), std::string::npos);
  EXPECT_NE(text.find("\n          (1) "), std::string::npos);
  EXPECT_NE(text.find("\n          (2) "), std::string::npos);

  pv.log_file = true;
  pv.log_file_name = "plotvue.log";
  realwin::headless::clear_transcript();
  text_about_plotvue();
  const auto boxes = plotvue_test::transcript_lines_with("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("\" title=\"About Plotvue:\" style=0"), std::string::npos);
  std::string logged;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    logged += end == start ? " \n" : " " + text.substr(start, end - start) + "\n";
  logged += " " + text.substr(start) + "\n";
  EXPECT_EQ(read_file("plotvue.log"), " \n" + logged + " \n");
}

// The bundled documents: every one the Help menu names is there, and plotvue.ins has a
// non-empty section for each key pair the program passes.
TEST_F(HelpTexts, TheBundledDocumentsHoldEverySection) {
  pv.plotvue_path_name = PLOTVUE_SOURCE_DIR;
  pv.pravon_path_name = SUITE_DIR;
  for (const char* document : {"plotvue.ins", "plotvue.new", "pravon.ins", "pravon.inf", "wdikhot04.ins", "treor.ins",
                               "ito.ins", "supercel.ins", "Kovrep.inf", "Sxredux.inf"})
    EXPECT_TRUE(std::filesystem::is_regular_file(user_guide_path(document))) << user_guide_path(document);
  const std::pair<const char*, const char*> sections[] = {
      {"the data files format:", "1.2  open "},
      {"the raw data files format:", "1.2  open "},
      {"4.1 Automatic peak search", "4.4 Select background "},
      {"6.9 Profile fitting", "6.10 Reload"},
      {"2. From a .PIK file", "3. Handling mode"},
  };
  for (const auto& [start, end] : sections) {
    plotvue_ins_text(start, end);
    const auto lines = realwin::scroll_lines(pv.Plotvue_ins_window);
    ASSERT_GE(lines.size(), 2u) << start;
    EXPECT_EQ(lines.front().substr(lines.front().find_first_not_of(' ')).rfind(start, 0), 0u) << start;
  }
}
