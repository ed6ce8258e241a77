// The command line as a process: each list of arguments gives the message shown, or the
// reader called with its format and a window drawn.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::run;

class CommandLine : public plotvue_test::scratch_test {
 protected:
  // Runs plotvue in the folder "run" with the bundled settings (.dat 1, .prf 101) and the
  // arguments; returns what it printed and the transcript.
  void start(const std::vector<std::string>& arguments, std::string& out, std::string& transcript) {
    write_file("run/plotvue.set", read_file(std::string(EXAMPLES_DIR) + "/plotvue.set"));
    std::string command = "cd '" + (dir_ / "run").string() + "' && PLOTVUE=\"$PWD\" REALWIN_BACKEND=headless "
                          "REALWIN_TRANSCRIPT=transcript.txt '" PLOTVUE_BINARY "'";
    for (const auto& a : arguments) command += " '" + a + "'";
    command += " > out.txt 2>&1";
    EXPECT_EQ(run(command), 0);
    out = read_file("run/out.txt");
    transcript = read_file("run/transcript.txt");
  }
};

TEST_F(CommandLine, ArgumentsToReaderOrMessage) {
  write_file("run/scan.XYE", "10 1\n");
  write_file("run/scan.001", "10 1\n");
  write_file("run/RUN.PRF", plotvue_test::small_profile());
  write_file("run/run.dat", "10 1\n");
  write_file("run/lastrun.dat", "10 1\n");
  write_file("run/last.pgf", "# >>>>>>>> PATTERN #: 1\n# NUMBER OF POINTS : 2\n# DATA: X Y\n1 2\n3 4\n# END OF FILE\n");
  write_file("run/mix.ass", "250.0 625.0\n");
  write_file("run/refined.seq", "x\n");
  write_file("run/data.v2/run", "x\n");
  write_file("run/name with blanks.xy", "10 1\n");
  write_file("run/a.xy", "10 1\n");
  write_file("run/b.xy", "10 1\n");
  write_file("run/list.buf", "a.xy\nb.xy\nmissing.xy\n");
  // The bundled refinement example's data reach the pattern reader through the .dat default.
  write_file("run/corundum.dat", read_file(std::string(EXAMPLES_DIR) + "/../corundum/corundum.dat"));
  write_file("run/si_cu.xy", read_file(std::string(EXAMPLES_DIR) + "/si_cu.xy"));
  const std::string run_dir = (dir_ / "run").string();
  struct {
    std::vector<std::string> arguments;
    const char* shown;  // a message-box text, or a line printed ("plotvue: dessin": read and drawn)
  } cases[] = {
      {{"scan.XYE"}, "start_autopaint"},
      {{"scan.001"}, "message_box \"! Erroneous format: 0 points (400 or 800 expected) !\""},
      {{"RUN.PRF"}, "start_autopaint"},
      {{"run.dat"}, "start_autopaint"},
      {{"corundum.dat"}, "start_autopaint"},
      {{"si_cu.xy"}, "start_autopaint"},
      {{"lastrun.dat"}, "start_autopaint"},
      {{"last"}, "start_autopaint"},
      {{"LAST"}, "start_autopaint"},
      {{"Last"}, "message_box \"! No extension in the data file name !\""},
      {{"data.v2/run"}, "message_box \"! No extension in the data file name !\""},
      {{"missing.xy"}, "message_box \" ==> missing.xy does not exist in the current directory\" title=\"WARNING:\""},
      {{"scan.001", "53"}, "message_box \"! No data read from the scan.001 file !\""},
      {{"53", "scan.001", "2"}, "message_box \"! No data read from the scan.001 file !\""},
      {{"name with blanks.xy", "1"}, "start_autopaint"},
      {{"scan.001", "15"}, "message_box \"! Erroneous Plotvue format number !\""},
      {{"mix.ass", "203"}, "start_autopaint"},
      {{"refined.seq"}, "message_box \"! Erroneous format in command line !\""},
      {{"refined.seq", "-2"}, "message_box \"! Erroneous Plotvue format number !\""},
      {{"scan.001", "x"}, "message_box \"! Problem in reading the arguments !\""},
      {{"list.buf", "1"}, "message_box \"! ERROR OPENING THE missing.xy FILE !\""},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.arguments) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    std::string out, transcript;
    start(c.arguments, out, transcript);
    std::string shown = c.shown;
    if (const auto at = shown.find("RUN/"); at != std::string::npos) shown.replace(at, 3, run_dir);
    EXPECT_NE((out + transcript).find(shown), std::string::npos) << out << transcript.substr(0, 2000);
    const bool read = shown == "start_autopaint" || shown.starts_with("plotvue:");
    // A file read draws and opens the window once; a refusal opens the empty window.
    EXPECT_EQ(transcript.find("start_autopaint") != std::string::npos, read) << out;
    EXPECT_EQ(transcript.find("create_main_window") != std::string::npos, true);
  }
}

// The bundled refinement example run by the refinement program: the profile file it writes
// reaches the refinement-profile reader through the .prf default (format 101).
TEST_F(CommandLine, TheProfileOfARefinementRunReachesItsReader) {
  const std::string example = std::string(EXAMPLES_DIR) + "/../corundum/";
  write_file("run/corundum.pcr", read_file(example + "corundum.pcr"));
  write_file("run/corundum.dat", read_file(example + "corundum.dat"));
  ASSERT_EQ(run("cd '" + (dir_ / "run").string() + "' && '" PRAVON_BINARY "' corundum < /dev/null > pravon.txt 2>&1"), 0)
      << read_file("run/pravon.txt");
  ASSERT_TRUE(std::filesystem::is_regular_file(dir_ / "run" / "corundum.prf"));
  // A second profile in the folder: the previous/next buttons come with the main window.
  write_file("run/other.PRF", read_file("run/corundum.prf"));
  std::string out, transcript;
  start({"corundum.prf"}, out, transcript);
  EXPECT_EQ(transcript.find("kit error"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("message_box"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("start_autopaint"), std::string::npos) << out;
}
