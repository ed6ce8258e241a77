// gkovrep on the scripted headless kit.  Whole runs of the program as a process, whose
// transcripts equal the goldens; and, in-process, the Run command against a stand-in
// kovrep that acts as each case asks, the real kovrep, Save as, Help and the ways out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame_test.h"
#include "kovrep_parameters.h"
#include "kovrep_procedures.h"
#include "winteracter.h"
#include "winteracter_headless.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

const fs::path work = fs::current_path();

using frame_test::file_text;
using frame_test::put_file;

// A fresh folder for a case, with jobs/mnsi.smb, and the scratch folder as the current one.
fs::path case_folder(const std::string& name) {
  fs::current_path(work);
  const fs::path f = work / name;
  fs::remove_all(f);
  fs::create_directories(f / "jobs");
  fs::copy_file(fs::path(KOVREP_EXAMPLES) / "mnsi.smb", f / "jobs" / "mnsi.smb");
  return f;
}

// ------------------------------------------------------------- whole runs, goldens --

using frame_test::process_run;

process_run run_gkovrep(const fs::path& folder, const std::string& script, const std::string& args,
                        const std::string& env = "") {
  return frame_test::run_headless(GKOVREP_EXE, folder, script, args, fs::path(KOVREP_EXE).parent_path().string(),
                                  env);
}

// Compares with tests/data/gkovrep/<name>.txt; GKOVREP_UPDATE=1 writes the golden instead.
void expect_golden(const std::string& name, const std::string& transcript) {
  frame_test::expect_golden(fs::path(TESS_DATA_DIR) / "gkovrep", name, transcript, "GKOVREP_UPDATE");
}

TEST(GkovrepRuns, TranscriptsEqualTheGoldens) {
  const struct {
    const char* name;
    const char* args;
    const char* script;
  } runs[] = {
      // The job loaded from another folder; Run writes the input, runs kovrep, shows
      // the new listing; the viewer's close, then the main window's.
      {"start_file_run", "jobs/mnsi.smb", "command 40002\nclose 1\nclose\n"},
      // No extension: nothing loaded; New, Open, edits and the spinner; Save.
      {"start_bare_edit_save", "mnsi",
       "command 40005\ncommand 40006\nfile \"jobs/mnsi.smb\"\ntext 1004 \"edited title\"\n"
       "spin_placeholder\ncommand 40008\ncommand 40004\n"},
      // The viewers of .bsr, .pn and .smb after a run; Run while a viewer is open does
      // nothing; File / Exit.
      {"viewers", "jobs/mnsi.smb",
       "command 40002\nclose 1\ncommand 40007\ncommand 40002\nclose 2\ncommand 40010\nclose 3\n"
       "command 40102\nclose 4\ncommand 40011\n"},
  };
  for (const auto& r : runs) {
    const fs::path f = case_folder(std::string("golden_") + r.name);
    std::string script = r.script;
    if (auto at = script.find("spin_placeholder"); at != std::string::npos)
      script.replace(at, 16, "text 1020 \"4\"\ncell 1013 1 2 \"Si\"\ncell 1013 2 2 \"0.5\"\n"
                             "cell 1013 3 2 \"0.5\"\ncell 1013 4 2 \"0.5\"\ntext 1020 \"2\"");
    const process_run p = run_gkovrep(f, script, r.args);
    EXPECT_EQ(p.status, 0) << r.name << "\n" << p.transcript;
    expect_golden(r.name, p.transcript);
  }
  // Run wrote the listing kovrep writes by hand.
  const fs::path by_hand = case_folder("by_hand");
  fs::copy_file(by_hand / "jobs" / "mnsi.smb", by_hand / "mnsi.smb");
  ASSERT_EQ(std::system(("cd '" + by_hand.string() + "' && '" KOVREP_EXE "' mnsi.smb > /dev/null").c_str()), 0);
  EXPECT_EQ(file_text(work / "golden_start_file_run" / "mnsi.bsr"), file_text(by_hand / "mnsi.bsr"));
  // The edited save holds the title and the two atoms of the grid.
  EXPECT_EQ(file_text(work / "golden_start_bare_edit_save" / "jobs" / "mnsi.smb"),
            "TITLE edited title\nSPGR  P 21 3\nKVEC   0.0144  0.0144  0.0144 LD\nKOVRE AXIAL\n"
            "ATOM Mn   Mn    0.13800  0.13800  0.13800\nATOM Si   Si    0.50000  0.50000  0.50000\n");
}

// ------------------------------------------------------------- in-process runs --

struct gui_run {
  std::string transcript;
  int cursor = -1;
};

// Runs the program in folder with the script; PATH holds only bin.
gui_run run_here(const fs::path& folder, const std::string& script,
                 const std::vector<std::string>& args, const fs::path& bin) {
  fs::current_path(folder);
  winteracter::headless::reset();
  kovrep_parameters::reset();
  EXPECT_TRUE(winteracter::headless::load_script(script));
  setenv("PATH", bin.string().c_str(), 1);
  EXPECT_EQ(kovrep_procedures::main_program(args), 0);
  gui_run r{winteracter::headless::transcript_text(), winteracter::cursor()};
  EXPECT_EQ(winteracter::headless::script_errors(), 0) << r.transcript;
  fs::current_path(work);
  return r;
}

fs::path stub_bin() {
  const fs::path bin = work / "stub_bin";
  fs::create_directories(bin);
  std::error_code ec;
  fs::remove(bin / "kovrep", ec);
  fs::create_symlink(STUB_KOVREP, bin / "kovrep");
  return bin;
}

TEST(GkovrepRun, FailuresAreReportedAndOnlyThisRunsListingIsShown) {
  const fs::path bin = stub_bin(), empty = work / "empty_bin";
  fs::create_directories(empty);
  const struct {
    const char* name;
    const char* stub_case;  // nullptr: kovrep is not found
    bool old_listing;       // a listing of an earlier run lies beside the job
    const char* error;      // the error box, "" none
    bool viewer;
  } cases[] = {
      {"not_found", nullptr, true, "kovrep could not be started", false},
      {"fail_new", "fail-new", true, "kovrep failed: exit status 1", true},
      {"fail_none", "fail", true, "kovrep failed: exit status 1", false},
      {"ok_old", "ok-old", true, "kovrep wrote no new listing mnsi.bsr", false},
      {"ok_new", "ok-new", false, "", true},
  };
  for (const auto& c : cases) {
    // The job is loaded from jobs/ and run in the current folder, which the dialog shows.
    const std::string name = std::string("stub_") + c.name;
    const fs::path f = case_folder(name);
    if (c.stub_case) put_file(f / "stub.case", c.stub_case);
    if (c.old_listing) put_file(f / "mnsi.bsr", "an old listing\n");
    const gui_run r = run_here(f, "command 40002\n", {"jobs/mnsi.smb"}, c.stub_case ? bin : empty);
    EXPECT_EQ(r.cursor, winteracter::cursor_arrow) << c.name;
    EXPECT_THAT(r.transcript, HasSubstr("set_cursor 1")) << c.name;
    if (*c.error)
      EXPECT_THAT(r.transcript, HasSubstr(c.error)) << c.name;
    else
      EXPECT_THAT(r.transcript, Not(HasSubstr("\"Error Message\""))) << c.name;
    EXPECT_EQ(r.transcript.find("Kovrep Text Editor") != std::string::npos, c.viewer) << c.name;
    if (c.stub_case) {
      // One argument, <code>.smb, in the folder of the job.
      EXPECT_EQ(file_text(f / "stub.log"), "cwd " + name + "\narg [mnsi.smb]\n") << c.name;
    }
    if (c.viewer && *c.error) {  // the listing is shown after the error
      EXPECT_LT(r.transcript.find(c.error), r.transcript.find("Kovrep Text Editor")) << c.name;
    }
  }
}

TEST(GkovrepRun, KovrepReadsTheSavedInputAndNotAShadowingOpr) {
  const fs::path f = case_folder("shadow");
  put_file(f / "mnsi.opr", "TITLE from the opr\nSPGR P 1\nKVEC 0 0 0 GM\n");
  const gui_run r = run_here(f, "text 1004 \"from the dialog\"\ncommand 40002\n", {"jobs/mnsi.smb"},
                             fs::path(KOVREP_EXE).parent_path());
  const std::string listing = file_text(f / "mnsi.bsr");
  EXPECT_THAT(listing, HasSubstr(" => Title:from the dialog"));
  EXPECT_THAT(listing, Not(HasSubstr("from the opr")));
  EXPECT_THAT(r.transcript, HasSubstr("Kovrep Text Editor"));
}

TEST(GkovrepRun, AnUnknownGroupShowsTheErrorAndThisRunsListing) {
  const fs::path f = case_folder("q99");
  const gui_run r = run_here(f, "text 1006 \"Q 99\"\ncommand 40002\n", {"jobs/mnsi.smb"},
                             fs::path(KOVREP_EXE).parent_path());
  EXPECT_THAT(r.transcript, HasSubstr("kovrep failed: exit status 1"));
  EXPECT_THAT(r.transcript, HasSubstr("Kovrep Text Editor"));
  EXPECT_THAT(file_text(f / "mnsi.bsr"), HasSubstr("Q 99"));
}

TEST(GkovrepRun, CodesKovrepCannotTakeBackAreRefusedBeforeAnythingIsWritten) {
  const fs::path bin = stub_bin();
  for (const char* code : {"mn.si", "mn!si"}) {
    const fs::path f = case_folder("refused");
    put_file(f / "stub.case", "ok-new");
    const std::string script = std::string("text 1002 \"") + code + "\"\ncommand 40008\nbox 1\ncommand 40002\n";
    const gui_run r = run_here(f, script, {"jobs/mnsi.smb"}, bin);
    EXPECT_THAT(r.transcript, HasSubstr("may not hold")) << code;
    EXPECT_FALSE(fs::exists(f / (std::string(code) + ".smb"))) << code;
    EXPECT_FALSE(fs::exists(f / "stub.log")) << code;
  }
}

TEST(GkovrepRun, SaveAsWritesWhereChosenAndCancelWritesNothing) {
  const fs::path f = case_folder("save_as");
  const fs::path jobs = f / "jobs";
  // Cancelled: nothing is written, not even <code>.smb over a file the user keeps.
  put_file(f / "mnsi.smb", "kept\n");
  const std::string before = file_text(jobs / "mnsi.smb");
  run_here(f, "text 1004 \"changed\"\ncommand 40009\ncancel\n", {"jobs/mnsi.smb"}, stub_bin());
  EXPECT_EQ(file_text(f / "mnsi.smb"), "kept\n");
  // Confirmed: the chosen file, in the chosen folder; the dialog keeps the code shown.
  const std::string chosen = (f / "other folder" / "copy.smb").string();
  fs::create_directories(f / "other folder");
  const gui_run r = run_here(f, "command 40009\nfile \"" + chosen + "\"\n", {"jobs/mnsi.smb"},
                             stub_bin());
  EXPECT_THAT(file_text(chosen), HasSubstr("TITLE MnSi"));
  EXPECT_EQ(file_text(f / "mnsi.smb"), "kept\n");
  EXPECT_EQ(file_text(jobs / "mnsi.smb"), before);
  EXPECT_THAT(r.transcript, Not(HasSubstr("put_string 1002 \"" + (f / "other folder" / "copy").string())));
}

TEST(GkovrepRun, HelpShowsThePageUnderThesuiteFolderOrSaysItIsMissing) {
  const fs::path f = case_folder("help");
  put_file(f / "suite" / "docs" / "kovrep.inf", "help text\n");
  unsetenv("PRAVON");
  EXPECT_THAT(run_here(f, "command 40003\n", {}, stub_bin()).transcript, Not(HasSubstr("Kovrep Info")));
  setenv("PRAVON", (f / "suite").c_str(), 1);
  const gui_run shown = run_here(f, "command 40003\ncommand 40002\nclose 1\n", {}, stub_bin());
  EXPECT_THAT(shown.transcript, HasSubstr("Kovrep Info"));
  EXPECT_THAT(shown.transcript, HasSubstr("kovrep.inf\" 4"));
  EXPECT_THAT(shown.transcript, Not(HasSubstr("start_program")));  // Run dropped meanwhile
  setenv("PRAVON", (f / "nowhere").c_str(), 1);
  EXPECT_THAT(run_here(f, "command 40003\n", {}, stub_bin()).transcript, HasSubstr("was not found"));
  unsetenv("PRAVON");
}

TEST(GkovrepRun, EveryWayOutEndsWithoutAQuestion) {
  const fs::path f = case_folder("ways_out");
  for (const char* script : {"close\n", "command 40004\n", "command 40011\n"}) {
    const gui_run r = run_here(f, std::string("text 1004 \"unsaved\"\n") + script, {}, stub_bin());
    EXPECT_THAT(r.transcript, Not(HasSubstr("message_box"))) << script;
    EXPECT_FALSE(winteracter::main_window_open()) << script;
  }
}

}  // namespace
