// The script's text format, and a windowed program run as a process on the headless
// backend: its script and transcript files named in the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::HasSubstr;

namespace {
std::vector<std::string> dispatched;
}

bool rw_control(int& command, int&, int&, int&) {
  dispatched.push_back(std::to_string(command));
  if (command == 101) {
    std::string file;
    dispatched.push_back(get_open_file_name(file, "Open", "", {}) ? file : "cancel");
    std::vector<dialog_item> items(3);
    set_dialog_item(items[0], item_edit, "", "1");
    set_dialog_item(items[1], item_tick, "", "", 0);
    set_dialog_item(items[2], item_ok, "OK");
    const int r = dialog_box(items, "values");
    dispatched.push_back(std::to_string(r) + " " + items[0].text + " " + std::to_string(items[1].value));
    std::string line;
    read_scroll_line(main_window(), line);
    dispatched.push_back(line);
    dispatched.push_back(std::to_string(choose_color("colour")));
    dispatched.push_back(std::to_string(message_box("sure?", "q", mb_yes_no)));
  }
  return !realwin_knows_command(command);
}

namespace {

TEST(Script, TheTextFormatDrivesARun) {
  headless::reset();
  dispatched.clear();
  const bool ok = headless::script().load(
      "# a run\n"
      "command 101\n"
      "file \"data/run 12.dat\"\n"
      "dialog 1 text 1 \"2.5\" value 2 1 press 3\n"
      "typed_line \"caf\\xE9 \\\"x\\\"\"\n"
      "colour 255\n"
      "message_box 6   # yes\n"
      "\n"
      "key_down 65\n"
      "close\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(headless::script().size(), 8u);
  std::vector<menu_item> none;
  create_main_window("run", none, {}, {}, 0, 0, 0.5, 0.5, 0, 0, 0, {}, {}, style_scroll_text);
  realwin_loop();
  EXPECT_THAT(dispatched, ::testing::ElementsAre("101", "data/run 12.dat", "1 2.5 1", "caf\xE9 \"x\"",
                                                 "255", "6", "16640"));
  EXPECT_EQ(main_window(), 0);
  EXPECT_EQ(headless::script_errors(), 0);
}

TEST(Script, LinesThatCannotBeReadAreScriptErrors) {
  headless::reset();
  EXPECT_FALSE(headless::script().load("command\nmouse 512 1\nfly 3\ntyped_line \"open\nprint maybe\n"
                                       "dialog 1 text x \"y\"\ncommand 5\n"));
  EXPECT_EQ(headless::script_errors(), 6);
  EXPECT_EQ(headless::script().size(), 1u);  // the one good line is kept
  EXPECT_THAT(headless::transcript_text(), HasSubstr("script error: line 3 not understood: \"fly 3\""));
  EXPECT_FALSE(headless::script().load_file("no/such/script.txt"));
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Script, AWindowedProgramRunsAsAProcessFromItsScriptFile) {
  headless::reset();
  std::ofstream("demo.script") << "command 201          # draw the plot\n"
                                  "mouse 4096 448 215    # the coordinates follow the pointer\n"
                                  "command 301          # the grid: redrawn\n"
                                  "command 7000\n"
                                  "message_box 1\n"
                                  "command 16385        # Exit asks first\n"
                                  "message_box 6\n";
  std::remove("demo.transcript");
  setenv("REALWIN_SCRIPT", "demo.script", 1);
  setenv("REALWIN_TRANSCRIPT", "demo.transcript", 1);
  const spawn_result r = spawn(REALWIN_DEMO, {"--headless"}, true);
  unsetenv("REALWIN_SCRIPT");
  unsetenv("REALWIN_TRANSCRIPT");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  const std::string t = read_file("demo.transcript");
  EXPECT_THAT(t, HasSubstr("initialize_realwin headless\n"));
  EXPECT_THAT(t, HasSubstr("create_main_window 5 \"RealWin demo [a window of the kit]\" at 0.0200 0.0200 "
                           "0.7000 0.7000 size 896x717"));
  EXPECT_THAT(t, HasSubstr("rw_control 201 -> true\n"));
  // Each finished recording is dumped into the transcript.
  EXPECT_THAT(t, HasSubstr("  | text centre 0.0600 colour=0 bg=-1 \"Demo refinement of pattern #  1\"\n"));
  EXPECT_THAT(t, HasSubstr("  | pen 14474460 dotted 1px\n"));
  EXPECT_THAT(t, HasSubstr("| X =     80.00000 | Y = "));
  EXPECT_THAT(t, HasSubstr("message_box \"Command not yet implemented\" title=\"default\" style=0\n"));
  EXPECT_THAT(t, HasSubstr("message_box \"Do you really want to quit the demo?\" title=\"RealWin demo\" style=36\n"));
  EXPECT_THAT(t, HasSubstr("destroy_window 5\nrealwin_loop end\n"));
  EXPECT_THAT(t, ::testing::Not(HasSubstr("script error")));
}

}  // namespace
