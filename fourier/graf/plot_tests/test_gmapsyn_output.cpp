// The viewer's output commands on the headless kit: the names proposed and chosen, the
// picture's size, the hard copies of the view with the kit's failures shown, and the
// ASCII section file that never replaces the map shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gmapsyn_iso.h"
#include "gmapsyn_output.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_test_maps.h"
#include "test_fixture.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
namespace mp = menu_plot;
namespace fs = std::filesystem;
using gmapsyn_parametros::gmapsyn_state;

TEST(Output, NamesAndPictureSizes) {
  struct name_case {
    const char* root;
    const char* ext;
    const char* proposed;
    const char* chosen;
    const char* written;
  };
  const name_case names[] = {
      {"quartz", "wmf", "quartz.wmf", "quartz", "quartz.wmf"},
      {"quartz", "wmf", "quartz.wmf", "a.b/map", "a.b/map.wmf"},  // a folder's "." is no extension
      {"quartz", "ps", "quartz.ps", "map", "map.ps"},
      {"", "wmf", "gmapsyn.wmf", "x/view.old.eps", "x/view.wmf"},
      {"  ", "ps", "gmapsyn.ps", "gmapsyn.ps", "gmapsyn.ps"},
      {"", "asc", "gmapsyn.asc", "./si_z0", "./si_z0.asc"},
  };
  for (const auto& c : names) {
    EXPECT_EQ(mp::proposed_output_name(c.root, c.ext), c.proposed) << c.root;
    EXPECT_EQ(mp::chosen_output_name(c.chosen, c.ext), c.written) << c.chosen;
  }
  EXPECT_EQ(mp::proposed_output_name(std::string(160, 'q'), "ps").size(), 150u);
  struct size_case {
    int w, h, dw, dh;
    bool printer;
    std::pair<int, int> picture;
  };
  const size_case sizes[] = {
      {800, 600, 4000, 5000, true, {4000, 3000}},   // within the square of the page's smaller side
      {600, 800, 4000, 5000, true, {3000, 4000}},
      {800, 600, 3508, 2480, false, {3307, 2480}},  // the window's proportions on A4 landscape
      {1000, 200, 3508, 2480, false, {3508, 702}},
  };
  for (const auto& c : sizes)
    EXPECT_EQ(mp::picture_size(c.w, c.h, c.dw, c.dh, c.printer), c.picture) << c.w << " " << c.h;
}

class OutputCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    gmapsyn_test::fresh_viewer();
    wi::set_status_parts({5000, 3000, -1});
    gmapsyn_test::map_spec spec;
    spec.grid = {12, 10, 8};
    gmapsyn_test::write_map("job.bin", spec);
    gmapsyn_state.codefile = "job";
    gmapsyn_test::load("job.bin");
    ASSERT_FALSE(gmapsyn_state.error_flag);
    mp::plot_settings = {};
    gmapsyn_parametros::view_settings.background_rgb = 0;
    wi::set_palette(0, 0, 0, 0);
    hl::clear_transcript();
  }
  static bool has_line(const std::string& line) {
    const auto& t = hl::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
  }
  test_fixture::scratch folder{"gmapsyn_output_case"};
};

TEST_F(OutputCommands, TheViewGoesToTheFilesAndThePrinterAndFailuresShowABox) {
  mp::proc_iso();
  ASSERT_GT(gmapsyn_parametros::iso_data.iso_mesh_count, 0);
  hl::settings().printer_width = 4000;
  hl::settings().printer_height = 5000;
  ASSERT_TRUE(hl::load_script("file \"view\"\nfile \"pic.old\"\ncancel\n"));
  mp::plot_command(mp::cmd_ps);
  mp::plot_command(mp::cmd_wmf);
  mp::plot_command(mp::cmd_ps);  // cancelled: nothing
  mp::plot_command(mp::cmd_print);
  EXPECT_EQ(hl::script_errors(), 0);
  const std::string ps = test_fixture::read_file("view.ps");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 794 596\n"), std::string::npos);  // 3307 x 2480 dots
  EXPECT_NE(ps.find("rectfill"), std::string::npos);                      // the black background kept
  EXPECT_EQ(test_fixture::read_file("pic.wmf").substr(0, 4), "\xD7\xCD\xC6\x9A");
  EXPECT_TRUE(has_line("printed picture (headless) 4000 x 3000"));
  EXPECT_TRUE(has_line("hardcopy_option 6 2"));
  EXPECT_EQ(std::count_if(hl::transcript().begin(), hl::transcript().end(),
                          [](const std::string& l) { return l.rfind("hardcopy_start", 0) == 0; }),
            3);
  EXPECT_EQ(gmapsyn_state.ps_file, fs::absolute("view.ps").string());

  // a folder that cannot be written and no printer: the kit's reason in an error box
  hl::settings().printer_available = false;
  gmapsyn_parametros::view_settings.background_rgb = wi::rgb(200, 200, 200);  // a light one: white paper
  hl::clear_transcript();
  ASSERT_TRUE(hl::load_script("file \"missing/view\"\n"));
  mp::plot_command(mp::cmd_ps);
  mp::plot_command(mp::cmd_print);
  EXPECT_FALSE(fs::exists("missing"));
  EXPECT_FALSE(has_line("hardcopy_option 6 2"));
  int boxes = 0;
  for (const auto& l : hl::transcript())
    if (l.rfind("message_box", 0) == 0) {
      ++boxes;
      EXPECT_TRUE(l.find("cannot be written") != std::string::npos || l.find("No printer") != std::string::npos) << l;
    }
  EXPECT_EQ(boxes, 2);
}

TEST_F(OutputCommands, TheAsciiSectionNeverReplacesTheMapShown) {
  // the map comes from an ASCII map
  const fs::path example = fs::path(TESS_DATA_DIR).parent_path().parent_path() / "examples" / "gmapsyn";
  fs::copy_file(example / "si_ascii.asc", "si.asc");
  gmapsyn_test::fresh_viewer();
  gmapsyn_state.codefile = "si";
  gmapsyn_state.file_kind = 2;
  gmapsyn_state.ascii_file = "si.asc";
  gmapsyn_operations::prep_plotting();
  ASSERT_FALSE(gmapsyn_state.error_flag);
  mp::draw_plot_pg();
  const std::string map_text = test_fixture::read_file("si.asc");
  hl::clear_transcript();
  ASSERT_TRUE(hl::load_script("file \"si.asc\"\nbox 1\nfile \"si.bin\"\nbox 1\nfile \"si_z0\"\n"));
  mp::proc_ascii();
  mp::proc_ascii();
  EXPECT_EQ(test_fixture::read_file("si.asc"), map_text);
  int refused = 0;
  for (const auto& l : hl::transcript()) refused += l.find("holds the map shown") != std::string::npos;
  EXPECT_EQ(refused, 2);
  mp::proc_ascii();
  std::ifstream in("si_z0.asc");
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 2 + 17 * 17);  // the header and the nodes of the 16 x 16 layer and its edges
  EXPECT_EQ(gmapsyn_state.ascii_file, "si.asc");  // still the map's own file
  EXPECT_EQ(hl::script_errors(), 0);
}

}  // namespace
