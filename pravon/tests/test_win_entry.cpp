// The windowed program in process on the headless kit: the command-line
// forms, the file dialogs and the peek into the control file, the run loop
// with its continue dialog, sequential mode in the window, and the folder
// file pravon.dir. Each flow's kit transcript (dates and times normalised)
// equals its golden file; on a mismatch the transcript stays in the test's
// folder as <name>.transcript.
#include <gtest/gtest.h>

#include <regex>

#include "pravon_inout_win.h"
#include "pravon_test_support.h"
#include "realwin.h"
#include "realwin_headless.h"
#include "wfxpc.h"

namespace {

using namespace pravon_test;
namespace io = pravon_inout;
namespace hl = realwin::headless;

const fs::path goldens = fs::path(TESS_DATA_DIR) / "pravon" / "wpravon";
const fs::path example = fs::path(TESS_DATA_DIR) / ".." / ".." / "examples" / "corundum";

class WindowedEntry : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    hl::reset();
    write_file("job.pcr", minimal_pcr("COMM Job"));
  }
  void TearDown() override {
    EXPECT_EQ(hl::script_errors(), 0);
    io::message_window = 0;
    scratch_test::TearDown();
  }
  // Runs the program; its transcript, with dates and times normalised.
  std::vector<std::string> run(std::vector<std::string> args, int expected_status = 0) {
    hl::clear_transcript();
    fortio::capture_output quiet;
    EXPECT_EQ(wfxpc::run(std::move(args)), expected_status);
    static const std::regex elapsed(R"([0-9]+\.[0-9]+ (seconds|minutes))");
    std::vector<std::string> out;
    for (const std::string& l : normalised(hl::transcript())) out.push_back(std::regex_replace(l, elapsed, "t.ttt $1"));
    return out;
  }
  void expect_golden(const std::string& name, const std::vector<std::string>& transcript) {
    const std::vector<std::string> golden = file_lines(goldens / (name + ".txt"));
    EXPECT_EQ(transcript, golden) << name;
    if (transcript != golden) {
      std::string text;
      for (const std::string& l : transcript) text += l + "\n";
      write_file(home_ / (name + ".transcript"), text);
    }
  }
  hl::script_queue& script() { return hl::script(); }
};

// "job": one run, then No to both questions; the end box.
TEST_F(WindowedEntry, CodeOnTheCommandLine) {
  script().dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  expect_golden("code", run({"job"}));
  EXPECT_EQ(io::pattern_data_file[1], "job");
  EXPECT_EQ(file_lines("pravon.dir"), (std::vector<std::string>{"", "job"}));
}

// A quoted path and a quoted data path: the folder becomes the working and
// the current folder, the data file's name and extension come from the
// second path.
TEST_F(WindowedEntry, QuotedPaths) {
  fs::create_directory("sub");
  fs::rename("job.pcr", "sub/job.pcr");
  script().dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  expect_golden("quoted", run({"\"sub/job\"", "\"data/d1.xy\""}));
  EXPECT_EQ(io::job_code, "job");
  EXPECT_EQ(io::pattern_data_file[1], "d1");
  EXPECT_EQ(io::pattern_data_ext[1], ".xy");
  EXPECT_EQ(fs::current_path(), dir_ / "sub");
  fs::current_path(dir_);
  // The folder file stays where it was found (the start folder).
  EXPECT_EQ(file_lines("pravon.dir"), (std::vector<std::string>{"sub/", "job"}));
}

// With the live plot and its stop box (Ls2 = -4), the stop box closes when its run
// ends: it is gone before the questions after the run.
TEST_F(WindowedEntry, TheStopBoxClosesWithItsRun) {
  std::string pcr = minimal_pcr("COMM Job");
  const std::string flags = "\n   0   0   1   0   1   0   0   0   0   1";
  pcr.replace(pcr.find(flags), flags.size(), "\n   0   0   1   0   1   0  -4   0   0   1");
  write_file("job.pcr", pcr);
  // "Refinement finished!", then No to both questions after the run; the end box.
  script().dialog(realwin::id_ok).dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  const std::vector<std::string> t = run({"job"});
  static const std::regex stop_box(R"(dialog_box modeless "Pravon refinement" .* window=([0-9]+))");
  std::smatch m;
  const auto opened = std::find_if(t.begin(), t.end(), [&](const std::string& l) { return std::regex_match(l, m, stop_box); });
  ASSERT_NE(opened, t.end());
  const auto closed = std::find(opened, t.end(), "destroy_window " + m[1].str());
  const auto asked = std::find(opened, t.end(), "  1 text \"Continue with the same PCR file?\"");
  ASSERT_NE(asked, t.end());
  EXPECT_LT(closed, asked);
}

TEST_F(WindowedEntry, TwoWordsAndTheSameJobAgain) {
  // OK runs the job again; No then OK takes another job (the file dialog,
  // cancelled here, then the data-file dialog, cancelled: the end without a
  // message).
  script().dialog(realwin::id_ok).dialog(realwin::id_no).dialog(realwin::id_ok).cancel().message_box(realwin::id_ok);
  expect_golden("again_then_another", run({"job", "mydata"}));
}

// The after-run question closed or cancelled (what the headless kit does
// with a question nobody scripted) ends the program as No does, after one
// run and without the second question.
TEST_F(WindowedEntry, ClosedOrCancelledAfterRunQuestionEnds) {
  for (const int answer : {realwin::id_cancel, 0}) {
    SCOPED_TRACE(answer);
    script().dialog(answer).message_box(realwin::id_ok);
    const std::vector<std::string> t = run({"job"});
    auto lines_with = [&t](const std::string& text) {
      return std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(lines_with(" => PCR  File  : job"), 1);
    EXPECT_EQ(lines_with("Continue with other data?"), 0);
  }
}

// Sequential mode in the window: the series' lines in the window, the runs'
// messages in job.log.
TEST_F(WindowedEntry, SequentialMode) {
  write_file("d1.dat", "");
  write_file("d2.dat", "");
  script().typed_line("").message_box(realwin::id_ok);
  expect_golden("cyc", run({"cyc", "job", "d", "1", "2"}));
  EXPECT_TRUE(fs::exists("job.log"));
  // A command text without its numbers stops the program.
  script().message_box(realwin::id_ok);
  const std::vector<std::string> t = run({"cyc", "job", "d"}, 1);
  EXPECT_EQ(std::vector<std::string>(t.end() - 3, t.end()),
            (std::vector<std::string>{"write_scroll_line 2 \" =>  ==> Error in command line!\"",
                                      "message_box \"Pravon stopped!\" title=\"Stop/Warning Box\" style=16", "  -> 1"}));
}

// The dialog path: the control file chosen, the peek at its Job (an
// observed pattern, Job 1) and the data-file choice.
TEST_F(WindowedEntry, FileDialogsAndTheDataFileChoice) {
  fs::copy_file(example / "corundum.pcr", "cor.pcr");
  fs::copy_file(example / "corundum.dat", "corundum.dat");
  // No cor.dat, cor.uxd, ...: the data-file dialog.
  script().file("cor.pcr").file("corundum.dat").dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  expect_golden("dialogs", run({}));
  EXPECT_EQ(io::job_code, "cor");
  EXPECT_EQ(io::pattern_data_file[1], "corundum");
  EXPECT_EQ(io::pattern_data_ext[1], ".dat");
}

TEST_F(WindowedEntry, PeekDecidesWhetherADataFileIsAsked) {
  struct peek_case {
    const char* what;
    std::string control;
    bool asked;
  };
  std::string observed = minimal_pcr("Observed");
  const std::string calculated = "\n   2   7   1";
  observed.replace(observed.find(calculated), calculated.size(), "\n   0   7   1");
  std::string neutron = observed;
  neutron.replace(neutron.find("\n   0   7   1"), 13, "\n  -3   7   1");
  const peek_case cases[] = {
      {"Job 0", observed, true},
      {"Job -3", neutron, false},
      {"an NPATT line", minimal_multi_pcr("Multi", 1), false},
  };
  for (const peek_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("peek.pcr", c.control);
    hl::reset();
    // The data-file dialog, when it comes, is cancelled: the program ends.
    script().file("peek.pcr");
    if (!c.asked) script().dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
    const std::vector<std::string> t = run({});
    const bool asked = std::find(t.begin(), t.end(),
                                 "get_open_file_name \"Select data file:\" folder=\"./\" file=\"\" filters=\"Data files "
                                 "*.dat; *.uxd; *.int; *.acq; *.udf\" flags=0") != t.end();
    EXPECT_EQ(asked, c.asked);
  }
  // A control file that cannot be read: the peek's message box.
  hl::reset();
  write_file("empty.pcr", "");
  script().file("empty.pcr").message_box(realwin::id_ok);
  const std::vector<std::string> t = run({});
  EXPECT_NE(std::find(t.begin(), t.end(), "message_box \"! Error reading the empty.pcr file !\" title=\"Pravon\" style=0"),
            t.end());
}

// pravon.dir of the current folder wins over the one in the PRAVON folder;
// the working folder it holds is where the file dialog starts; the end
// writes it back with the last job code.
TEST_F(WindowedEntry, FolderFilePrecedence) {
  fs::create_directories("suite");
  fs::create_directories("jobs");
  write_file("suite/pravon.dir", "  suite_folder\nold\n");
  setenv("PRAVON", "suite", 1);
  script().cancel().cancel();
  // Both dialogs cancelled: the program ends at once, the file as it was.
  expect_golden("folder_of_suite", run({}));
  EXPECT_EQ(read_file("suite/pravon.dir"), "  suite_folder\nold\n");
  EXPECT_FALSE(fs::exists("pravon.dir"));
  hl::reset();
  write_file("pravon.dir", "jobs\n");
  fs::copy_file(example / "corundum.pcr", "jobs/cor.pcr");
  fs::copy_file(example / "corundum.dat", "jobs/cor.dat");
  script().file("jobs/cor.pcr").dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  expect_golden("folder_of_here", run({}));
  fs::current_path(dir_);
  EXPECT_EQ(file_lines("pravon.dir"), (std::vector<std::string>{(dir_ / "jobs/").string(), "cor"}));
  EXPECT_EQ(read_file("suite/pravon.dir"), "  suite_folder\nold\n");
}

// A control file with Pcr 2: the run writes job.new, the first question
// names it, and OK runs the job again from it.
TEST_F(WindowedEntry, ContinueWithTheNewFile) {
  std::string text = minimal_pcr("COMM Job");
  const std::string pcr_line = "   0   0   1   0   1   0";
  text.replace(text.find(pcr_line), pcr_line.size(), "   0   0   1   0   2   0");
  write_file("job.pcr", text);
  script().dialog(realwin::id_ok).dialog(realwin::id_no).dialog(realwin::id_no).message_box(realwin::id_ok);
  const std::vector<std::string> t = run({"job"});
  expect_golden("new_file", t);
  EXPECT_EQ(read_file("job.pcr"), text);
  EXPECT_TRUE(fs::exists("job.new"));
}

}  // namespace

namespace {

// After the .new file was continued, another job taken from the dialogs
// starts from its own control file.
TEST_F(WindowedEntry, AnotherJobReadsItsOwnControlFile) {
  std::string text = minimal_pcr("COMM Job");
  const std::string pcr_line = "   0   0   1   0   1   0";
  text.replace(text.find(pcr_line), pcr_line.size(), "   0   0   1   0   2   0");
  write_file("job.pcr", text);
  write_file("other.pcr", minimal_pcr("COMM Other"));
  script()
      .dialog(realwin::id_ok)  // continue with job.new
      .dialog(realwin::id_no)
      .dialog(realwin::id_ok)  // other data
      .file("other.pcr")
      .dialog(realwin::id_no)
      .dialog(realwin::id_no)
      .message_box(realwin::id_ok);
  const std::vector<std::string> t = run({"job"});
  EXPECT_EQ(io::job_code, "other");
  EXPECT_EQ(t.back(), "  -> 1");
  EXPECT_EQ(t.at(t.size() - 2), "message_box \"NORMAL END OF PRAVON\" title=\"Stop/Warning Box\" style=16");
  EXPECT_EQ(std::count(t.begin(), t.end(), "write_scroll_line 2 \" => PCR  File  : other\""), 1);
}

}  // namespace
