// The bundled silicon example exported by the program run headless as a process: the
// PostScript, HPGL and bitmap commands answered by a script (the transcript of the three
// exports is a golden), and the three files read back by Ghostscript, hp2xx and a BMP
// header check (the outside programs skipped where they are not installed).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "plotvue_test_support.h"
#include "process_support.h"

using process_test::plotvue_in;
using process_test::run;

namespace {

class ExampleOutputs : public plotvue_test::scratch_test {};

TEST_F(ExampleOutputs, SiliconPlotAsPostScriptHpglAndBitmap) {
  for (const char* f : {"plotvue.set", "si_cu.xy"})
    write_file(std::string("run/") + f, read_file(std::string(EXAMPLES_DIR) + "/" + f));
  write_file("run/script.txt",
             "command 1191\ndialog 1\nfile \"si_cu\"\nmessage_box 1\ndialog 7\n"
             "command 1192\ndialog 1\nfile \"si_cu\"\nmessage_box 1\ndialog 7\n"
             "command 1193\nfile \"si_cu\"\nmessage_box 1\ndialog 7\n");  // the viewers declined
  const std::string command = plotvue_in((dir_ / "run").string(), "si_cu.xy", "script.txt");
  ASSERT_EQ(run(command), 0) << read_file("run/out.txt");
  // The exports' part of the transcript, the bitmap's temporary name masked.
  const std::string transcript = read_file("run/transcript.txt");
  const std::size_t from = transcript.find("rw_control 1191");
  ASSERT_NE(from, std::string::npos);
  const std::string exports =
      std::regex_replace(transcript.substr(from), std::regex("\"\\.si_cu\\.BMP\\.[0-9]+\\.tmp\""), "\"<temporary>\"");
  plotvue_test::expect_golden("si_cu_exports.txt", exports + read_file("run/out.txt"));

  const std::string eps = read_file("run/si_cu.EPS"), hgl = read_file("run/si_cu.HGL"), bmp = read_file("run/si_cu.BMP");
  EXPECT_TRUE(eps.starts_with("%!PS-Adobe-1.0\n"));
  EXPECT_TRUE(eps.ends_with("%%EOF\n"));
  EXPECT_TRUE(hgl.starts_with(" IN; PS4;SP1;RO 0;\n"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);  // bits per pixel
  EXPECT_EQ(bmp.size(), 54u + 1024u * 3u * 768u);      // 1024 x 768, rows of whole words
  const auto run_dir = (dir_ / "run").string();
  if (std::filesystem::exists("/usr/bin/gs")) {
    EXPECT_EQ(run("cd '" + run_dir + "' && /usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 "
                  "-sPAPERSIZE=letter -sOutputFile=eps.png si_cu.EPS > gs.txt 2>&1"),
              0)
        << read_file("run/gs.txt");
  }
  if (std::filesystem::exists("/usr/bin/hp2xx")) {
    EXPECT_EQ(run("cd '" + run_dir + "' && /usr/bin/hp2xx -q -m png -t -f hgl.png si_cu.HGL > hp2xx.txt 2>&1"), 0)
        << read_file("run/hp2xx.txt");
  }
}

}  // namespace
