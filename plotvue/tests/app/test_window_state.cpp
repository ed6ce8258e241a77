// The main window's state: menus and toolbars after the rules of the data loaded, the
// three toolbar groups, the status bars, the close path and the introduction screen.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "plotvue_test_support.h"
#include "pvu_cont.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;

// The command-line flag is set between start_plotvue() and rw_main(), so rw_main() already runs
// with it on. Each test therefore begins with the main window built, in its own scratch directory,
// and alters pv from there.
class WindowState : public plotvue_test::scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    start_plotvue();
    pv.run_Plotvue_by_command_line = true;
    rw_main();
  }
  // These two helpers read the values held by menu_module, not the headless dump, so a test can
  // check one entry by its id without parsing text.
  static int flags(int id) { return menu_module::item(id).flags; }
  static int slot(int id) { return menu_module::powder_slot(id).state; }
};

// Each state of the data, from the start state, to the menus and toolbar it gives.
TEST_F(WindowState, MenusFollowTheDataLoaded) {
  // The five numbers closing each case are the expected flags of items 601, 602, 207 and 620, then
  // the state of toolbar slot 611. Going from "two" to "three" changes only the second, 0 to 1,
  // and "profile" keeps those three patterns but turns the third to 1. The set lambdas must stay
  // without captures to convert to a plain function pointer.
  struct {
    const char* name;
    void (*set)();
    // a few rules read straight from the table of rules, besides the golden
    int summation, difference, error_bars, linear_fit, profile_button;
  } cases[] = {
      {"nothing", [] {}, 1, 1, 0, 1, 8},
      {"one", [] { pv.Npat = 1, pv.nb_pattern_to_plot = 1, pv.X_space = 1, pv.data_2theta = true; }, 0, 0, 0, 1, 4},
      {"two", [] { pv.Npat = 2, pv.nb_pattern_to_plot = 2, pv.X_space = 1, pv.data_2theta = true; }, 0, 0, 0, 1, 8},
      {"three", [] { pv.Npat = 3, pv.nb_pattern_to_plot = 3, pv.X_space = 1, pv.data_2theta = true; }, 0, 1, 0, 1, 8},
      {"profile",
       [] {
         pv.Npat = 3, pv.nb_pattern_to_plot = 3, pv.X_space = 1, pv.data_2theta = true;
         pv.prof_fit_type.Pravon = true, pv.file_.RIETVELD = true, pv.PN_Xtal = false;
       },
       0, 1, 1, 1, 8},
      {"microstructure", [] { pv.Npat = 1, pv.nb_pattern_to_plot = 1, pv.X_space = 0, pv.file_.MIC = true; }, 1, 1, 0, 0, 8},
      {"single-crystal scans",
       [] {
         // Two patterns are held but one is plotted, and slot 611 is expected at 4 as in "one",
         // where "two" with both plotted gives 8.
         pv.Npat = 2, pv.nb_pattern_to_plot = 1, pv.X_space = 1, pv.data_single_crystal = true;
         pv.file_.DK3Q = true;
       },
       0, 0, 0, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // pv outlives each pass, so every field that some case sets is put back here before
    // redefinition_menus(). A new case that touches another field needs it added to this reset, or
    // its value leaks into the cases after it.
    pv.Npat = pv.nb_pattern_to_plot = pv.X_space = 0;
    pv.data_2theta = pv.data_single_crystal = pv.PN_Xtal = false;
    pv.file_ = {};
    pv.prof_fit_type = {};
    redefinition_menus();
    c.set();
    modification_menus();
    const std::string menus = realwin::headless::dump_menus() + realwin::headless::dump_toolbar();
    modification_menus();  // idempotent
    EXPECT_EQ(realwin::headless::dump_menus() + realwin::headless::dump_toolbar(), menus);
    std::string name = std::string("menu_state_") + c.name + ".txt";
    // Blanks and hyphens become underscores to form the golden's file name: "single-crystal scans"
    // is compared with menu_state_single_crystal_scans.txt.
    for (char& ch : name)
      if (ch == ' ' || ch == '-') ch = '_';
    plotvue_test::expect_golden(name, menus);
    EXPECT_EQ(flags(601), c.summation);
    EXPECT_EQ(flags(602), c.difference);
    EXPECT_EQ(flags(207), c.error_bars);
    EXPECT_EQ(flags(620), c.linear_fit);
    EXPECT_EQ(slot(611), c.profile_button);
  }
}

TEST_F(WindowState, CheckMarksFollowTheirSwitches) {
  pv.Npat = pv.nb_pattern_to_plot = 1;
  // The mark is put on by hand first; otherwise the later expectation of 0 could hold without
  // modification_menus() having removed anything.
  realwin::update_menu_item(menu_module::item(207), realwin::menu_checked);
  // The order true, then false matters: the second pass starts with item 803 checked (8) and so
  // shows that the mark is taken off again.
  for (bool write : {true, false}) {
    pv.legend_filename.write = write;
    modification_menus();
    EXPECT_EQ(flags(803), write ? 8 : 0);
    EXPECT_EQ(flags(207), 0);  // the error-bar check mark does not survive
  }
}

TEST_F(WindowState, ToolbarGroupsToggleAndClearingHidesThem) {
  struct {
    int (*toggle)();
    bool* flag;
    int id;
  } groups[] = {{modif_powder_toolbar, &pv.powder_toolbar_enabled, 2001},
                {modif_toolbar_hkl, &pv.hkl_buttons, 2013},
                {modif_toolbar_prf, &pv.PRF_buttons, 2015}};
  // All three groups are left switched on by this loop, so the single effacer_ecran() below has to
  // hide every one of them. Each id is the first of a pair of buttons, hence the check of id + 1.
  for (const auto& g : groups) {
    SCOPED_TRACE(g.id);
    EXPECT_FALSE(*g.flag);
    g.toggle();
    EXPECT_TRUE(*g.flag);
    EXPECT_EQ(slot(g.id), 4);
    EXPECT_EQ(slot(g.id + 1), 4);
  }
  EXPECT_EQ(menu_module::powder_toolbar[21].state, 4);  // the separator after the navigation
  effacer_ecran();
  for (const auto& g : groups) {
    EXPECT_FALSE(*g.flag);
    EXPECT_EQ(slot(g.id), 8);
  }
  plotvue_test::expect_golden("powder_toolbar_cleared.txt", realwin::headless::dump_toolbar());
  // The single-crystal toolbar's buttons of the same ids follow.
  set_single_crystal_toolbar();
  // effacer_ecran() left hkl_buttons false, so this toggle turns the group on again, now with the
  // single-crystal toolbar in place.
  modif_toolbar_hkl();
  EXPECT_NE(realwin::headless::dump_toolbar().find("13 id=2013 \"Display previous (hkl) reflexion\" shown=4"),
            std::string::npos);
}

TEST_F(WindowState, StatusBarLayouts) {
  EXPECT_EQ(realwin::headless::dump_status_bar(),
            "kind=7 width=0.1000 \"01-01-2000\"\nkind=4 width=0.1000 \"12:00\"\nkind=1 width=0.1000 \"\"\n"
            "kind=2 width=0.1000 \"\"\nkind=12 width=0.3000 \" \"\nkind=12 width=0.3000 \" \"\n");
  new_status();
  // Only the first three entries of the array are handed over, so the bar shrinks from six fields
  // to three, and the widths again add up to 1 (0.5 + 0.25 + 0.25).
  realwin::set_status_bar(std::span(menu_module::status_bar.data(), 3));
  EXPECT_EQ(menu_module::nb_status_in_status_bar, 3);
  EXPECT_EQ(realwin::headless::dump_status_bar(),
            "kind=12 width=0.5000 \"Mouse: Left : select point / Right: Valid & exit\"\n"
            "kind=12 width=0.2500 \" \"\nkind=12 width=0.2500 \" \"\n");
  clear_status();
  EXPECT_EQ(menu_module::status_bar[0].text, " ");
}

// The close path: No changes nothing; Yes saves what is pending and leaves its files.
TEST_F(WindowState, ClosePath) {
  // With a file chosen, plotvue.dir holds its directory, its name and the format number; without
  // one, only pv.data_directory. "PV/" at the start of pgf stands for the scratch pv directory,
  // whose full path is known only at run time.
  struct {
    const char* name;
    int answer;
    bool plotvue, chosen, loaded;
    const char* dir;  // plotvue.dir ("" none)
    const char* pgf;  // the last.pgf written ("" none)
  } cases[] = {
      {"declined", realwin::id_no, true, true, true, "", ""},
      {"a file chosen", realwin::id_yes, true, true, true, "/data/run/\nrun.dat\n   1\n", "PV/last.pgf"},
      {"no file chosen", realwin::id_yes, true, false, true, "/work/\n", "PV/last.pgf"},
      {"PLOTVUE unset", realwin::id_yes, false, true, true, "", "last.pgf"},
      {"nothing loaded", realwin::id_yes, true, true, false, "/data/run/\nrun.dat\n   1\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Output of the case before is cleared and the two .hkl files are written anew, since an
    // accepted close deletes them and a declined one must be seen to keep them.
    std::filesystem::remove_all("pv");
    std::filesystem::remove("plotvue.log");
    std::filesystem::create_directories("pv");
    write_file("bragg.hkl", "1 0 0\n");
    write_file("info.hkl", "x\n");
    plotvue_standins::standin_calls().clear();
    realwin::headless::clear_transcript();
    pv.log_file = true;
    pv.plotvue_path_name = c.plotvue ? (dir_ / "pv").string() : "";
    pv.data_directory = "/work/";
    pv.scroll_name.selected = c.chosen ? "/data/run/run.dat" : "";
    pv.Num_file_format = 1;
    pv.Npat = c.loaded ? 3 : 0;  // the data, then the background and the selected points
    // Both counts are set in every case, so the two questions about saving points are expected
    // even when Npat is 0.
    pv.BG_num = 4;
    pv.selected_points_number = 2;
    // Answers are queued in the order the questions come: first the close itself, then the two
    // lists. After a No nothing more is asked, so nothing more is queued.
    realwin::headless::script().message_box(c.answer);
    if (c.answer == realwin::id_yes)  // neither list of points is saved
      realwin::headless::script().message_box(realwin::id_no).message_box(realwin::id_no);
    int window = menu_module::fenetre_principale;
    const int result = shutdown_check(window);
    EXPECT_EQ(result, c.answer == realwin::id_yes ? 1 : 0);
    EXPECT_EQ(pv.click_on_ok, c.answer == realwin::id_yes);
    EXPECT_EQ(read_file("pv/plotvue.dir"), c.dir);
    EXPECT_EQ(std::filesystem::exists("bragg.hkl"), c.answer == realwin::id_no);
    EXPECT_EQ(std::filesystem::exists("info.hkl"), c.answer == realwin::id_no);
    std::vector<std::string> calls;
    EXPECT_EQ(plotvue_test::transcript_lines_with("message_box \"Save ").size(), c.answer == realwin::id_yes ? 2u : 0u);
    if (c.answer == realwin::id_yes) {
      std::string pgf = c.pgf;
      // Dropping two characters keeps the slash, so "PV/last.pgf" becomes the pv path followed by
      // "/last.pgf".
      if (pgf.starts_with("PV/")) pgf = (dir_ / "pv").string() + pgf.substr(2);
      EXPECT_EQ(std::filesystem::exists(pgf), !pgf.empty()) << pgf;
      // With PLOTVUE unset the file lands in the working directory, which remove_all("pv") does
      // not reach, so it is removed here before the next case.
      if (!pgf.empty()) std::filesystem::remove(pgf);
    }
    EXPECT_EQ(plotvue_standins::standin_calls(), calls);
    EXPECT_EQ(read_file("plotvue.log"),
              c.answer == realwin::id_yes ? " \n > Quit Plotvue\n  Date: 01/01/2000     Time: 12:00:00\n \n" : "");
  }
}

// The introduction screen: the shadowed title, the subtitle and the version line.
TEST_F(WindowState, IntroductionScreen) {
  pv.back_text_color = realwin::rgb(0, 0, 128);
  realwin::update_window(menu_module::fenetre_principale);
  plotvue_test::expect_golden("introduction.txt", realwin::headless::dump(menu_module::fenetre_principale));
}
