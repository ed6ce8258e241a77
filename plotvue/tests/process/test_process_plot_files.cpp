// The bundled silicon example saved as a plot-description file (.pgf) and a plot-settings
// file (.pvu) by the program run as a process, and opened again: from the file the exit
// saved ("plotvue last") and from the .pvu file, the plot is drawn as it was.
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fortio.h"

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;
using process_test::last_recording;
using process_test::joined;

namespace {

class PlotFilesProcess : public plotvue_test::scratch_test {
 protected:
  // Runs the program in the run folder with the script and arguments; its transcript.
  std::string start(const std::string& script, const std::string& arguments) {
    write_file("run/script.txt", script);
    EXPECT_EQ(run(plotvue_in((dir_ / "run").string(), arguments, "script.txt")), 0) << read_file("run/out.txt");
    return read_file("run/transcript.txt");
  }
};

TEST_F(PlotFilesProcess, SiliconPlotSavedAndOpenedAgain) {
  for (const char* f : {"plotvue.set", "si_cu.xy"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string run_dir = (dir_ / "run").string();
  // Both files saved from the menu (names without extension), then the window closed.
  const std::string saved = start("command 1142\nfile \"" + run_dir + "/si_cu\"\nmessage_box 1\n"
                                  "command 1141\nfile \"" + run_dir + "/si_cu\"\nmessage_box 1\nclose\nmessage_box 6\n",
                                  "si_cu.xy");
  EXPECT_NE(saved.find("message_box \"si_cu.PGF file has been created\""), std::string::npos);
  EXPECT_NE(saved.find("message_box \"si_cu.PVU file has been created\""), std::string::npos);
  const std::string drawn = joined(last_recording(saved));
  ASSERT_FALSE(drawn.empty());
  const std::string pgf = read_file("run/si_cu.PGF");
  EXPECT_EQ(read_file("run/last.pgf"), pgf);  // the plot at exit is the plot saved
  plotvue_test::expect_golden("plot_files/si_cu.pgf", pgf);
  // The folder line (the folder in 256 columns) masked.
  std::string pvu = read_file("run/si_cu.PVU");
  const std::size_t folder = pvu.find("[Data directory]:");
  ASSERT_NE(folder, std::string::npos);
  EXPECT_EQ(fortio::trim(pvu.substr(folder + 34, pvu.find('\n', folder) - folder - 34)), run_dir + "/");
  pvu.replace(folder + 34, pvu.find('\n', folder) - folder - 34, "<folder>/");
  plotvue_test::expect_golden("plot_files/si_cu.pvu", pvu);

  // "plotvue last": the plot the exit saved, drawn as it was.
  EXPECT_EQ(joined(last_recording(start("", "last"))), drawn);
  // The .pvu file opened from the menu: the data file read again, the same plot.
  EXPECT_EQ(joined(last_recording(start("command 106\nfile \"" + run_dir + "/si_cu.PVU\"\n", ""))), drawn);
}

}  // namespace
