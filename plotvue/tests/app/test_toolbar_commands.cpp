// The commands only toolbar buttons send: the X and Y window buttons, the reflection
// buttons' routes, the stepping through the patterns of a multi-pattern refinement and
// through the profile files of a folder, the opening of a profile file, the structure
// viewer.  The profile reader is the recording stand-in (a file that exists reads).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_fixture.h"
#include "plotvue_test_support.h"
#include "pvu_cont.h"
#include "pvu_log.h"
#include "pvu_toolbar.h"

namespace hl = realwin::headless;
using plotvue_params::pv;
using strings = std::vector<std::string>;

namespace {

class ToolbarCommands : public plot_test::plot_fixture {
 protected:
  static bool call(int number) {
    int window = 0, wparam = 0, lparam = 0;
    return rw_control(number, window, wparam, lparam);
  }
  static strings calls_with(const std::string& text) {
    strings out;
    for (const auto& c : plotvue_standins::standin_calls())
      if (c.find(text) != std::string::npos) out.push_back(c);
    return out;
  }
  // The profiles read since the last clear of the calls: each read ends with its reading
  // box in the "process" state, the reader having taken its file.
  static strings profiles_read() {
    strings out;
    for (const auto& c : plotvue_test::reading_box_calls())
      if (c == "create_reading_data_box process")
        out.push_back("lecture_rietveld_file " + pv.file_name + " format=" + std::to_string(pv.Num_file_format));
    return out;
  }
  // A logged run: the log file's lines after the command.
  void with_log() {
    pv.log_file = true;
    pv.log_file_name = (dir_ / "plotvue.log").string();
  }
  strings log_lines() {
    strings out;
    std::istringstream in(read_file("plotvue.log"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

}  // namespace

// Each button moves or resizes the requested window by a tenth of the window last
// drawn (here 10 high), in single precision; 2005 refuses to cross, 2008 widens downwards instead.
TEST_F(ToolbarCommands, WindowButtons) {
  struct {
    int command;
    float x0, x1, y0, y1;  // the window before
    float ex0, ex1, ey0, ey1;  // after
  } cases[] = {
      {2001, 20, 30, 0, 10, 10, 20, 0, 10},   {2002, 20, 30, 0, 10, 19, 29, 0, 10},
      {2003, 20, 30, 0, 10, 21, 31, 0, 10},   {2004, 20, 30, 0, 10, 90, 100, 0, 10},
      {2005, 20, 30, 0, 10, 21, 29, 0, 10},   {2005, 30, 20, 0, 10, 30, 20, 0, 10},
      {2006, 20, 30, 0, 10, 19, 31, 0, 10},   {2007, 20, 30, 0, 10, 10, 100, 0, 10},
      {2008, 20, 30, 0, 10, 20, 30, 0, 9},
      // The window last drawn was higher (10): the top would cross the bottom.
      {2008, 20, 30, 9.5f, 10, 20, 30, 8.5f, 10},
      {2009, 20, 30, 0, 10, 20, 30, 0, 11},   {2011, 20, 30, 0, 10, 20, 30, 1, 11},
      {2012, 20, 30, 0, 10, 20, 30, -1, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    pv.Xmini = 10, pv.Xmaxi = 100;
    pv.zoom_Xmin = c.x0, pv.zoom_Xmax = c.x1, pv.zoom_Ymin = c.y0, pv.zoom_Ymax = c.y1;
    pv.delta_x = c.x1 - c.x0, pv.delta_y = 10;
    pv.auto_first_grad_X = pv.auto_last_grad_X = pv.auto_first_grad_Y = pv.auto_last_grad_Y = false;
    const int before = pvu_plot::core.redraw_requests;
    pv.Lecture_ok = false;  // nothing loaded: the redraw stops at once
    pv.zoom = true;
    EXPECT_TRUE(call(c.command));
    const float got[4] = {pv.zoom_Xmin, pv.zoom_Xmax, pv.zoom_Ymin, pv.zoom_Ymax};
    EXPECT_EQ(pvu_plot::core.redraw_requests, before + 1);
    const float expected[4] = {c.ex0, c.ex1, c.ey0, c.ey1};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], expected[k], 1e-5f) << k;
    const bool x_button = c.command <= 2007;
    EXPECT_EQ(pv.auto_first_grad_X && pv.auto_last_grad_X, x_button);
    EXPECT_EQ(pv.auto_first_grad_Y && pv.auto_last_grad_Y, !x_button);
  }
}

// 2005 pressed again and again narrows the window by a fifth of the width last drawn,
// keeping its centre.
TEST_F(ToolbarCommands, RepeatedNarrowing) {
  ramp(1, 101);
  pv.zoom = true;
  pv.zoom_Xmin = 0, pv.zoom_Xmax = 100;
  dessin();
  for (float width : {80.0f, 64.0f, 51.2f}) {
    call(2005);
    EXPECT_NEAR(pv.zoom_Xmax - pv.zoom_Xmin, width, 1e-3f);
    EXPECT_NEAR(pv.zoom_Xmax + pv.zoom_Xmin, 100.0f, 1e-3f);
    EXPECT_NEAR(pv.delta_x, width, 1e-3f);
  }
}

// A window button ends a mouse tool; 2011 keeps the status text of the peak mode, the
// others clear it.
TEST_F(ToolbarCommands, WindowButtonsEndTheMouseMode) {
  ramp(1, 11);
  pv.zoom = true;
  for (int command : {2011, 2012}) {
    SCOPED_TRACE(command);
    pv.add_peaks = true;
    new_status();
    hl::clear_transcript();
    call(command);
    const std::string status = realwin::status_item_text(menu_module::status_bar[0]);
    EXPECT_EQ(status.starts_with("Mouse:"), command == 2011) << status;
    EXPECT_FALSE(plotvue_test::transcript_lines_with("release_mouse_events").empty());
  }
}

TEST_F(ToolbarCommands, NumberedProfileNames) {
  struct {
    const char* name;
    int n;
    const char* expected;
  } cases[] = {{"/runs/job_10.prf", 9, "/runs/job_9.prf"},
               {"/runs/job_9.prf", 10, "/runs/job_10.prf"},
               {"/runs/job.prf", 2, "2.prf"},
               {"/runs/my_job_1.PRF", 12, "/runs/my_job_12.PRF"}};
  for (const auto& c : cases) EXPECT_EQ(pvu_toolbar::numbered_profile_name(c.name, c.n), c.expected) << c.name;
}

// 2015 and 2016 through the patterns of a twelve-pattern refinement: the new file is read
// after a reset that keeps the counters; its name matches the folder's without regard to
// case; at the ends nothing happens, not even a log line.
TEST_F(ToolbarCommands, StepsThroughTheRefinedPatterns) {
  write_file("job_9.prf", plotvue_test::small_profile());
  write_file("job_11.PRF", plotvue_test::small_profile());
  struct {
    int command, from;
    const char* file;
    int now;
  } cases[] = {{2015, 10, "job_9.prf", 9}, {2016, 10, "job_11.PRF", 11}, {2016, 12, nullptr, 12},
               {2015, 1, nullptr, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " from " + std::to_string(c.from));
    with_log();  // the reset reads the settings again, without a log here
    pv.multi_pattern = true;
    pv.PN_NPATT = 12;
    pv.num_PN_NPATT = c.from;
    pv.multi_prf_in_folder = false;  // a read lists the folder's profiles: not stepped through here
    pv.data_file(1).name = (dir_ / ("job_" + std::to_string(c.from) + ".prf")).string();
    plotvue_standins::standin_calls().clear();
    realwin::headless::clear_transcript();
    const auto logged = log_lines().size();
    call(c.command);
    EXPECT_EQ(pv.num_PN_NPATT, c.now);
    EXPECT_EQ(pv.PN_NPATT, 12);
    const auto reads = profiles_read();
    if (c.file == nullptr) {
      EXPECT_TRUE(reads.empty());
      EXPECT_EQ(log_lines().size(), logged);
      continue;
    }
    EXPECT_TRUE(pv.multi_pattern);
    EXPECT_EQ(reads, strings{"lecture_rietveld_file " + (dir_ / c.file).string() + " format=101"});
    const auto lines = log_lines();
    ASSERT_GE(lines.size(), logged + 2);
    EXPECT_EQ(lines[logged + 1], c.command == 2015 ? " > Load previous PRF file" : " > Load next PRF file");
  }
}

// Through the profile files of a folder: the list holds the names of the files in the
// working folder, and a read lists the folder again (its two files here); a missing file
// is told and the display stays reset.
TEST_F(ToolbarCommands, StepsThroughTheFolderAndWarns) {
  const std::string a = write_file("run/a.prf", plotvue_test::small_profile());
  write_file("run/c.prf", plotvue_test::small_profile());
  const auto listed = [&](int index) {
    pv.data_directory = (dir_ / "run").string() + "/";
    pv.multi_prf_in_folder = true;
    pv.nb_prf_in_folder = 3;
    pv.prf_file_name.allocate(3);
    pv.prf_file_name(1) = "a.prf";
    pv.prf_file_name(2) = "b.prf";
    pv.prf_file_name(3) = "c.prf";
    pv.index_prf = index;
  };
  listed(2);
  call(2015);
  EXPECT_EQ(profiles_read(), strings{"lecture_rietveld_file " + a + " format=101"});
  EXPECT_EQ(pv.nb_prf_in_folder, 2);
  EXPECT_EQ(pv.index_prf, 1);
  EXPECT_TRUE(pv.multi_prf_in_folder);
  plotvue_standins::standin_calls().clear();
  realwin::headless::clear_transcript();
  call(2015);
  EXPECT_TRUE(profiles_read().empty());
  listed(1);
  call(2016);
  EXPECT_EQ(pv.index_prf, 2);
  EXPECT_TRUE(profiles_read().empty());
  // The transcript names the files of its folder without the folder.
  EXPECT_EQ(plotvue_test::transcript_lines_with(" ! The run/b.prfdoesn't exist !").size(), 1u);
}

// 2017: the open dialog on the profile files; a choice is read and sets the working
// folder; a cancel leaves the reset display.
TEST_F(ToolbarCommands, OpensAProfileFile) {
  const std::string path = write_file("run/corundum.prf", plotvue_test::small_profile());
  ramp(1, 5);
  hl::script().cancel();
  call(2017);
  EXPECT_EQ(pv.Npat, 0);
  EXPECT_TRUE(pv.prof_fit_type.Pravon);
  EXPECT_TRUE(profiles_read().empty());
  EXPECT_FALSE(plotvue_test::transcript_lines_with("\"Select a Pravon .PRF file:\"").empty());
  hl::script().file(path);
  call(2017);
  EXPECT_EQ(profiles_read(), strings{"lecture_rietveld_file " + path + " format=101"});
  EXPECT_EQ(pv.scroll_name.rietveld, path);
  EXPECT_EQ(pv.fichier_reduit, "corundum.prf");
  EXPECT_EQ(std::filesystem::path(pv.data_directory), std::filesystem::path((dir_ / "run").string() + "/"));
  EXPECT_EQ(pv.sup, 0);
}

// The reflection buttons go to the scan series, the cyclic refinement's list or the plot;
// 2020 starts the structure viewer on a file the user picks; 2018 is no command.
TEST_F(ToolbarCommands, OtherButtons) {
  pv.file_.PNCYC_hkl = true;
  pv.PNCYC.nb_ref = 2;
  pv.PNCYC.selected_hkl = 1;
  call(2013);
  EXPECT_EQ(pv.PNCYC.selected_hkl, 1);
  call(2014);
  EXPECT_EQ(pv.PNCYC.selected_hkl, 2);
  call(2020);
  EXPECT_EQ(plotvue_test::transcript_lines_with("get_open_file_name \"Select Pn_studio file\"").size(), 1u);
  hl::clear_transcript();
  call(2018);
  EXPECT_EQ(plotvue_test::transcript_lines_with("Command not yet implemented").size(), 1u);
}
