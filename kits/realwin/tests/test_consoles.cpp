// Console windows of started programs, the wait that keeps windows alive, and what the
// children inherit of the kit's own variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    initialize_realwin();
    folder = std::string("consoles_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    here = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    unsetenv("REALWIN_SCRIPT");
    unsetenv("REALWIN_TRANSCRIPT");
    unsetenv("REALWIN_CHILD_SCRIPT");
    fs::current_path(here);
  }
  static std::vector<std::string> transcript_with(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : headless::transcript())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }
  std::string folder;
  fs::path here;
};

// The typed lines of the script reach the child's input in order, each shown in the
// window; the child's output follows line by line; the end of the scripted lines ends its
// input, so the child ends.
TEST_F(Consoles, TypedLinesReachTheChildAndItsOutputFillsTheWindow) {
  headless::script().typed_line("first line").typed_line("with \"quotes\" & more");
  const spawn_result r = spawn_console("cat", {}, true, {}, "Echo console");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  ASSERT_NE(r.window, 0);
  EXPECT_EQ(headless::find_window("Echo console"), r.window);
  EXPECT_THAT(scroll_lines(r.window), ElementsAre("first line", "with \"quotes\" & more", "first line",
                                                  "with \"quotes\" & more"));
  const std::string w = std::to_string(r.window);
  EXPECT_THAT(headless::transcript(),
              Contains("spawn_console \"cat\" wait title=\"Echo console\""));
  EXPECT_THAT(headless::transcript(), Contains("console " + w + " typed \"first line\""));
  EXPECT_THAT(headless::transcript(), Contains("console " + w + " input ends"));
  EXPECT_THAT(headless::transcript(), Contains("write_scroll_line " + w + " \"first line\""));
  EXPECT_THAT(headless::transcript(), Contains("  -> ended 0"));
  EXPECT_TRUE(headless::script().empty());
}

// Output and errors in the order written, a last line without its line end, the exit
// code, the folder; the title is the program's bare name by default.
TEST_F(Consoles, OutputErrorsAndExitCodeOfAConsoleProgram) {
  fs::create_directories("run here");
  const spawn_result r =
      spawn_console("/bin/sh", {"-c", "pwd; echo to-errors >&2; printf 'no end'; exit 4"}, true, "run here");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 4);
  EXPECT_EQ(headless::find_window("sh"), r.window);
  const std::vector<std::string> lines = scroll_lines(r.window);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(fs::path(lines[0]).filename(), "run here");
  EXPECT_EQ(lines[1], "to-errors");
  EXPECT_EQ(lines[2], "no end");

  // A program that does not exist: the kit's report, no window.
  EXPECT_FALSE(spawn_console("no-such-console-program", {"a"}, true).started);
  EXPECT_EQ(last_kit_error(), "Unable to spawn process: no-such-console-program a");
  EXPECT_EQ(headless::find_window("no-such-console-program"), 0);
  // Processes off: only written down.
  headless::settings().spawn_processes = false;
  EXPECT_FALSE(spawn_console("cat", {"x y"}).started);
  EXPECT_THAT(headless::transcript(), Contains("spawn_console \"cat \\\"x y\\\"\" title=\"cat\""));
}

// Waiting processes the buttons of modeless dialogs; a child's status is kept even when a
// later start reaps it first; a pid that is no child of ours gives -1 at once.
TEST_F(Consoles, WaitingForAChildKeepsModelessButtonsAlive) {
  int pressed = 0;
  std::vector<dialog_item> items(1);
  set_dialog_item(items[0], item_button_3, "Stop", {}, 0, -1, -1, 0, [&](std::span<dialog_item>, int) {
    ++pressed;
    return 0;
  });
  const int parent = create_window("parent", 0.1, 0.1, 0.2, 0.2);
  dialog_box(items, "Waiting box", 0, 0, 0, 0, parent, dialog_modeless);

  const spawn_result failing = spawn("false", {});
  ASSERT_TRUE(failing.started);
  const spawn_result slow = spawn("sleep", {"0.3"});
  ASSERT_TRUE(slow.started);
  EXPECT_EQ(spawn("true", {}, true).exit_status, 0);  // reaps the ended one meanwhile
  headless::script().press_button("Waiting box", 1);
  EXPECT_EQ(wait_for_child(slow.pid), 0);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(wait_for_child(failing.pid), 1);
  EXPECT_THAT(headless::transcript(), Contains("wait_for_child \"sleep 0.3\""));
  EXPECT_EQ(wait_for_child(failing.pid), -1);  // waited for already
  EXPECT_EQ(wait_for_child(0), -1);
}

// A console left running is ended when its window is closed.
TEST_F(Consoles, ClosingTheConsoleEndsItsProgram) {
  const spawn_result r = spawn_console("sleep", {"30"});
  ASSERT_TRUE(r.started);
  const auto start = std::chrono::steady_clock::now();
  destroy_window(r.window);
  EXPECT_EQ(wait_for_child(r.pid), -1);  // ended by a signal
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(transcript_with("closed: the program is ended").size(), 1u);
}

// Children get neither the kit's script nor its transcript; REALWIN_CHILD_SCRIPT becomes
// their script.
TEST_F(Consoles, ChildrenDoNotInheritTheScriptButGetTheChildScript) {
  setenv("REALWIN_SCRIPT", "mine.script", 1);
  setenv("REALWIN_TRANSCRIPT", "mine.transcript", 1);
  const spawn_result plain = spawn_console("printenv", {}, true);
  ASSERT_TRUE(plain.started);
  for (const std::string& line : scroll_lines(plain.window)) {
    EXPECT_THAT(line, Not(HasSubstr("REALWIN_SCRIPT")));
    EXPECT_THAT(line, Not(HasSubstr("REALWIN_TRANSCRIPT")));
  }
  setenv("REALWIN_CHILD_SCRIPT", "child.script", 1);
  const spawn_result scripted = spawn_console("printenv", {}, true, {}, "scripted");
  const std::vector<std::string> lines = scroll_lines(scripted.window);
  EXPECT_THAT(lines, Contains("REALWIN_SCRIPT=child.script"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("REALWIN_CHILD_SCRIPT"))));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("REALWIN_TRANSCRIPT"))));
  EXPECT_STREQ(std::getenv("REALWIN_SCRIPT"), "mine.script");  // ours unchanged
}

}  // namespace
