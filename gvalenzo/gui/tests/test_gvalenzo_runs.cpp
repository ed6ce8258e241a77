// GValenzo on the scripted headless kit.  Whole runs of the program as a process, whose
// transcripts equal the goldens; and, in-process, the Run command against a stand-in
// valenzo that acts as each case asks, the checks of the dialog, Save as, cancelled
// choices and Help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_form_cif.h"
#include "TSLB_symmetry.h"
#include "gvalenzo_test.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using namespace gvalenzo_test;

// A fresh folder for a case, with jobs/rutile.tsf and quartz.cif, the scratch folder
// current.
fs::path case_folder(const std::string& name) {
  fs::current_path(work);
  const fs::path f = work / name;
  fs::remove_all(f);
  fs::create_directories(f / "jobs");
  fs::copy_file(fs::path(GVALENZO_EXAMPLES) / "rutile.tsf", f / "jobs" / "rutile.tsf");
  fs::copy_file(fs::path(GVALENZO_EXAMPLES) / "quartz.cif", f / "quartz.cif");
  return f;
}

// ------------------------------------------------------------- whole runs, goldens --

using frame_test::process_run;

// GValenzo run where the build put it, beside valenzo; PATH holds nothing of ours.
process_run run_gvalenzo(const fs::path& folder, const std::string& script, const std::string& args) {
  return frame_test::run_headless(GVALENZO_EXE, folder, script, args, "/nonexistent");
}

// Compares with tests/data/gvalenzo/gui/<name>.txt; GVALENZO_UPDATE=1 writes the golden.
void expect_golden(const std::string& name, const std::string& transcript) {
  frame_test::expect_golden(fs::path(TESS_DATA_DIR) / "gvalenzo" / "gui", name, transcript, "GVALENZO_UPDATE");
}

TEST(GvalenzoRuns, TranscriptsEqualTheGoldens) {
  const struct {
    const char* name;
    const char* args;
    const char* script;
  } runs[] = {
      // The job loaded from another folder; Run saves it in the folder shown, runs
      // valenzo, shows the new results; the viewer's close, then the main window's.
      {"start_file_run", "jobs/rutile.tsf", "command 40002\nclose 1\nclose\n"},
      // Import CIF, then Run on <code>_tsf with restraints asked for, and their viewer.
      {"import_run", "",
       "command 40013\nfile \"quartz.cif\"\ntick 1011 1\ncommand 40002\nclose 1\ncommand 40010\nclose 2\n"
       "command 40004\n"},
      // No extension: nothing loaded.  Open, both grids and their spinners, Save; Save as
      // confirmed, Save as cancelled; New.
      {"open_edit_save", "rutile",
       "command 40006\nfile \"jobs/rutile.tsf\"\ntext 1004 \"edited title\"\n"
       "text 1020 \"3\"\ncell 1013 1 3 \"O4    O-2   0.0 0.0 0.0  0.50  0.0625\"\ntext 1020 \"0\"\n"
       "text 1020 \"3\"\ntext 1025 \"2\"\ncell 1015 1 2 \"Ti+4 O-2 1.815 0.37\"\ntext 1014 \"2.8\"\n"
       "command 40008\ncommand 40009\nfile \"copy.tsf\"\ncommand 40009\ncancel\ncommand 40005\n"
       "command 40011\n"},
      // The viewers after a run, of files that are missing, and Help without a page.
      {"viewers", "jobs/rutile.tsf",
       "command 40002\nclose 1\ncommand 40007\nclose 2\ncommand 40012\nclose 3\ncommand 40014\nclose 4\n"
       "command 40010\nbox 1\ncommand 40102\nclose 5\ntext 1002 \"none\"\ncommand 40008\ncommand 40007\nbox 1\n"
       "command 40003\nbox 1\nclose\n"},
  };
  for (const auto& r : runs) {
    const fs::path f = case_folder(std::string("golden_") + r.name);
    const process_run p = run_gvalenzo(f, r.script, r.args);
    EXPECT_EQ(p.status, 0) << r.name << "\n" << p.transcript;
    expect_golden(r.name, p.transcript);
  }
  // Run wrote what valenzo writes by hand on the saved file.
  for (const char* code : {"rutile", "quartz_tsf"}) {
    const fs::path run = work / (std::string("golden_") + (code == std::string("rutile") ? "start_file_run" : "import_run"));
    const fs::path by_hand = work / "by_hand";
    fs::remove_all(by_hand);
    fs::create_directories(by_hand);
    fs::copy_file(run / (std::string(code) + ".tsf"), by_hand / (std::string(code) + ".tsf"));
    ASSERT_EQ(std::system(("cd '" + by_hand.string() + "' && '" VALENZO_EXE "' " + code + " 2> err.txt").c_str()), 0)
        << code;
    for (const char* ext : {".bvs", "_sum.bvs"})
      EXPECT_EQ(file_text(run / (std::string(code) + ext)), file_text(by_hand / (std::string(code) + ext))) << code << ext;
  }
  // The edited save: the title, three atoms, two parameter strings and the limit typed;
  // Save as wrote copy.tsf; its cancel wrote nothing more.
  const fs::path edit = work / "golden_open_edit_save";
  const std::string saved = file_text(edit / "jobs" / "rutile.tsf");
  EXPECT_THAT(saved, HasSubstr("Title edited title\n"));
  EXPECT_THAT(saved, HasSubstr("Atom O4    O-2   0.0 0.0 0.0  0.50  0.0625\n"));
  EXPECT_THAT(saved, HasSubstr("BVPARM TI+4 O-2 1.81438 0.31\nBVPARM Ti+4 O-2 1.815 0.37\n"));
  EXPECT_THAT(saved, HasSubstr("DMAX 2.8 "));
  EXPECT_EQ(file_text(edit / "jobs" / "copy.tsf"), saved);
  EXPECT_FALSE(fs::exists(edit / "rutile.tsf"));
}

// ------------------------------------------------------------- in-process runs --

TEST(GvalenzoRun, FailuresAreReportedAndOnlyThisRunsResultsAreShown) {
  const fs::path bin = stub_bin(), empty = work / "empty_bin";
  fs::create_directories(empty);
  const struct {
    const char* name;
    const char* stub_case;  // nullptr: valenzo is not found
    const char* error;      // the error box, "" none
    bool viewer;
  } cases[] = {
      {"not_found", nullptr, "valenzo could not be started", false},
      {"fail", "fail", "valenzo failed: exit status 1", false},
      {"fail_new", "fail-new", "valenzo failed: exit status 1", true},
      {"ok_old", "ok-old", "valenzo wrote no new results file rutile.bvs", false},
      {"ok_new", "ok-new", "", true},
  };
  for (const auto& c : cases) {
    // The job is loaded from jobs/ and run in the current folder, which the dialog shows;
    // results of an earlier run lie there.
    const std::string name = std::string("stub_") + c.name;
    const fs::path f = case_folder(name);
    if (c.stub_case) put_file(f / "stub.case", c.stub_case);
    put_file(f / "rutile.bvs", "old results\n");
    const gui_run r = run_here(f, std::string("command 40002\n") + (*c.error ? "box 1\n" : ""), {"jobs/rutile.tsf"},
                               c.stub_case ? bin : empty);
    EXPECT_EQ(r.cursor, winteracter::cursor_arrow) << c.name;
    EXPECT_THAT(r.transcript, HasSubstr("set_cursor 1")) << c.name;
    EXPECT_THAT(file_text(f / "rutile.tsf"), HasSubstr("Title TiO2, rutile")) << c.name;
    if (*c.error)
      EXPECT_THAT(r.transcript, HasSubstr(c.error)) << c.name;
    else
      EXPECT_THAT(r.transcript, Not(HasSubstr("\"Error Message\""))) << c.name;
    EXPECT_EQ(r.transcript.find("Valenzo Text Editor") != std::string::npos, c.viewer) << c.name;
    // One argument, the code, in the folder shown.
    if (c.stub_case) {
      EXPECT_EQ(file_text(f / "stub.log"), "cwd " + name + "\narg [rutile]\n") << c.name;
    }
  }
}

TEST(GvalenzoRun, ErrorsOfTheDialogStopRunBeforeAnythingIsWritten) {
  const fs::path bin = stub_bin();
  const struct {
    const char* edit;
    const char* message;
  } cases[] = {
      {"text 1002 \"\"", "Codefil is not defined"},
      {"text 1006 \" \"", "Space Group is not defined"},
      {"text 1014 \"far\"", "Dmax (Dist, Angl) cannot be read: far"},
      {"text 1016 \"\"", "Tolerance(%) cannot be read"},
      {"cell 1013 1 2 \"  \"", "Maybe some cells on Atoms information are not defined"},
      {"text 1025 \"2\"", "Maybe some cells on BVS parameters are not defined"},
      {"text 1022 \"no such folder\"", "Working Directory can't be entered: no such folder"},
  };
  for (const auto& c : cases) {
    const fs::path f = case_folder("dialog_errors");
    put_file(f / "stub.case", "ok-new");
    const gui_run r = run_here(f, std::string(c.edit) + "\ncommand 40002\nbox 1\n", {"jobs/rutile.tsf"}, bin);
    EXPECT_THAT(r.transcript, HasSubstr(c.message)) << c.edit;
    EXPECT_FALSE(fs::exists(f / "rutile.tsf")) << c.edit;
    EXPECT_FALSE(fs::exists(f / "stub.log")) << c.edit;
  }
}

TEST(GvalenzoRun, AGroupGivenByItsOperatorsNeedsNoSymbol) {
  // As the library writes a group of no table setting: Symm lines and no symbol.
  const fs::path f = case_folder("symm");
  put_file(f / "p1bar.tsf", "Title operators only\nCell 5.1 6.2 7.3 90 95 90\nSymm x,y,z\nSymm -x,-y,-z\n"
                            "Atom O1 O-2 0.1 0.2 0.3 0.5 1.0\n");
  const gui_run r = run_here(f, "command 40008\ntext 1002 \"other\"\ncommand 40008\n", {"p1bar.tsf"}, stub_bin());
  EXPECT_THAT(r.transcript, Not(HasSubstr("Space Group is not defined")));
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split((f / "other.tsf").string(), cell, group, atoms, &mode);
  ASSERT_FALSE(io_formats::err_form) << io_formats::err_form_mess;
  EXPECT_EQ(group.multiplicity, 2);
  EXPECT_EQ(atoms.natoms, 1);
  // Without the operators a blank symbol is refused.
  put_file(f / "nogroup.tsf", "Title no group\nCell 5.1 6.2 7.3 90 95 90\nAtom O1 O-2 0.1 0.2 0.3 0.5 1.0\n");
  const gui_run refused = run_here(f, "command 40008\nbox 1\n", {"nogroup.tsf"}, stub_bin());
  EXPECT_THAT(refused.transcript, HasSubstr("Space Group is not defined"));
}

TEST(GvalenzoRun, SaveAsWritesWhereChosenAndCancelWritesNothing) {
  const fs::path f = case_folder("save_as");
  // Cancelled: nothing is written, not even <code>.tsf over a file the user keeps.
  put_file(f / "rutile.tsf", "kept\n");
  run_here(f, "text 1004 \"changed\"\ncommand 40009\ncancel\n", {"jobs/rutile.tsf"}, stub_bin());
  EXPECT_EQ(file_text(f / "rutile.tsf"), "kept\n");
  // Confirmed: the chosen name in the chosen folder, and the dialog shows its code.
  fs::create_directories(f / "other folder");
  const std::string chosen = (f / "other folder" / "copy.tsf").string();
  const gui_run r = run_here(f, "command 40009\nfile \"" + chosen + "\"\n", {"jobs/rutile.tsf"}, stub_bin());
  EXPECT_THAT(file_text(chosen), HasSubstr("Title TiO2, rutile"));
  EXPECT_EQ(file_text(f / "rutile.tsf"), "kept\n");
  EXPECT_THAT(r.transcript, HasSubstr("put_string 1002 \"copy\""));
}

TEST(GvalenzoRun, CancelledOpenAndImportKeepTheJob) {
  const fs::path f = case_folder("cancelled");
  // The job's file holds a line the dialog does not show; after a cancelled Open and a
  // cancelled Import the saved file still has it.
  put_file(f / "jobs" / "rutile.tsf", file_text(f / "jobs" / "rutile.tsf") + "! kept comment\n");
  run_here(f, "command 40006\ncancel\ncommand 40013\ncancel\ncommand 40008\n", {"jobs/rutile.tsf"}, stub_bin());
  EXPECT_THAT(file_text(f / "rutile.tsf"), HasSubstr("! kept comment\n"));
}

TEST(GvalenzoRun, HelpShowsThePageUnderTheSuiteFolderOrSaysItIsMissing) {
  const fs::path f = case_folder("help");
  put_file(f / "suite" / "docs" / "valenzo.inf", "help text\n");
  setenv("PRAVON", (f / "suite").c_str(), 1);
  const gui_run shown = run_here(f, "command 40003\ncommand 40002\nclose 1\n", {}, stub_bin());
  EXPECT_THAT(shown.transcript, HasSubstr("open_child 1 \"Valenzo Info\""));
  EXPECT_THAT(shown.transcript, HasSubstr("valenzo.inf\" 4"));
  EXPECT_THAT(shown.transcript, Not(HasSubstr("start_program")));  // Run dropped meanwhile
  setenv("PRAVON", (f / "nowhere").c_str(), 1);
  EXPECT_THAT(run_here(f, "command 40003\nbox 1\n", {}, stub_bin()).transcript, HasSubstr("was not found"));
  unsetenv("PRAVON");
}

}  // namespace
