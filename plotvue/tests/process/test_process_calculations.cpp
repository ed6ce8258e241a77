// The bundled calculations script on the silicon example, run by the program as a
// process: the X scales there and back, the smoothed and filtered curves, silicon's cell
// volume and the F d -3 m listing (sg.out gone at the end).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;

namespace {

class ExampleCalculations : public plotvue_test::scratch_test {};

TEST_F(ExampleCalculations, ScalesCurvesCellAndSpaceGroup) {
  for (const char* f : {"plotvue.set", "si_cu.xy", "calculations.script"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  const std::string command = plotvue_in((dir_ / "run").string(), "si_cu.xy", "calculations.script");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  const std::string log = read_file("run/plotvue.log");
  std::size_t at = 0;
  for (const char* line : {" > Plot in Q space\n", " > Plot in d space\n", " > Plot in 2Theta/tof/energy space\n",
                           " > Plot smoothed curve\n", "smoothed_curve with  3 iterations:\n",
                           " > Plot Fourier filtered curve\n", "smoothed_curve with a window of  8 points\n",
                           " > Unit cell volume calculation\n", " > Get space group informations\n"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  const std::string transcript = read_file("run/transcript.txt");
  EXPECT_NE(transcript.find(">>>> VOLUME (A3) =         160.181"), std::string::npos);
  EXPECT_NE(transcript.find("file=\"sg.out\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run" / "sg.out"));
}

}  // namespace
