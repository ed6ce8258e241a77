// pravon.tmp and the boxes that write it: the state of its first line, the stop request,
// the question and waiting boxes, which end when the state changes, the box is closed or
// the file is gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plot_fixture.h"
#include "pvu_stop_box.h"

namespace {

namespace fs = std::filesystem;
namespace hl = realwin::headless;
using plotvue_params::pv;

class StopBox : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    pv.data_directory = dir_.string() + "/";
    pvu_stop_box::poll_pause_ms = 1;
    pvu_stop_box::poll_limit_seconds = 5;
  }
};

// The state codes of the first line, and where the file is.
TEST_F(StopBox, StateOfTheFirstLine) {
  EXPECT_EQ(pravon_tmp_file(), (dir_ / "pravon.tmp").string());
  EXPECT_EQ(lecture_pravon_tmp(), 0);  // no file
  const std::pair<const char*, int> rows[] = {
      {"WAITING COMMAND\n", 0},
      {"   WAITING COMMAND   \r\nPRAVON STOP REQUIRED\n", 0},
      {"NORMAL END OF PRAVON\n", 1},
      {"PRAVON INTERRUPTED\n", -1},
      {"Error on Intensity, check your instr parameter\n", -1},
      {"PRAVON STOP REQUIRED\n", -1},
      {"", -1},
      {"\n", -1},
  };
  for (const auto& [text, state] : rows) {
    write_file("pravon.tmp", text);
    EXPECT_EQ(lecture_pravon_tmp(), state) << '"' << text << '"';
  }
  pv.pravon_getenv = true;
  pv.pravon_path_name = (dir_ / "suite").string();
  EXPECT_EQ(pravon_tmp_file(), (dir_ / "suite/pravon.tmp").string());
}

// The stop box: two calls leave one box; its button writes the request and closes it; the
// request with no box open only writes.
TEST_F(StopBox, StopBoxAndRequest) {
  stop_dialog_box();
  const int first = pv.stop_box;
  EXPECT_EQ(read_file("pravon.tmp"), "WAITING COMMAND\n");
  stop_dialog_box();
  EXPECT_FALSE(realwin::window_exists(first));
  EXPECT_TRUE(realwin::window_exists(pv.stop_box));
  hl::script().press_button("Stop Pravon", 1);
  realwin::temporary_yield();
  EXPECT_EQ(read_file("pravon.tmp"), "PRAVON STOP REQUIRED\n");
  EXPECT_EQ(pv.stop_box, 0);
  EXPECT_EQ(lecture_pravon_tmp(), -1);

  fs::remove(dir_ / "pravon.tmp");
  stop_refinement();
  EXPECT_EQ(read_file("pravon.tmp"), "PRAVON STOP REQUIRED\n");
}

// The question: its Stop button ends the wait with the request written; its Close button
// ends it with the file still waiting; an unwritable file ends it at once.
TEST_F(StopBox, TheQuestionWaitsUntilSomethingChanges) {
  hl::script().press_button("Stop Pravon refinement ?", 1);
  stop_refinement_dialog_box();
  EXPECT_EQ(read_file("pravon.tmp"), "PRAVON STOP REQUIRED\n");
  EXPECT_EQ(hl::find_window("Stop Pravon refinement ?"), 0);

  hl::script().press_button("Stop Pravon refinement ?", 2);
  stop_refinement_dialog_box();
  EXPECT_EQ(read_file("pravon.tmp"), "WAITING COMMAND\n");
  EXPECT_EQ(hl::find_window("Stop Pravon refinement ?"), 0);

  pv.data_directory = (dir_ / "no such folder").string() + "/";
  hl::clear_transcript();
  stop_refinement_dialog_box();  // returns: the file is not there
  EXPECT_EQ(pv.stop_box, 0);
  EXPECT_FALSE(plotvue_test::transcript_lines_with("File not written").empty());
}

// The waiting box: its button closes every box and ends the wait; a state that nothing
// changes ends the wait when the time is up.
TEST_F(StopBox, TheWaitingBoxEndsOnItsButtonOrItsTime) {
  stop_dialog_box();
  hl::script().press_button("Plotvue", 1);
  write_file("pravon.tmp", "WAITING COMMAND\n");
  waiting_box();
  EXPECT_EQ(pv.stop_box, 0);
  EXPECT_EQ(pv.wait_box, 0);

  pvu_stop_box::poll_limit_seconds = 0.05;
  write_file("pravon.tmp", "WAITING COMMAND\n");
  waiting_box();
  EXPECT_EQ(pv.wait_box, 0);
}

}  // namespace
