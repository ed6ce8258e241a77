// The commands that hand files to other programs: the editor, the viewers, documents and
// the browser, the indexing and user programs.  Starts are written down by the kit
// (program, arguments, folder) unless a test needs a real child.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "pvu_tools_cmd.h"

using plotvue_params::pv;
namespace hl = realwin::headless;
namespace fs = std::filesystem;

namespace {

class ToolsCommands : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    hl::settings().spawn_processes = false;
    pv.data_directory = dir_.string() + "/";
    pv.my_editor = {"gedit", "Windows version", 0};
    hl::clear_transcript();
  }
  // The starts written down since the transcript was cleared.
  static std::vector<std::string> starts() {
    std::vector<std::string> out;
    for (const auto& l : hl::transcript())
      if (l.starts_with("spawn")) out.push_back(l);
    return out;
  }
  static std::vector<std::string> boxes() { return plot_test::message_boxes(); }
  static bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // An executable file (a program the tests may name or run).
  std::string program(const std::string& name, const std::string& body = "exit 0\n") {
    const std::string path = write_file(name, "#!/bin/sh\n" + body);
    fs::permissions(dir_ / name, fs::perms::owner_all);
    return (dir_ / path).lexically_normal().string();
  }
};

}  // namespace

// The editor on a file, by the editor's kind: a windowed one directly, none named the
// desktop's choice, a shortcut refused, a console one in a console window.
TEST_F(ToolsCommands, EditorStartsByItsKind) {
  struct {
    plotvue_params::program_type editor;
    const char* start;    // the start written down; nullptr: none
    const char* message;  // nullptr: none
  } cases[] = {
      {{"gedit", "Windows version", 0}, "spawn \"gedit \\\"my job.pcr\\\"\"", nullptr},
      {{"", "", 0}, "spawn \"xdg-open \\\"my job.pcr\\\"\"", nullptr},
      {{"C:\\tools\\edit.lnk", "", 0}, nullptr, "shortcuts are not available on this system"},
      {{"/bin/vi", "DOS version", 0}, "spawn_console \"/bin/vi \\\"my job.pcr\\\"\"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editor.path);
    hl::clear_transcript();
    pv.my_editor = c.editor;
    edition_fichier("my job.pcr");
    const auto s = starts();
    if (c.start) {
      ASSERT_EQ(s.size(), 1u);
      EXPECT_TRUE(s[0].starts_with(c.start)) << s[0];
      EXPECT_NE(s[0].find("folder="), std::string::npos) << s[0];
    } else {
      EXPECT_TRUE(s.empty());
    }
    EXPECT_EQ(has(boxes(), c.message ? c.message : "\x01"), c.message != nullptr);
  }
}

// 931 twice: the second dialog opens on the first choice, which becomes the control file
// and the working folder; 93 asks before a new name is opened.
TEST_F(ToolsCommands, EditFileKeepsTheChoiceOfItsKind) {
  write_file("jobs/a.pcr", "");
  const std::string a = (dir_ / "jobs" / "a.pcr").string();
  hl::script().file(a);
  plot_test::call(931);
  EXPECT_EQ(pv.file_type.PCR, a);
  EXPECT_EQ(pv.data_directory, (dir_ / "jobs").string() + "/");
  hl::script().cancel();
  plot_test::call(931);
  const auto dialogs = plotvue_test::transcript_lines_with("get_open_file_name \"Select Pravon input file to edit\"");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].find("file=\"jobs/a.pcr\""), std::string::npos) << dialogs[1];
  EXPECT_NE(dialogs[1].find("filters=\"PCR files *.PCR;*.new\" flags=4096"), std::string::npos) << dialogs[1];
  EXPECT_EQ(starts().size(), 1u);

  // A new name: the question, then the editor on it; "No" opens nothing.
  const std::string fresh_name = (dir_ / "new notes.txt").string();
  hl::clear_transcript();
  hl::script().file(fresh_name).message_box(realwin::id_no).file(fresh_name).message_box(realwin::id_yes);
  plot_test::call(93);
  EXPECT_TRUE(starts().empty());
  plot_test::call(93);
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_NE(starts()[0].find("new notes.txt"), std::string::npos);
  EXPECT_TRUE(pv.file_name.empty());  // "*.*" stores nothing
  EXPECT_EQ(hl::script_errors(), 0);
}

// A user file kind of the settings gives its filter; a blank kind does nothing.
TEST_F(ToolsCommands, UserFileKinds) {
  pv.user_file_extension(1) = "*.cfl";
  pv.user_file_type(1) = "Single crystal files";
  pv.user_file_extension(2) = "";
  plot_test::call(938);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("get_open_file_name").empty());
  write_file("x.cfl", "");
  hl::script().file((dir_ / "x.cfl").string());
  plot_test::call(937);
  EXPECT_TRUE(has(plotvue_test::transcript_lines_with("get_open_file_name"), "filters=\"Single crystal files *.cfl\""));
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_NE(starts()[0].find("x.cfl"), std::string::npos);
}

// 9311 on a missing settings file does nothing; on one, the editor, the restart note and
// the quit question (answered No: the program goes on).  1122: no help viewer here.
TEST_F(ToolsCommands, SettingsAndHelpFiles) {
  pv.plotvue_file_setup = (dir_ / "plotvue.set").string();
  plot_test::call(9311);
  EXPECT_TRUE(starts().empty());
  EXPECT_TRUE(boxes().empty());
  write_file("plotvue.set", "[LOG FILE]\n  N\n");
  hl::script().message_box(1).message_box(realwin::id_no);
  plot_test::call(9311);
  EXPECT_EQ(starts().size(), 1u);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Restart Plotvue to take into account changes in the"), std::string::npos);
  EXPECT_NE(shown[1].find("Do you really want to quit Plotvue?"), std::string::npos);

  pv.plotvue_path_name = dir_.string();
  hl::clear_transcript();
  plot_test::call(1122);
  EXPECT_TRUE(boxes().empty());
  write_file("plotvue.hlp", "");
  hl::script().message_box(1);
  plot_test::call(1122);
  EXPECT_TRUE(has(boxes(), "not available on this system"));
  EXPECT_TRUE(starts().empty());
}

// The viewers: a viewer of the settings that does not exist is said so; a quoted one is
// tested and started without its quotes; none named, the desktop's choice.  917-921 ask
// for the file even after another file dialog; the CIF of the control file opens at once.
TEST_F(ToolsCommands, ViewerCommands) {
  write_file("plot.pdf", "%PDF");
  const std::string pdf = (dir_ / "plot.pdf").string();
  const std::string viewer = program("bin/my viewer");
  struct {
    std::string setting;
    const char* start;  // nullptr: nothing started
  } cases[] = {
      {"/no/such/reader", nullptr},
      {"'" + viewer + "'", "spawn \"\\\"bin/my viewer\\\" plot.pdf\""},
      {"\"" + viewer + "\"", "spawn \"\\\"bin/my viewer\\\" plot.pdf\""},
      {"", "spawn \"xdg-open plot.pdf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    hl::clear_transcript();
    pv.system_PDF_reader = c.setting;
    pv.file_name = "old.dat";  // a file chosen in another dialog is not shown
    if (c.start) hl::script().file(pdf);
    plot_test::call(917);
    EXPECT_EQ(hl::script_errors(), 0);
    const auto s = starts();
    if (!c.start) {
      EXPECT_TRUE(s.empty());
      EXPECT_TRUE(has(boxes(), "/no/such/reader doesn't exist !"));
      continue;
    }
    EXPECT_TRUE(has(plotvue_test::transcript_lines_with("get_open_file_name"), "\"Select a PDF file:\""));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].starts_with(c.start)) << s[0];
    EXPECT_EQ(pv.file_name, pdf);
  }
  // The CIF of the current control file, found whatever the case of its extension.
  write_file("job.cif", "data_job\n");
  pv.file_type.PCR = (dir_ / "job.pcr").string();
  pv.system_CIF_viewer = "";
  hl::clear_transcript();
  plot_test::call(921);
  EXPECT_TRUE(plotvue_test::transcript_lines_with("get_open_file_name").empty());
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_TRUE(starts()[0].starts_with("spawn \"xdg-open job.cif\"")) << starts()[0];
}

// After an export: the offer, then the viewer on the file just written; No starts nothing.
TEST_F(ToolsCommands, ViewerOfferAfterAnExport) {
  pv.scroll_name.ps = pv.file_name = "plot.ps";
  pv.system_PS_viewer = "";
  hl::script().dialog(realwin::id_no).dialog(realwin::id_ok);
  launch_appli("PS");
  EXPECT_TRUE(starts().empty());
  launch_appli("PS");
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_TRUE(starts()[0].starts_with("spawn \"xdg-open plot.ps\"")) << starts()[0];
  EXPECT_EQ(plotvue_test::transcript_lines_with("Launch the PostScript viewer ?").size(), 2u);
}

// The documents and pages: the suite's documents in its docs folder, the public pages,
// the program's own pages its README; a user's site equal to a keyword opens the keyword's.
TEST_F(ToolsCommands, BrowserTargetsAndDocuments) {
  pv.pravon_path_name = "/opt/suite";
  const std::pair<const char*, std::string> cases[] = {
      {"pn_frame.htm", "/opt/suite/docs/pn_frame.htm"},
      {"Pravon_news.htm", "/opt/suite/docs/Pravon_news.htm"},
      {"ccp14", "http://www.ccp14.ac.uk/"},
      {"iucr_powder", "https://www.iucr.org/resources/commissions/powder-diffraction"},
      {"https://example.org/x", "https://example.org/x"},
  };
  for (const auto& [keyword, target] : cases) EXPECT_EQ(pvu_viewers::browser_target(keyword), target) << keyword;
  EXPECT_TRUE(pvu_viewers::browser_target("plotvue.htm").ends_with("README.md"));

  pv.web_site_address(1) = "ccp14";
  pv.system_browser = "";
  plot_test::call(1281);
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_TRUE(starts()[0].starts_with("spawn \"xdg-open http://www.ccp14.ac.uk/\"")) << starts()[0];

  // A PDF document without PRAVON: its bare name, said missing; file_name holds it.
  hl::clear_transcript();
  pv.pravon_getenv = false;
  hl::script().message_box(1);
  plot_test::call(1104);
  EXPECT_TRUE(has(boxes(), "pravon_manual.pdf doesn't exist !"));
  EXPECT_EQ(pv.file_name, "pravon_manual.pdf");
  EXPECT_TRUE(starts().empty());
}

// The indexing programs on their chosen input file; ITO's copied to ito_inp.dat (the last
// one chosen); SuperCell and any chosen program without a file.
TEST_F(ToolsCommands, IndexingAndChosenPrograms) {
  write_file("si.zuz04", "x");
  write_file("one.ito", "first\n");
  write_file("two.ito", "second\n");
  hl::script().file((dir_ / "si.zuz04").string());
  plot_test::call(98);
  hl::script().file((dir_ / "one.ito").string()).file((dir_ / "two.ito").string());
  plot_test::call(910);
  plot_test::call(910);
  plot_test::call(911);
  const std::string tool = program("tool");
  hl::script().file(tool);
  plot_test::call(915);
  const auto s = starts();
  ASSERT_EQ(s.size(), 5u);
  // (A program of the suite is found in the build's folders.)
  EXPECT_NE(s[0].find("wdikhot04 si.zuz04\" folder=\"./\""), std::string::npos) << s[0];
  EXPECT_TRUE(s[1].starts_with("spawn \"wito15\" folder=")) << s[1];
  EXPECT_TRUE(s[3].starts_with("spawn \"supercel\" folder=")) << s[3];
  EXPECT_TRUE(s[4].starts_with("spawn \"tool\" folder=")) << s[4];
  EXPECT_EQ(read_file("ito_inp.dat"), "second\n");
  EXPECT_EQ(pv.file_type.ZUZ, (dir_ / "si.zuz04").string());
}

// User programs: the log line of each (the third without a blank), the data tools that
// are waited for and whose result is loaded, the EXPO configuration, McMaille's lattice
// files, rawjoinw's hand-over file.
TEST_F(ToolsCommands, UserPrograms) {
  hl::settings().spawn_processes = true;  // real children: the waited-for tools
  pv.log_file = true;
  std::vector<std::string> logged;
  const auto log_lines = [&] {
    for (const auto& l : plotvue_test::transcript_lines_with("program defined by the user")) logged.push_back(l);
  };
  auto& users = pv.user_programs;
  const auto user = [&](int k, const std::string& name, const std::string& path, const char* kind, int args) {
    users(k) = {};
    users(k).name = name;
    users(k).path = path;
    users(k).run = {path, kind, args};
    pv.nb_user_progr = std::max(pv.nb_user_progr, k);
  };
  // pkscout: data.dat gives data.txt, read as format 2 after the tool has ended.
  user(1, "PKSCOUT", program("pkscout"), "DOS version (1)", 1);
  write_file("data.dat", "1 1\n");
  write_file("data.txt", "10.0 1.0 12.0\n5 7 6\n");
  hl::script().file((dir_ / "data.dat").string());
  plot_test::call(9901);
  log_lines();
  EXPECT_EQ(hl::script_errors(), 0);
  EXPECT_TRUE(has(starts(), "pkscout"));
  EXPECT_TRUE(pv.Lecture_ok);
  EXPECT_EQ(pv.file_name, (dir_ / "data.txt").string());
  EXPECT_EQ(pv.nombre_de_points(1), 3);

  // McMaille without its lattice files: said, not started.
  pv.log_file = true;  // (the reset before the load turned it off)
  user(3, "MCMAILLE", program("mcmaille"), "DOS version (1)", 1);
  hl::clear_transcript();
  hl::script().file((dir_ / "data.dat").string()).message_box(1);
  plot_test::call(9903);
  log_lines();
  EXPECT_TRUE(has(boxes(), "! cub.hkl file is missing in the current directory!"));
  EXPECT_TRUE(starts().empty());

  // EXPO named without a folder: its configuration is looked for here, nothing starts;
  // with a folder, the configuration names the working folder.
  user(2, "EXPO", "expo", "Windows version", 0);
  hl::clear_transcript();
  plot_test::call(9902);
  EXPECT_TRUE(starts().empty());
  program("expo/expo");
  write_file("expo/sirware.cfg", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
  user(2, "EXPO", (dir_ / "expo" / "expo").string(), "Windows version", 0);
  plot_test::call(9902);
  EXPECT_EQ(read_file("expo/sirware.cfg"), "one\n" + pv.data_directory + "\nexpo.in\nexpo.out\nfive\nsix\n");
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_NE(starts()[0].find("folder="), std::string::npos);

  // rawjoinw: the hand-over file; no sum_dat.tmp afterwards: nothing loaded, none made.
  pv.plotvue_path_name = dir_.string();
  user(4, "RAWJOIN", "rawjoinw", "Windows version", 0);
  program("rawjoinw");
  pv.file_name = "mpd.dat";
  pv.file_.MPD = true;
  hl::settings().spawn_processes = false;
  plot_test::call(9904);
  log_lines();
  EXPECT_EQ(read_file("m4b_mpd.tmp"), "mpd.dat\n");
  EXPECT_FALSE(fs::exists(dir_ / "sum_dat.tmp"));

  for (const char* line : {"\"> Run 1st program defined by the user: PKSCOUT\"",
                           "\"> Run 3rdprogram defined by the user: MCMAILLE\"",
                           "\"> Run 4th program defined by the user: RAWJOIN\""})
    EXPECT_TRUE(has(logged, line)) << line;
}
