// The viewer's isosurface mode on the headless kit: entering and leaving it, the Levels,
// Limits and Reset forms, the orientation after drags against numpy's matrix products, the
// wireframe of each polygon kind, and a surface that is cut or empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TSLB_Isosurface.h"
#include "gmapsyn_iso.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_test_maps.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
namespace mp = menu_plot;
using gmapsyn_parametros::iso_data;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::molecule_data;
using gmapsyn_parametros::view_settings;

// The items isosurface mode turns off.
const int section_items[] = {40034, 40036, 40037, 40048, 40004, 40030, 40032, 40043, 40049, 40038, 40003};

// Gives each test a new viewer with a small map loaded and an empty transcript, so that a test can
// drive commands and then read what was drawn. Viewer state is global, which is why SetUp resets
// it.
class IsoView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("gmapsyn_iso_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    gmapsyn_test::fresh_viewer();
    // every command of the plot toolbars, so that their states can be read
    wi::toolbar_resource t{30102, {}};
    for (int id : {40003, 40004, 40030, 40032, 40034, 40036, 40037, 40038, 40043, 40048, 40049, 40072, 40074, 40075,
                   40076})
      t.buttons.push_back({id, "", "", ""});
    wi::add_toolbar(t);
    wi::set_status_parts({5000, 3000, -1});
    gmapsyn_test::map_spec spec;
    // Three different counts, so that a mix-up of axes shows in the results.
    spec.grid = {16, 12, 10};
    gmapsyn_test::write_map((dir / "job.bin").string(), spec);
    gmapsyn_test::load((dir / "job.bin").string());
    // A fatal failure here makes the test framework skip the test body, which would otherwise run
    // without a map.
    ASSERT_FALSE(gmapsyn_parametros::gmapsyn_state.error_flag);
    mp::plot_settings = {};
    // Last, so that the counts in the tests leave out what the set-up itself wrote.
    hl::clear_transcript();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Counts the lines that begin with the given text, so a call can be matched without its
  // arguments.
  static int count_lines(const std::string& start) {
    const auto& t = hl::transcript();
    return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
  }
  // Returns a copy of the vertices in use, leaving out the unused rest of iso_mesh. A copy taken
  // before a command can thus be compared with the mesh after it.
  static std::vector<gmapsyn_parametros::iso_vertex> mesh() {
    return {iso_data.iso_mesh.begin(), iso_data.iso_mesh.begin() + iso_data.iso_mesh_count};
  }
  std::filesystem::path dir;
};

TEST_F(IsoView, EnteringBuildsTheSurfaceOnceAndLeavingGivesTheItemsBack) {
  mp::plot_command(40076);
  ASSERT_EQ(mp::plot_settings.plot_mode, 4);
  EXPECT_TRUE(wi::menu_checked(40076));
  EXPECT_FALSE(wi::menu_checked(40072));
  for (int id : section_items) EXPECT_FALSE(wi::menu_enabled(id)) << id;
  EXPECT_TRUE(wi::message_enabled(wi::msg_mouse_move));
  EXPECT_TRUE(wi::message_enabled(wi::msg_mouse_up));
  const int n = iso_data.iso_mesh_count;
  // Fatal, because the mean below divides by n.
  ASSERT_GT(n, 0);
  // centred on the mean of the vertices, framed by their extremes and a fifth on each side
  double mean[3] = {0, 0, 0};
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const auto& p : mesh()) {
    for (int c = 0; c < 3; ++c) mean[c] += p[c] / n;
    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  }
  for (double m : mean) EXPECT_NEAR(m, 0.0, 1e-4);
  const auto& b = view_settings.frame_box;
  // frame_box holds x low, x high, y low, y high. A surface from -5 to 5 in x has width 10, so its
  // frame starts at -5 - 0.2 * 10 = -7.
  EXPECT_NEAR(b[0], x0 - 0.2f * (x1 - x0), 1e-4);
  EXPECT_NEAR(b[3], y1 + 0.2f * (y1 - y0), 1e-4);
  // one polygon outline per triangle or quadrilateral, in the depth colours 83..95
  int polygons = 0;
  for (const auto& l : hl::transcript())
    if (l.rfind("draw polygon", 0) == 0) ++polygons;
  // A lower bound: an outline takes three or four vertices, so n vertices give at least n / 4
  // outlines.
  EXPECT_GE(polygons, n / 4);
  // The drawing goes to a bitmap that is shown once, so this line serves in the tests as the sign
  // of a redraw.
  EXPECT_EQ(count_lines("put_bitmap"), 1);

  // a second Isosurface command neither rebuilds nor redraws, and the orientation stays
  iso_data.iso_rotation[0][1] = 0.5f;
  // The matrix element set just above is a marker: it would be lost if the second call reset the
  // orientation.
  hl::clear_transcript();
  mp::proc_iso();
  EXPECT_TRUE(hl::transcript().empty());
  EXPECT_EQ(iso_data.iso_rotation[0][1], 0.5f);

  // Set by hand so that the check below proves that leaving the mode clears it.
  iso_data.iso_box_active = true;
  mp::plot_command(40072);
  EXPECT_EQ(mp::plot_settings.plot_mode, 1);
  for (int id : section_items) EXPECT_TRUE(wi::menu_enabled(id)) << id;  // the plane's item too
  EXPECT_FALSE(iso_data.iso_box_active);
  EXPECT_FALSE(wi::message_enabled(wi::msg_mouse_move));
  EXPECT_TRUE(wi::menu_checked(40072));
  EXPECT_FALSE(wi::menu_checked(40076));
}

// The rows run in order on one viewer and depend on each other: the fourth sets the level to 1.2,
// and the fifth starts from there. Inserting or moving a row changes the expected values of those
// after it.
TEST_F(IsoView, LevelsRebuildsOnlyForAChangeOfAtLeastOneTenThousandth) {
  mp::proc_iso();
  struct case_t {
    const char* answer;
    bool rebuilt;
    float level;
  };
  const case_t cases[] = {
      {"cancel\n", false, 1.5f},
      {"press 1\n", false, 1.5f},                           // the value shown, unchanged
      {"text 1256 \"1.50009\"\npress 1\n", false, 1.5f},    // less than 1.0e-4 away
      {"text 1256 \"abc\"\npress 1\ntext 1256 \"1.2\"\npress 1\n", true, 1.2f},  // shown again
      {"text 1256 \"1.2\"\npress 2\n", false, 1.2f},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(hl::load_script(c.answer));
    hl::clear_transcript();
    mp::plot_command(40047);
    EXPECT_EQ(count_lines("put_bitmap") == 1, c.rebuilt) << c.answer;
    EXPECT_FLOAT_EQ(iso_data.iso_sigma_level, c.level) << c.answer;
    // An empty script shows that the dialog took all the answers. In the fourth row this proves
    // that it came back after "abc" and read the second entry.
    EXPECT_EQ(hl::script_size(), 0u) << c.answer;
  }
  EXPECT_EQ(hl::script_errors(), 0);
}

// Compares the same surface built twice at level 1.0, once by Levels with the current rotation
// applied and once by Reset without it. The first must equal the rotation matrix times the second.
TEST_F(IsoView, LevelsTurnsTheNewSurfaceAsTheViewWasTurnedAndResetDoesNot) {
  mp::proc_iso();
  // Button and starting pointer are set directly, in place of a mouse-down message; the move then
  // counts as a drag from (0, 0).
  mp::plot_settings.mouse_button = 1;
  mp::plot_settings.last_pointer = {0, 0};
  const auto& b = view_settings.frame_box;
  mp::iso_mousemove(0.3 * (b[1] - b[0]), -0.2 * (b[3] - b[2]));
  const auto r = iso_data.iso_rotation;
  ASSERT_TRUE(hl::load_script("text 1256 \"1.0\"\npress 1\n"));
  mp::plot_command(40047);
  const auto turned = mesh();
  mp::plot_command(40044);  // the same level unturned, the orientation kept
  EXPECT_EQ(iso_data.iso_rotation, r);
  const auto plain = mesh();
  // Checked before the loop because vertices are compared by index, which needs both meshes to
  // have the same length and order.
  ASSERT_EQ(turned.size(), plain.size());
  ASSERT_FALSE(plain.empty());
  // A step of 7 shares no factor with 3 or 4, so the sample reaches every corner position of
  // triangles and quadrilaterals.
  for (std::size_t k = 0; k < plain.size(); k += 7)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(turned[k][i], r[i][0] * plain[k][0] + r[i][1] * plain[k][1] + r[i][2] * plain[k][2], 1e-4);
}

// Follows the box through its life: set by Limits, left alone by a cancelled dialog, dropped by a
// level change that keeps the frame, and framed anew by Reset.
TEST_F(IsoView, LimitsOpenAtTheOriginAndBoxTheSurfaceAroundThePoint) {
  mp::proc_iso();
  ASSERT_TRUE(hl::load_script("text 1261 \"0.5\"\ntext 1262 \"0.25\"\ntext 1263 \"0.5\"\ntext 1260 \"0\"\npress 1\n"));
  hl::clear_transcript();
  mp::plot_command(40035);
  for (const char* line : {"put_real 1261 \"0.0000\"", "put_real 1262 \"0.0000\"", "put_real 1263 \"0.0000\"",
                           "put_real 1260 \"3.00\""})
    EXPECT_EQ(count_lines(line), 1) << line;
  EXPECT_TRUE(iso_data.iso_box_active);
  // a range of 0: the cells from grid index nint(cN) - 1 to nint(cN) + 1 on each axis
  const std::array<float, 3> c{0.5f, 0.25f, 0.5f};
  const auto& g = map_data.rho.n;
  const auto& cell = gmapsyn_parametros::fourier_input.cell.cell;
  const auto centre = molecule_data.view_centre;
  EXPECT_NEAR(centre[0], 0.5f * cell[0], 1e-5);  // the box's centre
  for (const auto& p : mesh())
    for (int d = 0; d < 3; ++d) {
      // Vertices are stored relative to the view centre, so it is added back first. Dividing by
      // the edge length alone gives a fraction only in a cell with right angles.
      const float f = (p[d] + centre[d]) / cell[d];
      // With c = 0.5 and 16 grid steps the nearest index is 8, so the cells 7 to 9 are used. The
      // last of them ends at index 10, hence the + 2: the range is 7/16 = 0.4375 to 10/16 = 0.625.
      const float lo = (std::round(c[d] * g[d]) - 1) / g[d], hi = (std::round(c[d] * g[d]) + 2) / g[d];
      EXPECT_GE(f, lo - 1e-5f) << d;
      EXPECT_LE(f, hi + 1e-5f) << d;
    }
  const auto frame = view_settings.frame_box;

  // the dialog opens at the origin again; a level change rebuilds the whole cell in that frame
  ASSERT_TRUE(hl::load_script("cancel\ntext 1256 \"1.0\"\npress 1\n"));
  hl::clear_transcript();
  mp::plot_command(40035);
  EXPECT_EQ(count_lines("put_real 1261 \"0.0000\""), 1);
  // Cancel must not redraw; the first line of the script is used up here and the rest serves the
  // Levels command.
  EXPECT_EQ(count_lines("put_bitmap"), 0);
  // Taken before the level change, which is expected to give more vertices because it covers the
  // whole cell.
  const int boxed = iso_data.iso_mesh_count;
  mp::plot_command(40047);
  EXPECT_GT(iso_data.iso_mesh_count, boxed);
  EXPECT_EQ(view_settings.frame_box, frame);
  mp::plot_command(40044);  // Reset: the whole cell framed again
  EXPECT_FALSE(iso_data.iso_box_active);
  EXPECT_NE(view_settings.frame_box, frame);
}

// tests/data/gmapsyn/iso_rotation.txt (tools/make_iso_rotation_reference.py).
TEST_F(IsoView, DragsTurnAndZoomAsNumpysMatrixProducts) {
  // Reads the reference file word by word. "case" names a case and sets its frame size, "drag"
  // moves the pointer, "rotation" checks the matrix and "scale" checks the vertices and closes the
  // case.
  mp::proc_iso();
  std::ifstream in(std::string(TESS_DATA_DIR) + "/gmapsyn/iso_rotation.txt");
  ASSERT_TRUE(in);
  std::vector<gmapsyn_parametros::iso_vertex> start;
  std::string word, name;
  int cases = 0;
  while (in >> word) {
    if (word == "case") {
      float w = 0, h = 0;
      in >> name >> w >> h;
      // The frame is w by h but does not start at the origin, so code that took a position for a
      // distance would fail.
      view_settings.frame_box = {-1.0f, w - 1.0f, 2.0f, 2.0f + h};
      iso_data.iso_rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      // Whatever orientation the previous case left in the mesh counts as the unturned start, in
      // step with the identity matrix set above.
      start = mesh();
      mp::plot_settings.last_pointer = {0.5f, 3.0f};
    } else if (word == "drag") {
      float dx = 0, dy = 0;
      in >> mp::plot_settings.mouse_button >> dx >> dy;
      // Each drag begins at the current last_pointer, which the test does not reset within a case,
      // so the drags of a case build on one another.
      const auto from = mp::plot_settings.last_pointer;
      mp::iso_mousemove(from[0] + dx, from[1] + dy);
    } else if (word == "rotation") {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double want = 0;
          in >> want;
          EXPECT_NEAR(iso_data.iso_rotation[i][j], want, 2e-6) << name << " " << i << j;
        }
    } else if (word == "scale") {
      double scale = 0;
      in >> scale;
      const auto& r = iso_data.iso_rotation;
      const auto now = mesh();
      for (std::size_t k = 0; k < now.size(); k += 11)
        for (int i = 0; i < 3; ++i) {
          // Zoom changes the vertices but not the matrix, so the expected position is the scale
          // times the rotated start.
          const double want = scale * (r[i][0] * start[k][0] + r[i][1] * start[k][1] + r[i][2] * start[k][2]);
          // The tolerance grows with the coordinate, because a zoomed mesh carries proportionally
          // larger float errors.
          EXPECT_NEAR(now[k][i], want, 1e-4 * (1 + std::abs(want))) << name << " vertex " << k;
        }
      ++cases;
    }
  }
  // Without this count a short or misread file would end the loop early and the test would pass
  // having checked too little.
  EXPECT_EQ(cases, 5);
}

// Replaces the mesh with seven known vertices and compares the drawing operations literally,
// including their order.
TEST_F(IsoView, EachKindIsOutlinedAndColouredByTheDepthOfItsFirstVertex) {
  mp::proc_iso();
  // a kind-5 group (triangle 1-2-3 and the line 1-4) and a kind-1 triangle, z 0 and 2
  iso_data.iso_mesh_count = 7;
  // The fourth number is the kind, repeated on each vertex of a group. The first four vertices
  // form one group and the last three another, which makes the count of 7.
  const gmapsyn_parametros::iso_vertex v[7] = {{0, 0, 0, 5}, {1, 0, 0, 5}, {1, 1, 0, 5}, {0, 1, 0, 5},
                                               {2, 2, 2, 1}, {3, 2, 2, 1}, {2, 3, 2, 1}};
  std::copy(v, v + 7, iso_data.iso_mesh.begin());
  // A frame of 4 by 4 makes the expected numbers easy to check: the bitmap uses fractions of the
  // frame, so x = 1 is drawn at 0.2500.
  view_settings.frame_box = {0, 4, 0, 4};
  // Each of the two palette entries gets its own index as its red value, so the rgb number in the
  // dump tells which entry was used: 95 for the lowest z, 83 for the highest.
  for (int e : {83, 95}) wi::set_palette(e, e, 0, 0);
  hl::clear_transcript();
  mp::draw_isosurface();
  const std::string dump = hl::dump_bitmap(mp::plot_settings.view_bitmap);
  std::istringstream lines(dump);
  std::vector<std::string> ops;
  for (std::string l; std::getline(lines, l);) ops.push_back(l);
  // Fatal, because the lines below index ops[1] to ops[3].
  ASSERT_EQ(ops.size(), 4u) << dump;  // clear, triangle, line, triangle
  EXPECT_EQ(ops[1], "polygon 0.0000 0.0000 0.2500 0.0000 0.2500 0.2500 rgb 95 type 0 width 1 hollow");
  EXPECT_EQ(ops[2], "line 0.0000 0.0000 0.0000 0.2500 rgb 95 type 0 width 1");
  EXPECT_EQ(ops[3], "polygon 0.5000 0.5000 0.7500 0.5000 0.5000 0.7500 rgb 83 type 0 width 1 hollow");
  // the window reads the pointer in the frame's units
  double x = 0, y = 0;
  // Frame x runs from 0 to 4, so pixel column 400 must read as its middle, 2.
  wi::pixel_to_units(400, 300, x, y);
  EXPECT_NEAR(x, 2.0, 0.01);
}

TEST_F(IsoView, AnEmptyOrCutSurfaceSaysSoInTheStatusBar) {
  mp::proc_iso();
  const auto frame = view_settings.frame_box;
  const auto centre = molecule_data.view_centre;
  ASSERT_TRUE(hl::load_script("text 1256 \"9.0\"\npress 1\n"));  // above the highest density
  mp::plot_command(40047);
  // With no vertices there is no mean and no extent to take, so frame and centre must keep the
  // values saved above.
  EXPECT_EQ(iso_data.iso_mesh_count, 0);
  EXPECT_EQ(view_settings.frame_box, frame);
  EXPECT_EQ(molecule_data.view_centre, centre);
  EXPECT_EQ(wi::status_text(1), " No vertex of the map lies at  9.0 sigma: no surface to draw");
  EXPECT_EQ(hl::dump_bitmap(mp::plot_settings.view_bitmap).find("polygon"), std::string::npos);

  // a density folded many times over a fine grid holds more vertices than the mesh
  auto& rho = map_data.rho;
  rho.n = {60, 60, 60};
  rho.v.assign(60 * 60 * 60, 0.0f);
  // The indices of rho start at 1. The cosine repeats about every 7 grid steps (2 pi / 0.9), so
  // the surface is folded between eight and nine times along each axis.
  for (int k = 1; k <= 60; ++k)
    for (int j = 1; j <= 60; ++j)
      for (int i = 1; i <= 60; ++i)
        rho(i, j, k) = std::cos(0.9f * i) + std::cos(0.9f * j) + std::cos(0.9f * k);
  // With average 0 and sigma 1 the level typed in sigma units is the density itself, so 0.1 cuts
  // through the middle of the cosines.
  map_data.rho_average = 0.0f;
  map_data.rho_sigma = 1.0f;
  ASSERT_TRUE(hl::load_script("text 1256 \"0.1\"\npress 1\n"));
  mp::plot_command(40047);
  EXPECT_TRUE(iso_data.iso_mesh_cut);
  // The mesh need not be filled to the last vertex; the cut may leave up to nine places free.
  EXPECT_GE(iso_data.iso_mesh_count, iso_surfaces::mesh_capacity - 9);
  EXPECT_EQ(wi::status_text(1), " Surface cut: " + std::to_string(iso_data.iso_mesh_count) +
                                    " vertices kept, the mesh is full");
}

}  // namespace
