// The script's text format, and a windowed program run as a process on the headless
// backend: its script and transcript files named in the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "realwin.h"
#include "realwin_headless.h"

using namespace realwin;
using ::testing::HasSubstr;

namespace {
// Holds command numbers and the answers to questions in one sequence, so a single comparison
// checks values and order together.
std::vector<std::string> dispatched;
}

// Command 101 asks one question of each kind in turn. Their order must match the entries of the
// script below, because each question takes the next entry as its answer. Ids the kit knows return
// false, which leaves them to the kit.
bool rw_control(int& command, int&, int&, int&) {
  dispatched.push_back(std::to_string(command));
  if (command == 101) {
    std::string file;
    dispatched.push_back(get_open_file_name(file, "Open", "", {}) ? file : "cancel");
    // The script counts these items from 1: text 1 fills the edit field, value 2 sets the tick and
    // press 3 pushes OK.
    std::vector<dialog_item> items(3);
    set_dialog_item(items[0], item_edit, "", "1");
    set_dialog_item(items[1], item_tick, "", "", 0);
    set_dialog_item(items[2], item_ok, "OK");
    const int r = dialog_box(items, "values");
    // The dialog writes its answers back into the records, so the edit text has gone from 1 to 2.5
    // and the tick from 0 to 1 by now.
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
  const std::filesystem::path here = std::filesystem::current_path();  // the file dialog moves it
  // The list is shared by the whole process, so entries of another test must not remain.
  dispatched.clear();
  // A # starts a comment on a line of its own or after an entry, and empty lines are skipped, so
  // ten lines give eight entries. The doubled backslashes leave the escapes for the script reader,
  // which turns \xE9 into one byte and \" into a quote.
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
  // The scroll text style gives command 101 a window to read its typed line from. The close
  // callback is empty, so the close entry ends the window without a question.
  create_main_window("run", none, {}, {}, 0, 0, 0.5, 0.5, 0, 0, 0, {}, {}, style_scroll_text);
  realwin_loop();
  // The file chosen is a full path; the transcript writes it from the run's folder.
  const std::string chosen = (std::filesystem::current_path() / "data/run 12.dat").string();
  // The key press arrives as command 16640, not as 65, which is the key itself. The close entry
  // adds nothing, as it does not go through the dispatcher.
  EXPECT_THAT(dispatched, ::testing::ElementsAre("101", chosen, "1 2.5 1", "caf\xE9 \"x\"",
                                                 "255", "6", "16640"));
  EXPECT_THAT(headless::transcript_text(), HasSubstr("\n  -> \"data/run 12.dat\"\n"));
  // Later tests write and read their files by relative names, so the starting folder must be
  // restored.
  std::filesystem::current_path(here);
  EXPECT_EQ(main_window(), 0);
  EXPECT_EQ(headless::script_errors(), 0);
}

TEST(Script, LinesThatCannotBeReadAreScriptErrors) {
  headless::reset();
  // Six of the seven lines fail: a missing number, a missing coordinate, an unknown word, an
  // unclosed quote, an unusable print value and an item that is no number. Reading goes on after
  // each, so command 5 is still queued although load returns false.
  EXPECT_FALSE(headless::script().load("command\nmouse 512 1\nfly 3\ntyped_line \"open\nprint maybe\n"
                                       "dialog 1 text x \"y\"\ncommand 5\n"));
  EXPECT_EQ(headless::script_errors(), 6);
  EXPECT_EQ(headless::script().size(), 1u);  // the one good line is kept
  EXPECT_THAT(headless::transcript_text(), HasSubstr("script error: line 3 not understood: \"fly 3\""));
  EXPECT_FALSE(headless::script().load_file("no/such/script.txt"));
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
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
  // An old transcript would let the checks pass even if the demo wrote nothing.
  std::remove("demo.transcript");
  // The child inherits these variables. They are removed right after the call, before the ASSERT
  // that may leave the test, so that no later child picks them up.
  setenv("REALWIN_CHILD_SCRIPT", "demo.script", 1);
  setenv("REALWIN_CHILD_TRANSCRIPT", "demo.transcript", 1);
  // Waiting matters here: the transcript is complete only when the demo has ended.
  const spawn_result r = spawn(REALWIN_DEMO, {"--headless"}, true);
  unsetenv("REALWIN_CHILD_SCRIPT");
  unsetenv("REALWIN_CHILD_TRANSCRIPT");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  const std::string t = read_file("demo.transcript");
  EXPECT_THAT(t, HasSubstr("initialize_realwin headless\n"));
  // The sizes are fractions of a 1280x1024 screen: 0.7 of 1280 is 896, and 0.7 of 1024 is 716.8,
  // rounded to 717.
  EXPECT_THAT(t, HasSubstr("create_main_window 5 \"RealWin demo [a window of the kit]\" at 0.0200 0.0200 "
                           "0.7000 0.7000 size 896x717"));
  EXPECT_THAT(t, HasSubstr("rw_control 201 -> true\n"));
  // Each finished recording is dumped into the transcript.
  EXPECT_THAT(t, HasSubstr("  | text centre 0.0600 colour=0 bg=-1 \"Demo refinement of pattern #  1\"\n"));
  // The grid, once switched on, lies on the frame's white fill: in the last recording
  // its pen comes after the frame.
  const size_t last = t.rfind("end_autopaint");
  ASSERT_NE(last, std::string::npos);
  const size_t frame = t.find("  | rect 0.1500 0.1500 0.8500 0.8500\n", last);
  const size_t grid = t.find("  | pen 10526880 dotted 1px\n", last);
  ASSERT_NE(grid, std::string::npos);
  // A missing frame needs no check of its own: npos is the largest size_t, so this comparison
  // would fail.
  EXPECT_LT(frame, grid);
  // The pointer's 448 is half of the 896 pixels, the middle of a frame that runs from 0.15 to 0.85
  // across.
  EXPECT_THAT(t, HasSubstr("| X =     80.00000 | Y = "));
  EXPECT_THAT(t, HasSubstr("message_box \"Command not yet implemented\" title=\"default\" style=0\n"));
  EXPECT_THAT(t, HasSubstr("message_box \"Do you really want to quit the demo?\" title=\"RealWin demo\" style=36\n"));
  EXPECT_THAT(t, HasSubstr("destroy_window 5\nrealwin_loop end\n"));
  EXPECT_THAT(t, ::testing::Not(HasSubstr("script error")));
}

// The demo run as a process: its script from a file, its transcript into a file of the
// folder it runs in, under a time zone.  Returns the exit status.
int run_demo(const std::string& folder, const std::string& script_file, const char* zone) {
  const char* old_zone = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old_zone
  // only tells a variable that was unset from one that was set but empty.
  const std::string saved = old_zone ? old_zone : "";
  setenv("REALWIN_CHILD_SCRIPT", script_file.c_str(), 1);
  setenv("REALWIN_CHILD_TRANSCRIPT", "demo.transcript", 1);
  setenv("TZ", zone, 1);
  // The child starts in folder, so the relative transcript name lands there, and a relative script
  // name is looked up there too.
  const spawn_result r = spawn(REALWIN_DEMO, {"--headless"}, true, folder);
  unsetenv("REALWIN_CHILD_SCRIPT");
  unsetenv("REALWIN_CHILD_TRANSCRIPT");
  old_zone ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
  // An ASSERT cannot be used here, as it returns without a value and this function returns an int.
  EXPECT_TRUE(r.started);
  return r.exit_status;
}

TEST(Script, ATranscriptIsTheSameInEveryTimeZoneAndFolder) {
  headless::reset();
  // The path is absolute because both runs read this one script from different folders.
  const std::string script = (std::filesystem::current_path() / "zones.script").string();
  // The save dialog opens in data, where the first file was chosen, so the plain name plot.bmp
  // ends up as data/plot.bmp. The message box entry after it answers the note that the file was
  // created.
  std::ofstream(script) << "command 101            # open a data file\n"
                           "file \"data/run.dat\"\n"
                           "command 201            # draw the plot\n"
                           "mouse 4096 448 215     # the status bar, with its date and time\n"
                           "command 102            # save the plot as a bitmap\n"
                           "file \"plot.bmp\"\n"
                           "message_box 1\n"
                           "command 16385\n"
                           "message_box 6\n";
  struct run {
    std::string folder;
    const char* zone;
  };
  // In POSIX notation the sign is reversed: XYZ-14 is 14 hours ahead of UTC, so the local date
  // differs from UTC for most of the day. The second folder is deeper and has a blank in its name.
  const run runs[] = {{"zones/here", "UTC0"}, {"zones/a much/deeper folder", "XYZ-14"}};
  std::vector<std::string> transcripts;
  for (const run& r : runs) {
    const std::filesystem::path folder = std::filesystem::absolute(r.folder);
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data/run.dat") << "10.0 120\n10.5 130\n";
    EXPECT_EQ(run_demo(folder.string(), script, r.zone), 0) << r.folder;
    transcripts.push_back(read_file((folder / "demo.transcript").string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "data/plot.bmp")) << r.folder;
    // An absolute folder in the text would make the two transcripts differ.
    EXPECT_THAT(transcripts.back(), ::testing::Not(HasSubstr(folder.string()))) << r.folder;
  }
  ASSERT_EQ(transcripts.size(), 2u);
  EXPECT_EQ(transcripts[0], transcripts[1]);
  const std::string& t = transcripts[0];
  EXPECT_THAT(t, HasSubstr("get_open_file_name \"Open a data file:\" folder=\".\" file=\"\""));
  EXPECT_THAT(t, HasSubstr(" \"> Open data/run.dat\"\n"));
  EXPECT_THAT(t, HasSubstr("\"data/run.dat\" at 0.4000 0.0500 0.5700 0.3500"));
  EXPECT_THAT(t, HasSubstr(" file=\"data/run.dat\" lines=2\n"));
  EXPECT_THAT(t, HasSubstr("get_save_file_name \"Select a file name to save as Bitmap file:\" "
                           "folder=\"data\" file=\"demo.bmp\""));
  EXPECT_THAT(t, HasSubstr("message_box \"Bitmap data/plot.bmp file has been created\""));
  // Date and time are the backend's fixed clock, not the moment of the run.
  EXPECT_THAT(t, HasSubstr("set_status_bar items=6 | 01-01-2000 | 12:00 |"));
}

TEST(Script, ScriptErrorsFailARunFromOutside) {
  headless::reset();
  struct row {
    const char* name;
    const char* script;  // nullptr: the script file is missing
    const char* error;   // the transcript's last line
  };
  // Each row ends in a different kind of error. In the last one, Exit and the answer Yes close the
  // window after two entries, which leaves close and message_box 1 unread: two entries, the first
  // being close.
  const row rows[] = {
      {"missing.script", nullptr, "script error: cannot read \"missing.script\""},
      {"unreadable.script", "command 201\nfly 3\n", "script error: line 2 not understood: \"fly 3\""},
      {"unasked.script", "command 201\nmessage_box 1\ncommand 16385\nmessage_box 6\n",
       "script error: message_box answer where no question is asked"},
      {"wrong_answer.script", "command 101\ncolour 255\n", "script error: file asked, next entry is colour: cancel"},
      {"unused.script", "command 16385\nmessage_box 6\nclose\nmessage_box 1\n",
       "script error: 2 entries left unused at the end of the run, the first: close"},
  };
  const std::string folder = std::filesystem::current_path().string();
  for (const row& r : rows) {
    // For the row without a script this removal is what makes the file missing.
    std::remove(r.name);
    if (r.script) std::ofstream(r.name) << r.script;
    std::remove("demo.transcript");
    EXPECT_EQ(run_demo(folder, r.name, "UTC0"), headless::script_error_exit_status) << r.name;
    std::string t = read_file("demo.transcript");
    // The final newline goes first, or the search below would find it and return an empty last
    // line.
    if (!t.empty()) t.pop_back();
    // With a single line rfind gives npos, and adding 1 wraps to 0, so the whole text is compared.
    EXPECT_EQ(t.substr(t.rfind('\n') + 1), r.error) << r.name;
  }
}

}  // namespace
