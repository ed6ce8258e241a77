// The command line in process: the extension table, the accepted numbers, the user
// defaults of the settings and where "last" looks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_cmd.h"
#include "pvu_ini.h"

using plotvue_params::pv;

class CommandLineFormats : public plotvue_test::scratch_test {};

TEST_F(CommandLineFormats, ExtensionTable) {
  pv.my_cmd_line_default_format_dat = 7;
  pv.my_cmd_line_default_format_uxd = 56;
  pv.my_cmd_line_default_format_prf = 101;
  struct {
    const char* name;
    int format;
  } cases[] = {
      {"a.xy", 1},      {"a.XYE", 1},     {"a.int", 1},    {"a.sub", 2},     {"a.sim", 2},
      {"a.DAT", 7},     {"a.uxd", 56},    {"a.cpi", 12},   {"a.udf", 13},    {"a.xrdml", 13},
      {"a.k2r", 52},    {"a.mpd", 53},    {"a.001", 54},   {"a.xrf", 100},   {"a.Prf", 101},
      {"a.pat", 103},   {"a.gra", 104},   {"a.mic", 201},  {"a.whp", 202},   {"a.ass", 203},
      {"a.pgf", -1},    {"a.seq", -2},    {"a.txt", -99},  {"noext", -99},   {"dir.v2/noext", -99},
      {"x.y.csv", 13},  {"a.jcp  ", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int format = -99;
    get_numero_format(c.name, format);
    EXPECT_EQ(format, c.format);
  }
  int f = 0;
  get_numero_format("scan.csv", f);
  EXPECT_TRUE(pv.PAN_file.CSV && !pv.PAN_file.UDF && !pv.PAN_file.JCP && !pv.PAN_file.XRDML);
}

TEST_F(CommandLineFormats, AcceptedNumbers) {
  for (int n = -5; n <= 300; ++n) {
    int flag = -1;
    test_format(n, flag);
    const bool expected = n == -1 || (n >= 1 && n <= 14) || (n >= 51 && n <= 57) || (n >= 100 && n <= 104) ||
                          (n >= 201 && n <= 203);
    EXPECT_EQ(flag, expected ? 1 : 0) << n;
  }
}

// The user default of .dat: 0 warns, a number without a reader opens an empty window.
TEST_F(CommandLineFormats, UserDefaultsOfTheSettings) {
  start_plotvue();
  write_file("run.dat", "10 1\n");
  pv.my_cmd_line_default_format_dat = 0;
  ligne_commande({"run.dat"});
  EXPECT_FALSE(pv.run_Plotvue_by_command_line);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Undetermined format").size(), 1u);
  pv.my_cmd_line_default_format_dat = 20;
  plotvue_standins::standin_calls().clear();
  ligne_commande({"run.dat"});
  EXPECT_TRUE(pv.run_Plotvue_by_command_line);
  EXPECT_TRUE(plotvue_standins::standin_calls().empty());
  EXPECT_EQ(plotvue_test::transcript_lines_with("start_autopaint").size(), 1u);
  EXPECT_EQ(pv.Npat, 0);
}

// With PLOTVUE unset "last" opens last.pgf of the current folder, where the exit put it.
TEST_F(CommandLineFormats, LastIsInTheCurrentFolderWithoutPlotvue) {
  start_plotvue();
  write_file("last.pgf", "# >>>>>>>> PATTERN #: 1\n# NUMBER OF POINTS : 2\n# DATA: X Y\n1 2\n3 4\n# END OF FILE\n");
  ligne_commande({"last"});
  EXPECT_TRUE(pv.run_Plotvue_by_command_line);
  EXPECT_EQ(pv.Npat, 1);
  EXPECT_EQ(pv.nombre_de_points(1), 2);
  EXPECT_EQ(last_pgf_path(), "last.pgf");
}

// A list whose second file cannot be read: nothing stays loaded and the normal start follows.
TEST_F(CommandLineFormats, ListStopsAtTheFirstUnreadableFile) {
  start_plotvue();
  write_file("a.xy", "10 1\n");
  write_file("c.xy", "10 1\n");
  write_file("runs.buf", "a.xy\nmissing.xy\nc.xy\n");
  ligne_commande({"runs.buf", "1"});
  EXPECT_FALSE(pv.run_Plotvue_by_command_line);
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_EQ(plotvue_test::transcript_lines_with("message_box \"! ERROR OPENING THE missing.xy FILE !\"").size(), 1u);
  EXPECT_EQ(pv.data_file(1).title, "a.xy");
}
