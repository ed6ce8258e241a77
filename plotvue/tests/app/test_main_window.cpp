// The main window: its menus and toolbars as created (goldens checked against the
// program's menu table), the items built from the settings, the log header.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_test_support.h"
#include "pvu_ini.h"
#include "realwin_headless.h"

using plotvue_params::pv;

namespace {

// label, then the help text, of every record under the menu bar, indented by depth.
void help_lines(const realwin::menu_item& m, int depth, std::string& out) {
  out += std::string(2 * depth, ' ');
  if (m.flags & realwin::menu_separator) {
    out += "separator\n";
    return;
  }
  out += m.label + " | " + m.help + "\n";
  for (int i = 0; i < m.submenu_count; ++i) help_lines(m.submenu[i], depth + 1, out);
}

int count_records(const realwin::menu_item& m) {
  int n = 1;
  for (int i = 0; i < m.submenu_count; ++i) n += count_records(m.submenu[i]);
  return n;
}

}  // namespace

class MainWindow : public plotvue_test::scratch_test {
 protected:
  // The start-up of the bundled example, up to the window (no message loop).
  void open_example_window() {
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/plotvue.set", dir_ / "plotvue.set");
    setenv("PLOTVUE", dir_.c_str(), 1);
    start_plotvue();
    pv.run_Plotvue_by_command_line = true;
    rw_main();
  }
};

TEST_F(MainWindow, MenusAndToolbarsAsCreated) {
  open_example_window();
  std::string help;
  int records = 0;
  for (const auto& m : menu_module::menu_bar()) {
    help_lines(m, 0, help);
    records += count_records(m);
  }
  EXPECT_EQ(menu_module::menu_bar().size(), 11u);
  EXPECT_EQ(records, 273);
  plotvue_test::expect_golden("menus.txt", realwin::headless::dump_menus());
  plotvue_test::expect_golden("menu_help.txt", help);
  plotvue_test::expect_golden("powder_toolbar.txt", realwin::headless::dump_toolbar());
  set_single_crystal_toolbar();
  plotvue_test::expect_golden("single_crystal_toolbar.txt", realwin::headless::dump_toolbar());
  set_powder_toolbar();  // the slots keep their states
  plotvue_test::expect_golden("powder_toolbar.txt", realwin::headless::dump_toolbar());
}

// The items whose texts come from the settings: blank texts still give their items.
TEST_F(MainWindow, ItemsFromTheSettings) {
  start_plotvue();
  pv.Pravon.path = "";
  pv.help_files = true;
  pv.user_programs(3).name = "a very long program name";
  pv.user_programs(3).help = "third  ";
  pv.web_site_name(5) = "site";
  pv.web_site_comment(5) = "fifth site  ";
  pv.user_file_extension(2) = "*.abc  ";
  pv.user_file_type(2) = "ABC files";
  pv.run_Plotvue_by_command_line = true;
  rw_main();
  struct {
    int id;
    const char* label;
    const char* help;
    int flags;
  } cases[] = {
      {94, "Run &Pravon", "Run  Rietveld program", 0},
      {1121, "Help Files (ON/OFF)", "Display or not help files", 8},
      {9901, "", "", 0},
      {9903, "a very long prog", "third", 0},
      {9912, "", "", 0},
      {1285, "site", "Link to the fifth site", 0},
      {1281, "", "Link to the ", 0},
      {938, "*.abc", "Edit ABC files", 0},
      {937, "", "Edit ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto& item = menu_module::item(c.id);
    EXPECT_EQ(item.label, c.label);
    EXPECT_EQ(item.help, c.help);
    EXPECT_EQ(item.flags, c.flags);
  }
  EXPECT_EQ(menu_module::powder_slot(94).tooltip, "Run  Rietveld program");
}

TEST_F(MainWindow, LogHeaderOnlyWithTheLog) {
  for (bool log : {false, true}) {
    SCOPED_TRACE(log);
    std::filesystem::remove("plotvue.log");
    realwin::headless::reset();
    menu_module::clear();
    start_plotvue();
    pv.log_file = log;
    pv.run_Plotvue_by_command_line = true;
    rw_main();
    EXPECT_EQ(read_file("plotvue.log"),
              log ? " \n \n  ******************************************\n"
                    "  *                Plotvue                 *\n"
                    "  *  a graphic tool for powder diffraction *\n"
                    "  *  Tess crystallography suite 1.0        *\n"
                    "  ******************************************\n \n"
                    "  Date: 01/01/2000     Time: 12:00:00\n \n"
                  : "");
  }
}

// Fractions above 1 give a window as wide or as high as the desktop, not larger.
TEST_F(MainWindow, WindowFractionsAreCappedAtTheDesktop) {
  start_plotvue();
  pv.pvu_window = {0.0f, 0.0f, 1.5f, 2.0f};
  pv.run_Plotvue_by_command_line = true;
  rw_main();
  int w = 0, h = 0, dw = 0, dh = 0;
  realwin::get_window_size(menu_module::fenetre_principale, w, h);
  realwin::get_desktop_size(dw, dh);
  EXPECT_LE(w, dw);
  EXPECT_LE(h, dh);
  EXPECT_TRUE(w == dw || h == dh) << w << "x" << h;
}
