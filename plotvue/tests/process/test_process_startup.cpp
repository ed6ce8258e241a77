// The program as a process, headless: the start-up's message boxes, the settings file it
// chooses and the log it leaves; and the indexing program reading a settings file the
// writer wrote.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "process_support.h"
#include "pvu_ini.h"
#include "pvu_set.h"

using plotvue_params::pv;

using process_test::run;

namespace {

// Runs a command in the current folder; its exit status (-1 when it did not exit).
}  // namespace

class Process : public plotvue_test::scratch_test {};

TEST_F(Process, StartUpWithAndWithoutTheEnvironment) {
  // The log of a run that opens the window and leaves at once (the headless kit's clock).
  const char* header =
      " \n \n  ******************************************\n"
      "  *                Plotvue                 *\n"
      "  *  a graphic tool for powder diffraction *\n"
      "  *  Tess crystallography suite 1.0        *\n"
      "  ******************************************\n \n"
      "  Date: 01/01/2000     Time: 12:00:00\n \n";
  struct {
    const char* name;
    bool plotvue, pravon, settings_here;
    const char* golden;  // transcript
    const char* log;     // the log left in the current folder ("" none)
  } cases[] = {
      {"PLOTVUE names the example's folder", true, true, true, "transcript_plotvue_set.txt",
       header},
      {"PLOTVUE set, PRAVON unset", true, false, true, "transcript_plotvue_set.txt",
       header},
      {"PLOTVUE unset, settings in the current folder", false, true, true,
       "transcript_plotvue_unset.txt",
       header},
      {"PLOTVUE unset, no settings", false, false, false, "transcript_no_settings.txt", ""},
      {"PLOTVUE set, settings in its folder only", true, false, false, "transcript_plotvue_folder.txt",
       header},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto home = dir_ / "home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    if (c.settings_here)
      std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/plotvue.set", home / "plotvue.set");
    // The program's folder apart from the current one: its settings are found there.
    const bool apart = !c.settings_here && c.plotvue;
    const auto program_folder = apart ? home / "program" : home;
    if (apart) {
      std::filesystem::create_directories(program_folder);
      std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/plotvue.set", program_folder / "plotvue.set",
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove(program_folder / "plotvue.log");
    }
    write_file("home/plotvue.log", "the previous run\n");
    std::string env = "REALWIN_BACKEND=headless REALWIN_TRANSCRIPT=transcript.txt ";
    env += c.plotvue ? "PLOTVUE='" + program_folder.string() + "' " : "PLOTVUE= ";
    env += c.pravon ? "PRAVON=/opt/pravon/ " : "PRAVON= ";
    const std::string command =
        "cd '" + home.string() + "' && " + env + "'" + PLOTVUE_BINARY + "' > out.txt 2>&1";
    EXPECT_EQ(run(command), 0) << read_file("home/out.txt");
    const std::string golden = std::string(PLOTVUE_DATA) + "/" + c.golden;
    if (std::getenv("PLOTVUE_WRITE_GOLDEN")) write_file(golden, read_file("home/transcript.txt"));
    EXPECT_EQ(read_file("home/transcript.txt"), read_file(golden));
    EXPECT_EQ(read_file("home/out.txt"), "");
    if (apart)
      EXPECT_EQ(read_file((program_folder / "plotvue.log").string()),
                c.log);
    else if (*c.log)
      EXPECT_EQ(read_file("home/plotvue.log"), c.log);
    else
      EXPECT_EQ(read_file("home/plotvue.log"), "the previous run\n");
  }
}

// The indexing program takes its default U, V, W from the settings the writer wrote.
TEST_F(Process, IndexingProgramReadsTheWrittenResolution) {
  start_plotvue();
  pv.my_U = 0.0123f, pv.my_V = -0.0045f, pv.my_W = 0.0067f, pv.my_X = 0.5f;
  std::string text;
  for (const auto& line : plotvue_set_lines()) text += line + "\n";
  write_file("pv/plotvue.set", text);
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/../indexing/si.zuz04", dir_ / "si.zuz04");
  // Create the refinement files, choose "my X-Ray diffractometer", cancel its U, V, W.
  write_file("answers.txt", "dialog 6 press 2\ndialog 1 value 4 1\ndialog 2\ndialog 0 press 3\n");
  const std::string command = "REALWIN_BACKEND=headless REALWIN_SCRIPT=answers.txt "
                              "REALWIN_TRANSCRIPT=transcript.txt PLOTVUE='" +
                              (dir_ / "pv").string() + "' '" + WDIKHOT04 + "' si.zuz04 > out.txt 2>&1";
  EXPECT_EQ(run(command), 0) << read_file("out.txt");
  const std::string t = read_file("transcript.txt");
  const std::size_t dialog = t.find("dialog_box \"Enter U,V,W instrumental resolution parameters:\"");
  ASSERT_NE(dialog, std::string::npos) << t;
  const std::string shown = t.substr(dialog, 400);
  EXPECT_NE(shown.find("edit \"\" text=\"0.0123\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"-0.0045\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"0.0067\""), std::string::npos) << shown;
}

// Menu commands of a run reach the program's own dispatcher (not the kit's default, which
// handles nothing): Reset writes its log line, and a number without a command gets the
// default answer.
TEST_F(Process, MenuCommandsReachTheProgramsDispatcher) {
  write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
  write_file("run/script.txt", "command 115\ncommand 7000\nmessage_box 1\n");
  ASSERT_EQ(run("cd '" + (dir_ / "run").string() + "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless "
                "REALWIN_SCRIPT=script.txt REALWIN_TRANSCRIPT=transcript.txt '" PLOTVUE_BINARY "' > out.txt 2>&1"),
            0)
      << read_file("run/out.txt");
  const std::string transcript = read_file("run/transcript.txt");
  EXPECT_NE(transcript.find("rw_control 115 -> true"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("message_box \"Command not yet implemented\" title=\"default\""), std::string::npos);
  const std::string log = read_file("run/plotvue.log");
  EXPECT_NE(log.find(" \n > Reset all the arrays and initialize parameters\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" => WARNING: Command not yet implemented !\n \n"), std::string::npos) << log;
}
