// gmapsyn's commands in-process on the scripted headless kit: the input-data dialog and
// its Edit items, the File menu's classification, and the run of fourier against a
// stand-in that acts as each case asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_sym_table.h"
#include "gmapsyn_fourier.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_test_maps.h"
#include "gmapsyn_text.h"
#include "test_fixture.h"
#include "winteracter.h"
#include "winteracter_headless.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
namespace hl = winteracter::headless;
namespace res = gmapsyn_resources;
using namespace gmapsyn_parametros;

// The folder the test program was started in, taken once. Each start() goes back to it, so scratch
// folders lie side by side and not inside one another.
const fs::path work = fs::current_path();

// Makes missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is closed before the next statement reads it.
void put_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder as the current one and HOME, and the program's window opened on the
// headless kit with the script.
class Shell : public ::testing::Test {
 protected:
  // May be called several times in one test, each time with a new folder and script. A script that
  // does not load ends only this function, not the calling test, because ASSERT_TRUE returns from
  // the function it stands in.
  void start(const std::string& name, const std::string& script) {
    fs::current_path(work);
    folder = work / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    setenv("HOME", folder.c_str(), 1);
    // Values set in the tester's own environment must not lead the program to other folders.
    unsetenv("GMAPSYN");
    unsetenv("PRAVON");
    hl::reset();
    ASSERT_TRUE(hl::load_script(script));
    // The list is released while fourier_input still refers to it; the next line replaces the
    // whole structure.
    atom_module::deallocate_atom_list(fourier_input.atoms);
    fourier_input = fourier_input_type{};
    gmapsyn_initialize::init_var_prog();
    gmapsyn_initialize::init_graf();
    // Cleared last, so that a test sees what its commands did and not the opening of the window.
    hl::clear_transcript();
  }
  // The script must be used up exactly. A dialog or box that did not come leaves its answer behind
  // and fails the test. This runs once for each test, after its last start().
  void TearDown() override {
    EXPECT_EQ(hl::script_errors(), 0) << hl::transcript_text();
    EXPECT_EQ(hl::script_size(), 0u) << "script left over\n" << hl::transcript_text();
    fs::current_path(work);
  }
  std::string transcript() const { return hl::transcript_text(); }
  fs::path folder;
};

// Silicon's values, as an opened input would hold them.
void silicon() {
  // Fills the globals directly and puts no file on disk. Call it after start(), which would wipe
  // the values again.
  auto& f = fourier_input;
  auto& s = gmapsyn_state;
  s.codefile = "si";
  s.input_file = "si.inp";
  f.title = "silicon";
  f.cell.cell = {5.431f, 5.431f, 5.431f};
  f.cell.ang = {90, 90, 90};
  f.spgr_symbol = "F D -3 M";
  f.reflection_file = "si.fou";
  f.synthesis = 1;
  f.columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  // Room for the atom is made before atom(1) is filled; atoms are counted from 1, and natoms is
  // set to the same number.
  atom_module::allocate_atom_list(1, f.atoms);
  f.atoms.natoms = 1;
  f.atoms.atom(1).lab = "Si";
  f.atoms.atom(1).x = {0.125f, 0.125f, 0.125f};
  f.atoms.atom(1).occ = 1.0f;
}

// ------------------------------------------------------------ the dialog --

TEST_F(Shell, EachEditItemOpensTheDialogOnItsTabWithTheTitle) {
  // The title item is the one that makes no tab current. Its 0 turns the check round: no set_tab
  // may appear in the transcript.
  const struct {
    void (*handler)();
    int tab;  // 0: none made current
  } items[] = {{menu_file::menu_e_title, 0},       {menu_file::menu_e_datafile, res::tab_datafile},
               {menu_file::menu_e_cell, res::tab_cell},  {menu_file::menu_e_space, res::tab_spacegroup},
               {menu_file::menu_e_fourier, res::tab_fourier}, {menu_file::menu_e_atoms, res::tab_atoms},
               {menu_file::menu_e_reflec, res::tab_reflections},
               {menu_file::menu_e_search, res::tab_searchpeaks},
               {menu_file::menu_e_listinfo, res::tab_listinfo}};
  for (const auto& item : items) {
    // Button 2 is Cancel and button 1 is OK, here and in the other dialog scripts.
    start("edit_items", "press 2\n");
    silicon();
    item.handler();
    const std::string t = transcript();
    SCOPED_TRACE(item.tab);
    // The title field is filled whichever tab the item opens on.
    EXPECT_THAT(t, HasSubstr("put_string 1147 \"silicon\""));
    if (item.tab) { EXPECT_THAT(t, HasSubstr("set_tab 1002 " + std::to_string(item.tab))); }
    else EXPECT_THAT(t, Not(HasSubstr("set_tab")));
    // Cancel sets the flag, leaves Save disabled and does not touch the title.
    EXPECT_TRUE(gmapsyn_state.cancelled);
    EXPECT_FALSE(winteracter::menu_enabled(res::cmd_save));
    EXPECT_EQ(fourier_input.title, "silicon");
  }
}

// A refused OK leaves the dialog open. In the first script "abc" is no cell length, so OK brings a
// message that "box 1" answers, and "press 2" then leaves by Cancel. Had the fields been taken one
// by one, the title would already read "edited".
TEST_F(Shell, OkTakesEveryTabOrNoneAndCancelKeepsTheValues) {
  // A bad length is refused: the title and the cell stay, then Cancel keeps them too.
  start("all_or_nothing", "text 1147 \"edited\"\ntext 1008 \"abc\"\npress 1\nbox 1\npress 2\n");
  silicon();
  gmapsyn_state.input_changed = true;  // an earlier edit not yet run
  menu_file::menu_e_cell();
  EXPECT_EQ(fourier_input.title, "silicon");
  EXPECT_FLOAT_EQ(fourier_input.cell.cell[0], 5.431f);
  EXPECT_TRUE(gmapsyn_state.input_changed) << "a cancelled dialog keeps the earlier edit pending";
  EXPECT_THAT(transcript(), HasSubstr("\"Some fields are undefined on Cell parameters\""));

  // A later tab refused (no reflection file) leaves the earlier, good ones unapplied; once
  // mended, OK takes them all.
  start("all_or_nothing_late",
        "text 1147 \"edited\"\ntext 1008 \"6.0\"\ntext 1050 \"\"\npress 1\nbox 1\n"
        "text 1050 \"si.fou\"\npress 1\n");
  silicon();
  menu_file::menu_e_cell();
  // Both edits were typed before the refused OK and are not repeated in the script, so the open
  // dialog has kept them for the second one.
  EXPECT_EQ(fourier_input.title, "edited");
  EXPECT_FLOAT_EQ(fourier_input.cell.cell[0], 6.0f);
  EXPECT_THAT(transcript(), HasSubstr("\"You need select a reflection file\""));
  // Taking the values marks the input as changed: Save becomes available and Plot stays off.
  EXPECT_TRUE(gmapsyn_state.input_changed);
  EXPECT_TRUE(winteracter::menu_enabled(res::cmd_save));
  EXPECT_FALSE(winteracter::menu_enabled(res::cmd_plot));
}

TEST_F(Shell, TheSpaceGroupIsChosenByNumberSymbolOrHallSymbol) {
  // The combo lines of the scripts need an entry's position in the table. It is looked up here so
  // that the test does not depend on the table's order.
  symmetry_tables::set_spgr_info();
  int pnma = 0, p21c_hall = 0;
  for (int k = 1; k <= symmetry_tables::num_spgr_info; ++k) {
    const auto& e = symmetry_tables::Spgr_Info(k);
    if (!pnma && gmapsyn_text::trim(e.sg_hm) == "P N M A") pnma = k;
    // Number 14 alone is not enough, since the table may hold several settings of one group; the
    // Hall symbol picks the one wanted. The test on p21c_hall keeps the first match.
    if (!p21c_hall && e.sg_number == 14 && gmapsyn_text::trim(e.sg_hall) == "-P 2yn") p21c_hall = k;
  }
  ASSERT_GT(pnma, 0);
  ASSERT_GT(p21c_hall, 0);
  // The symbol is copied out before the table is released below.
  const std::string p21n_hm = gmapsyn_text::trim(symmetry_tables::Spgr_Info(p21c_hall).sg_hm);
  // Released before the dialogs run, so that the allocated() check after each one speaks of the
  // dialog's own use of the table.
  symmetry_tables::remove_spgr_info();
  // The radio button decides which field counts: 1021 the number, 1022 the symbol, 1023 the Hall
  // symbol. Number 227 gives "F D -3 M:1", with the origin choice, although the input held "F D -3
  // M".
  const struct {
    std::string edits;
    std::string symbol;
  } cases[] = {
      {"radio 1021\ntext 1020 \"62\"\n", "P N M A"},
      {"radio 1021\ntext 1020 \"227\"\n", "F D -3 M:1"},
      {"radio 1022\ncombo 1017 " + std::to_string(pnma) + "\n", "P N M A"},
      {"radio 1023\ncombo 1018 " + std::to_string(p21c_hall) + "\n", p21n_hm},
  };
  for (const auto& c : cases) {
    start("space_group", c.edits + "press 1\n");
    silicon();
    menu_file::menu_e_space();
    EXPECT_EQ(fourier_input.spgr_symbol, c.symbol) << c.edits;
    EXPECT_FALSE(symmetry_tables::Spgr_Info.allocated()) << "the table is released with the dialog";
  }
  // The number follows a chosen symbol, and an unknown symbol only warns.
  start("space_group_unknown", "box 1\npress 2\n");
  silicon();
  // The script answers the warning before it presses Cancel, so the box comes before the dialog is
  // left.
  fourier_input.spgr_symbol = "X 9";
  menu_file::menu_e_space();
  EXPECT_THAT(transcript(), HasSubstr("\"Space Group was not determinated\""));
}

TEST_F(Shell, TheAtomsTabShowsTheSourceTheWriterUsesAndOkKeepsOnlyTheChosenOne) {
  // An atom file and a list: the tab shows the file; choosing the list drops the file.
  start("atoms_source",
        "radio 1005\ntext 1268 \"2\"\ncell 1007 1 1 \"Si\"\ncell 1007 2 1 \"0.125\"\ncell 1007 3 1 \"0.125\"\n"
        "cell 1007 4 1 \"0.125\"\ncell 1007 5 1 \"1\"\ncell 1007 6 1 \"0.5\"\ncell 1007 1 2 \"O1\"\ncell 1007 2 2 \"0.5\"\ncell 1007 3 2 \"0.5\"\n"
        "cell 1007 4 2 \"0.5\"\ncell 1007 5 2 \"1\"\ncell 1007 6 2 \"0.4\"\npress 1\n");
  silicon();
  // Both sources are now set, and the file wins on the tab. In the script a cell is given by
  // column, then row: column 1 is the label, 2 to 4 the coordinates and 6 the biso, so "cell 1007
  // 6 2" is the 0.4 of atom 2.
  fourier_input.atom_file = "si.atm";
  menu_file::menu_e_atoms();
  EXPECT_THAT(transcript(), HasSubstr("put_radio 1004"));
  EXPECT_THAT(transcript(), HasSubstr("put_string 1006 \"si.atm\""));
  EXPECT_TRUE(fourier_input.atom_file.empty()) << transcript();
  // ASSERT, because the lines below read atom 2.
  ASSERT_EQ(fourier_input.atoms.natoms, 2);
  EXPECT_EQ(fourier_input.atoms.atom(2).lab, "O1");
  EXPECT_FLOAT_EQ(fourier_input.atoms.atom(2).x[2], 0.5f);
  EXPECT_FLOAT_EQ(fourier_input.atoms.atom(2).biso, 0.4f);

  // "Not using atoms" writes neither; more than 800 atoms is refused by the field.
  start("atoms_none", "radio 1003\npress 1\n");
  // The input starts with one atom, so the count of 0 shows that OK dropped the list.
  silicon();
  menu_file::menu_e_atoms();
  EXPECT_EQ(fourier_input.atoms.natoms, 0);
  start("atoms_too_many", "radio 1005\ntext 1268 \"999\"\npress 1\nbox 1\npress 2\n");
  // 999 is refused with a message, and after Cancel the single atom is still there.
  silicon();
  menu_file::menu_e_atoms();
  EXPECT_THAT(transcript(), HasSubstr("\"Some fields on Atoms informations are undefined\""));
  EXPECT_EQ(fourier_input.atoms.natoms, 1);
}

TEST_F(Shell, TabsShowAndReadTheirValues) {
  // A grid with one value 0 is automatic and read back as 0 0 0; "user" shows item 6;
  // the peaks file is the code's.
  start("tabs", "tick 1031 1\npress 1\n");
  silicon();
  // OK reads back tabs that were not the current one: the grid and the synthesis change although
  // the dialog was opened on the peak search. {24, 0, 24} becomes {0, 0, 0}, and synthesis 7,
  // shown as item 6, comes back as 6.
  fourier_input.grid = {24, 0, 24};
  fourier_input.synthesis = 7;
  menu_file::menu_e_search();
  const std::string t = transcript();
  EXPECT_THAT(t, HasSubstr("put_radio 1019"));
  EXPECT_THAT(t, HasSubstr("put_combo_choice 1016 6"));
  // The name is built from codefile, so "si" gives si.pks.
  EXPECT_THAT(t, HasSubstr("put_string 1123 \"si.pks\""));
  EXPECT_EQ(fourier_input.grid, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(fourier_input.synthesis, 6);
  EXPECT_TRUE(fourier_input.peak_search_on);
}

// ------------------------------------------------------- file classification --

TEST_F(Shell, FileNamesAreClassifiedByTheThreeCharactersAfterTheirFirstDot) {
  // Kind 0 is an input file, 1 a "bin" map and 2 an "asc" map, in either case of letters. In
  // "run.1.inp" the three characters after the first dot are "1.i", which fit no type; in
  // "run.inp.bak" they are "inp", so it passes. "job" has no dot and is looked for as job.inp.
  const struct {
    const char* name;
    int kind;  // -1 refused
    const char* message;
  } cases[] = {{"map.BIN", 1, nullptr},
               {"map.asc", 2, nullptr},
               {"job.inp", 0, nullptr},
               {"job", 0, nullptr},  // job.inp
               {"run.1.inp", -1, "Input file type is unknown"},
               {"run.inp.bak", 0, nullptr},
               {"missing.inp", -1, "Not Found the Input Control File"},
               {"sub/job.inp", 0, nullptr}};
  for (const auto& c : cases) {
    // Only a refused name brings a message box, so only those cases need an answer in the script.
    start("classify", c.message ? "box 1\n" : "");
    for (const char* f : {"map.BIN", "map.asc", "job.inp", "run.1.inp", "run.inp.bak", "sub/job.inp"})
      put_file(folder / f, "x\n");
    // codefile carries the full name in. On return it holds the name without folder and extension,
    // as the "WIND" case below shows.
    gmapsyn_state.codefile = c.name;
    menu_file::file_validation();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gmapsyn_state.error_flag, c.kind < 0);
    // The kind is compared only for accepted names.
    if (c.kind >= 0) { EXPECT_EQ(gmapsyn_state.file_kind, c.kind); }
    if (c.message) { EXPECT_THAT(transcript(), HasSubstr(c.message)); }
  }
  // These two checks read what the last case left behind, so "sub/job.inp" must stay at the end of
  // the table.
  EXPECT_EQ(gmapsyn_state.work_folder, "sub");
  EXPECT_EQ(gmapsyn_state.input_file, "job.inp");

  // On "WIND" the folder ends at the kit's separator "\\"; the file is still found.
  start("classify_wind", "");
  hl::settings().os_code = winteracter::os_windows;
  // Run again because start() had already set the variables for the earlier system code.
  gmapsyn_initialize::init_var_prog();
  put_file(folder / "sub" / "job.inp", "x\n");
  gmapsyn_state.codefile = "sub\\job.inp";
  menu_file::file_validation();
  EXPECT_EQ(gmapsyn_state.os_name, "WIND");
  EXPECT_FALSE(gmapsyn_state.error_flag);
  EXPECT_EQ(gmapsyn_state.work_folder, "sub");
  EXPECT_EQ(gmapsyn_state.codefile, "job");
}

TEST_F(Shell, OpenTakesAnInputForEditingOrAMapForThePlot) {
  // A map: handed to the loader; Plot on, Fourier Program off.
  start("open_map", "file \"map.bin\"\n");
  // The map is written after start(), which empties the folder. Its title, checked below, shows
  // that the loader really read it.
  gmapsyn_test::write_map((folder / "map.bin").string(), {});
  menu_file::menu_f_open();
  EXPECT_FALSE(gmapsyn_state.error_flag) << transcript();
  EXPECT_EQ(gmapsyn_state.file_kind, 1);
  EXPECT_EQ(fourier_input.title, "Analytic test map");
  // A map can be plotted but is no input for fourier; the input file below gives the opposite
  // pair.
  EXPECT_TRUE(winteracter::menu_enabled(res::cmd_plot));
  EXPECT_FALSE(winteracter::menu_enabled(res::cmd_fourier));
  EXPECT_TRUE(winteracter::menu_enabled(res::popup_edit));
  EXPECT_EQ(winteracter::status_text(2), "File: map.bin");

  // An input without atoms after one with atoms: the old atoms go.
  start("open_input", "file \"run.inp\"\n");
  put_file(folder / "run.inp", "titl no atoms here\ncell 4 4 4 90 90 90\nend\n");
  // Puts an atom and another title in memory. Both must give way to the file, which has no atom
  // lines.
  silicon();
  menu_file::menu_f_open();
  EXPECT_EQ(fourier_input.title, "no atoms here");
  EXPECT_EQ(fourier_input.atoms.natoms, 0);
  EXPECT_TRUE(winteracter::menu_enabled(res::cmd_fourier));
  EXPECT_FALSE(winteracter::menu_enabled(res::cmd_plot));

  // Cancelled: the work folder is forgotten, nothing else changes.
  start("open_cancelled", "cancel\n");
  silicon();
  // Set beforehand so that the check for an empty folder after Cancel means something.
  gmapsyn_state.work_folder = folder.string();
  menu_file::menu_f_open();
  EXPECT_TRUE(gmapsyn_state.cancelled);
  EXPECT_TRUE(gmapsyn_state.work_folder.empty());
  EXPECT_EQ(fourier_input.title, "silicon");
}

TEST_F(Shell, HelpShowsThePageOfTheProgramFolderAndAboutItsVersion) {
  start("help", "press 1\n");
  // The script's only answer belongs to the About dialog further down; this call must not use it.
  menu_help::menu_h_help();  // no program folder: nothing
  EXPECT_THAT(transcript(), Not(HasSubstr("show_help")));
  // The folder is never made: the kit just records the request, so the test covers the path built
  // and not the page.
  gmapsyn_state.program_folder = (folder / "suite").string();
  menu_help::menu_h_help();
  menu_help::menu_h_about();
  const std::string t = transcript();
  EXPECT_THAT(t, HasSubstr("help/suite/docs/gmapsyn.htm\""));
  // The strings shown by About are fixed here, so a change to them in the program must be made
  // here too.
  EXPECT_THAT(t, HasSubstr("put_string 1033 \"04.04\""));
  EXPECT_THAT(t, HasSubstr("put_string 1058 \"April - 2005\""));
}

TEST_F(Shell, PrintFilePrintsTheChosenFileOnlyWhenBothAnswersAreYes) {
  const struct {
    const char* script;
    bool printed;
  } cases[] = {{"file \"si.inp\"\nprinter yes\n", true},
               {"file \"si.inp\"\nprinter no\n", false},
               {"cancel\n", false}};
  // After a cancelled selector the printer must not be asked for, so that script has no answer for
  // it.
  for (const auto& c : cases) {
    start("print", c.script);
    put_file(folder / "si.inp", "titl x\nend\n");
    menu_file::menu_f_printfile();
    // The file is printed exactly when the transcript holds a print_text_file entry.
    EXPECT_EQ(transcript().find("print_text_file") != std::string::npos, c.printed) << c.script;
  }
}

// ------------------------------------------------------------- running fourier --

fs::path stub_bin() {
  const fs::path bin = work / "stub_bin";
  fs::create_directories(bin);
  if (!fs::exists(bin / "fourier")) fs::create_symlink(STUB_FOURIER, bin / "fourier");
  return bin;
}

TEST_F(Shell, FourierRunsAreJudgedByTheirStatusAndTheFilesTheyWrote) {
  // The "File bin" line asks fourier for a map. Without it, a run that ends well and writes no map
  // gets a message of its own.
  const std::string with_map = "Title stub\nFile bin\nEnd\n";
  const std::string without_map = "Title stub\nEnd\n";
  // done follows the exit status and map the files: exit 0 gives done even when no new map came.
  // error is set when the program is not found or its status is not 0, and output_on is false only
  // when it could not be started.
  const struct {
    const char* name;
    const char* stub;    // blank: no fourier on PATH
    std::string input;   // run.inp
    std::string script;  // answers
    bool done, map, error, output_on;
    const char* message;
  } cases[] = {
      {"not found", "", with_map, "box 1\n", false, false, true, false, "Error executing Fourier Calculations"},
      {"exit 1 with a listing", "fail-listing", with_map, "box 1\n", false, false, true, true,
       "Fourier Program failed: exit status 1. Do you want to see its listing?"},
      {"exit 1 without a listing", "fail", with_map, "box 1\n", false, false, true, true,
       "Fourier Program failed: exit status 1; it wrote no listing"},
      {"exit 0 asked for no map", "ok-nomap", without_map, "box 1\n", true, false, false, true,
       "the input file has no \\\"File bin\\\" line"},
      {"exit 0 leaving the old map", "ok-old", with_map, "box 1\n", true, false, false, true,
       "Fourier Program wrote no new map run.bin"},
      {"exit 0 with a new map", "ok-map", with_map, "", true, true, false, true, nullptr},
  };
  for (const auto& c : cases) {
    start("runs", c.script);
    SCOPED_TRACE(c.name);
    put_file(folder / "run.inp", c.input);
    // An old map is present in each case, so finding run.bin is no proof that this run wrote it.
    put_file(folder / "run.bin", "an old map\n");
    put_file(folder / "stub.case", c.stub);
    // These two runs write no listing. The old one is planted to see that it is not taken for
    // theirs.
    if (std::string(c.stub) == "fail" || std::string(c.stub) == "ok-old") put_file(folder / "run.fout", "an old listing\n");
    setenv("PATH", (*c.stub ? stub_bin() : folder).c_str(), 1);
    gmapsyn_state.input_file = "run.inp";
    menu_calc::menu_c_fourier();
    const std::string t = transcript();
    EXPECT_EQ(gmapsyn_state.fourier_done, c.done);
    EXPECT_EQ(gmapsyn_state.map_written, c.map);
    EXPECT_EQ(gmapsyn_state.error_flag, c.error);
    EXPECT_EQ(winteracter::menu_enabled(res::cmd_output), c.output_on);
    EXPECT_EQ(winteracter::menu_enabled(res::cmd_plot), c.map);
    if (c.message) { EXPECT_THAT(t, HasSubstr(c.message)); }
    EXPECT_THAT(t, HasSubstr("set_status_text 2 \"File: run.inp\""));
    if (c.map) { EXPECT_EQ(gmapsyn_state.binary_file, "run.bin"); }
    if (*c.stub) {
      // The program is started in the work folder with one argument, the bare file name. Reading
      // the log by a relative name also needs the current folder to be unchanged after the run.
      EXPECT_EQ(test_fixture::read_file("stub.log"), "cwd runs\narg [run.inp]\n");
    }
    // Output Fourier shows this run's listing, never an older one of the same name.
    if (c.output_on) {
      const std::string stub = c.stub;
      const bool listed = stub == "fail-listing" || stub == "ok-nomap" || stub == "ok-map";
      // In the "fail-listing" case the answer Yes has already shown the listing, and that entry
      // must not count for this check.
      hl::clear_transcript();
      // Without a listing of this run the command falls back to the file selector, which needs an
      // answer.
      if (!listed) { ASSERT_TRUE(hl::load_script("cancel\n")); }  // the selector instead
      menu_calc::menu_c_visual();
      EXPECT_EQ(transcript().find("editor_show_file") != std::string::npos, listed) << transcript();
    }
  }
}

TEST_F(Shell, ARunNamesItsFilesByTheFirstDotAndTheListingOfAFailureIsOffered) {
  // run.1.inp: fourier writes run.fout and run.bin.
  start("run_dots", "");
  put_file(folder / "run.1.inp", "Title stub\nFile bin\nEnd\n");
  put_file(folder / "stub.case", "ok-map");
  setenv("PATH", stub_bin().c_str(), 1);
  gmapsyn_state.input_file = "run.1.inp";
  menu_calc::menu_c_fourier();
  // The argument keeps the full name run.1.inp, while the map is looked for under the part before
  // the first dot, as run.bin.
  EXPECT_TRUE(gmapsyn_state.map_written);
  EXPECT_EQ(gmapsyn_state.binary_file, "run.bin");
  EXPECT_EQ(test_fixture::read_file("stub.log"), "cwd run_dots\narg [run.1.inp]\n");

  // A failure's listing is shown on Yes.
  start("run_failed_listing", "box 1\n");
  put_file(folder / "run.inp", "Title stub\nEnd\n");
  put_file(folder / "stub.case", "fail-listing");
  setenv("PATH", stub_bin().c_str(), 1);
  gmapsyn_state.input_file = "run.inp";
  menu_calc::menu_c_fourier();
  EXPECT_THAT(transcript(), HasSubstr("editor_show_file 1 \"run.fout\""));
  // The listing opens as a child window found by its title; it is window 1, the number in the
  // editor_show_file entry.
  EXPECT_EQ(winteracter::headless::find_child("View of calculations"), 1);
}

TEST_F(Shell, ARunClearsPendingEditsOnlyWhenTheyWereSaved) {
  for (const bool saved : {false, true}) {
    start("run_edits", "");
    put_file(folder / "run.inp", "Title stub\nFile bin\nEnd\n");
    put_file(folder / "stub.case", "ok-map");
    setenv("PATH", stub_bin().c_str(), 1);
    gmapsyn_state.input_file = "run.inp";
    gmapsyn_state.input_changed = true;
    gmapsyn_state.input_saved = saved;
    menu_calc::menu_c_fourier();
    // After a good run, edits already saved are no longer pending; unsaved ones stay pending,
    // since fourier read the file and not the values in memory.
    EXPECT_EQ(gmapsyn_state.input_changed, !saved) << saved;
  }
  // A cancelled previous dialog keeps the command from running.
  start("run_cancelled", "");
  gmapsyn_state.input_file = "run.inp";
  // run.inp is not even made here: the command has to stop at the flag before it starts a program.
  gmapsyn_state.cancelled = true;
  menu_calc::menu_c_fourier();
  EXPECT_THAT(transcript(), Not(HasSubstr("start_program")));
}

TEST_F(Shell, QuitAsksAboutTheInputThenTheSettingsAndAlwaysKeepsTheWorkFolder) {
  // Answer 2 is No, given once for the input and once for the settings.
  start("quit", "box 2\nbox 2\n");
  gmapsyn_state.input_changed = true;
  gmapsyn_state.settings_changed = true;
  gmapsyn_main::exit_sequence();
  const std::string t = transcript();
  const auto input = t.find("\"Do you want save the last modifications?\"");
  const auto settings = t.find("\"Do you want save the actual setting?\"");
  // Both positions must exist before they are compared; a missing text would give npos, and the
  // order would mean nothing.
  ASSERT_NE(input, std::string::npos) << t;
  ASSERT_NE(settings, std::string::npos) << t;
  EXPECT_LT(input, settings);
  // No to the first question opens no save selector, and No to the second writes no settings file.
  // The work folder is stored all the same, in HOME, which is this folder.
  EXPECT_THAT(t, Not(HasSubstr("select_save_file")));
  EXPECT_FALSE(fs::exists(folder / ".gmapsyn_set"));
  EXPECT_EQ(test_fixture::read_file((folder / ".gmapsyn_dir").string()), folder.string() + "\n");
}

}  // namespace
