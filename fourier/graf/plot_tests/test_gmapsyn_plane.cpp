// The viewer's plane through three points, the atoms of the whole cell on a section and
// the pointer read-out, against tests/data/gmapsyn/viewer.txt (numpy, scipy, cctbx).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "gmapsyn_plot_fixture.h"
#include "test_fixture.h"

namespace {

namespace wi = winteracter;
namespace hl = winteracter::headless;
using gmapsyn_parametros::fourier_input;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::vec3;
using gmapsyn_parametros::view_settings;
using gmapsyn_test::PlotMode;

// The reference file as rows of words, the group rows split at "|".
std::vector<std::vector<std::string>> reference_rows() {
  // A path that cannot be opened gives an empty list here and no error; the counts at the end of
  // the tests that read these rows then fail.
  std::ifstream in(std::string(TESS_DATA_DIR) + "/gmapsyn/viewer.txt");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("group ", 0) == 0) {
      // A group symbol can hold blanks, so this row is cut by position and not into words: "group
      // P 1|x" becomes "group", "P 1" and "x". Blanks next to the bar stay in the parts.
      const auto bar = line.find('|');
      rows.push_back({"group", line.substr(6, bar - 6), line.substr(bar + 1)});
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

// A row that is too short or a word that is no number throws, so a damaged reference row ends the
// test and is not compared as zero.
double num(const std::vector<std::string>& row, std::size_t k) { return std::stod(row.at(k)); }

// Lengths come first, then the angles in degrees. The result goes to the shared
// fourier_input.cell, so it holds until the next call or the next map that sets the cell.
void set_cell(double a, double b, double c, double al, double be, double ga) {
  crystal_types::set_crystal_cell({float(a), float(b), float(c)}, {float(al), float(be), float(ga)},
                                  fourier_input.cell);
}

// X, Y, Z and the density of the pointer's status text.
std::array<double, 4> read_out() {
  std::string t = wi::status_text(1);
  // With the labels blanked, the four numbers are read in the order they have in the text,
  // whatever the order of this list. The search starts again after each replacement and ends
  // because a blank brings in no new label.
  for (const char* label : {"Density:", "X:", "Y:", "Z:"})
    for (auto at = t.find(label); at != std::string::npos; at = t.find(label)) t.replace(at, std::string(label).size(), " ");
  std::istringstream in(t);
  std::array<double, 4> v{};
  for (double& x : v) in >> x;
  // A failed read is recorded but does not stop the test; the values not reached keep the zero
  // they were given above.
  EXPECT_FALSE(in.fail()) << wi::status_text(1);
  return v;
}

// The four reference values stand side by side in the row, and first is the column of X: with
// first = 5 the density is column 8.
void expect_read_out(const std::vector<std::string>& row, std::size_t first) {
  const auto v = read_out();
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[k], num(row, first + k), 6e-4) << k << " " << wi::status_text(1);
}

// A "plane" row holds a name, the six cell constants (columns 2 to 7) and three points (8 to 16).
// The row right after it is the expected answer, either a message number or the normal, theta,
// phi, box and offset, so the loop stops one row early.
TEST(Plane, ThroughThreePointsAgainstNumpy) {
  gmapsyn_test::fresh_viewer();
  const auto rows = reference_rows();
  int planes = 0;
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    if (rows[r][0] != "plane") continue;
    const auto& p = rows[r];
    SCOPED_TRACE(p[1]);
    set_cell(num(p, 2), num(p, 3), num(p, 4), num(p, 5), num(p, 6), num(p, 7));
    vec3 pt[3];
    for (int k = 0; k < 3; ++k) pt[k] = {float(num(p, 8 + 3 * k)), float(num(p, 9 + 3 * k)), float(num(p, 10 + 3 * k))};
    const auto got = menu_plot::plane_through(pt[0], pt[1], pt[2]);
    const auto& e = rows[r + 1];
    // Counted before the branch, so the total checked at the end takes in the point sets that give
    // a message as well as those that give a plane.
    ++planes;
    if (e[0] == "message") {
      // \xB4 is the acute accent in Latin-1, one byte. The escape ends there because the "t" after
      // it is no hexadecimal digit; a letter from a to f in that place would be swallowed by it.
      EXPECT_EQ(got.message, e[1] == "1" ? "The points aren\xB4t defining a plane"
                                          : "For these points you don\xB4t need define a plane");
      continue;
    }
    ASSERT_TRUE(got.message.empty()) << got.message;
    // The normal is not of unit length, so its tolerance grows with its size: for a length of 20 a
    // component may differ by 2e-4.
    const double scale = std::hypot(num(e, 1), num(e, 2), num(e, 3));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got.normal[k], num(e, 1 + k), 1e-5 * scale) << k;
    EXPECT_NEAR(got.theta, num(e, 4), 1e-3);
    EXPECT_NEAR(got.phi, num(e, 5), 1e-3);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.box[k], num(e, 6 + k), 2e-4) << k;
    EXPECT_NEAR(got.offset, num(e, 10), 2e-4);
    // the three points share the plane's height in its frame
    view_settings.plane_theta = got.theta;
    // rotad takes just the point, so the plane's angles have to be in view_settings before the
    // loop below calls it. Component 2 of its result is the height along the normal.
    view_settings.plane_phi = got.phi;
    for (const auto& q : pt)
      EXPECT_NEAR(gmapsyn_operations::rotad(gmapsyn_operations::frac2orth(q))[2], got.offset, 2e-4);
  }
  EXPECT_EQ(planes, 6);
}

TEST_F(PlotMode, ThePlaneDialogShowsThePlaneAndKeepsItOnBadPoints) {
  // Fields 1095 to 1103 hold x, y, z of the first point, then of the second and the third. Field
  // 1100 is thus z of the second point, 0.4.
  const std::string mono = "text 1095 \"0.1\"\ntext 1096 \"0.2\"\ntext 1097 \"0.3\"\ntext 1098 \"0.9\"\n"
                           "text 1099 \"0.1\"\ntext 1100 \"0.4\"\ntext 1101 \"0.2\"\ntext 1102 \"0.8\"\n"
                           "text 1103 \"0.7\"\n";
  // a bad number shows the dialog again; then the plane is drawn on a 50 x 50 grid
  ASSERT_TRUE(hl::load_script("text 1095 \"x\"\npress 1\n" + mono + "press 1\n"));
  menu_plot::proc_plane();
  EXPECT_EQ(hl::script_errors(), 0);
  ASSERT_TRUE(view_settings.plane_on);
  EXPECT_TRUE(has_line("pg_new_plot 8 20 50 50 0"));
  const auto n = view_settings.plane_normal;
  const auto p1 = gmapsyn_operations::frac2orth(vec3{0.1f, 0.2f, 0.3f});
  // In the equation n.x + d = 0 the constant d is -n.p for a point p on the plane. The first point
  // is used, and the other two would give the same value but for rounding.
  const float constant = -(n[0] * p1[0] + n[1] * p1[1] + n[2] * p1[2]);
  auto f10 = [](float x) { return fortio::write_str("(f10.3)", x); };
  const std::string expected = "Plane" + f10(n[0]) + "X" + f10(n[1]) + "Y+ " + f10(n[2]) + "Z" +
                               fortio::write_str("(f12.3)", constant) + " = 0";
  // The expected text has fixed signs: nothing before the Y term, whose minus comes with the
  // number, and a "+" before the Z term. These three checks guard that form; other points with
  // other signs would need the text built differently.
  ASSERT_LT(n[1], 0.0f);
  ASSERT_GT(n[2], 0.0f);
  ASSERT_LT(constant, 0.0f);
  EXPECT_EQ(wi::status_text(1).substr(0, expected.size()), expected);
  // the layer commands move the plane along its normal; the equation follows
  const float offset = view_settings.plane_offset;
  menu_plot::plot_command(menu_plot::cmd_layer_up);
  EXPECT_NEAR(view_settings.plane_offset, offset + 0.1f, 1e-6);
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The step of 0.1 is a distance along the unit normal, while the equation uses the normal at its
  // full length. The constant therefore falls by 0.1 times that length: by 2 if the length is 20.
  EXPECT_NE(wi::status_text(1).find(fortio::write_str("(f12.3)", constant - 0.1f * length) + " = 0"),
            std::string::npos);
  // adding on a plane: a blank status text
  ASSERT_TRUE(hl::load_script("press 1\n"));
  menu_plot::proc_summ();
  EXPECT_TRUE(view_settings.adding_on);
  EXPECT_EQ(wi::status_text(1), std::string(100, ' '));
  // degenerate points and Cancel leave the plane as it was
  const auto box = view_settings.plane_box;
  // The points become (0,0,0), (0.5,0.5,0.5) and (1,1,1), which lie on one line and so fix no
  // plane. "box 1" answers the message; the 0.7 typed afterwards is dropped by button 2.
  ASSERT_TRUE(hl::load_script("text 1098 \"0.5\"\ntext 1099 \"0.5\"\ntext 1100 \"0.5\"\ntext 1101 \"1\"\n"
                              "text 1102 \"1\"\ntext 1103 \"1\"\ntext 1095 \"0\"\ntext 1096 \"0\"\n"
                              "text 1097 \"0\"\npress 1\nbox 1\ntext 1095 \"0.7\"\npress 2\n"));
  menu_plot::proc_plane();
  menu_plot::proc_plane();
  EXPECT_EQ(hl::script_errors(), 0);
  // The transcript writes the accent as the four characters \xB4, so the backslash is doubled
  // here, unlike in the messages compared directly.
  EXPECT_NE(hl::transcript_text().find("The points aren\\xB4t defining a plane"), std::string::npos);
  // Compared exactly and not within a tolerance, as the rejected input must not even recompute the
  // box.
  EXPECT_EQ(view_settings.plane_box, box);
  EXPECT_TRUE(view_settings.plane_on);
  // the view-axis command leaves the plane
  menu_plot::plot_command(menu_plot::cmd_view_axis);
  EXPECT_FALSE(view_settings.plane_on);
  EXPECT_EQ(wi::status_text(1).substr(0, 9), " Layer X:");
}

TEST(Atoms, TheWholeCellAgainstCctbx) {
  gmapsyn_test::fresh_viewer();
  const auto rows = reference_rows();
  int groups = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r][0] != "group") continue;
    ++groups;
    SCOPED_TRACE(rows[r][1]);
    crystallographic_symmetry::set_spacegroup(rows[r][1], map_data.space_group);
    std::vector<std::string> labels;
    std::size_t k = r + 1;
    // k is left on the first row after the atoms, where the loop over the "cell" rows below takes
    // over.
    for (; k < rows.size() && rows[k][0] == "atom"; ++k) labels.push_back(rows[k][1]);
    fourier_input.atoms = gmapsyn_test::atom_list(labels);
    for (std::size_t a = 0; a < labels.size(); ++a)
      for (int c = 0; c < 3; ++c) fourier_input.atoms.atom(int(a) + 1).x[c] = float(num(rows[r + 1 + a], 2 + c));
    // The flag is cleared once the group and atoms are set, so that the cell's list is built from
    // them and not kept from the group before.
    gmapsyn_parametros::cell_atoms_ready = false;
    const auto& cell = menu_plot::whole_cell_atoms();
    int expected = 0;
    for (; k < rows.size() && rows[k][0] == "cell"; ++k) {
      ++expected;
      const auto& e = rows[k];
      int found = 0;
      for (int n = 1; n <= cell.natoms; ++n) {
        const auto& a = cell.atom(n);
        double d = 0;
        for (int c = 0; c < 3; ++c) {
          const double diff = a.x[c] - num(e, 2 + c);
          // Positions are compared modulo whole cells: 0.99995 against 0 gives a difference of
          // 0.99995, less its rounded value 1, so 0.00005, which is within the limit. The largest
          // of the three components decides.
          d = std::max(d, std::abs(diff - std::round(diff)));
        }
        // The label need just begin with the reference one, so an atom made by symmetry may carry
        // more characters after it.
        if (d < 1e-4 && a.lab.rfind(e[1], 0) == 0) ++found;
      }
      EXPECT_EQ(found, 1) << e[1] << " " << e[2] << " " << e[3] << " " << e[4];
    }
    // The loop above finds each reference position exactly once; the equal totals also rule out
    // atoms beyond those in the reference.
    EXPECT_EQ(cell.natoms, expected);
  }
  EXPECT_EQ(groups, 3);
}

TEST_F(PlotMode, AtomsOnALayerTakeTheColourOfTheirDepth) {
  crystallographic_symmetry::set_spacegroup("P 1", map_data.space_group);
  fourier_input.atoms = gmapsyn_test::atom_list({"A", "B", "C", "D"});
  // With the window of 0.2 either side of z = 0, B at 0.1 lies above, C at 0.95 counts as -0.05
  // and lies below, and D at 0.5 is out of reach from both sides.
  const vec3 at[4] = {{0, 0, 0}, {0.5f, 0.5f, 0.1f}, {0.5f, 0.25f, 0.95f}, {0.5f, 0.5f, 0.5f}};
  for (int k = 0; k < 4; ++k) fourier_input.atoms.atom(k + 1).x = at[k];
  gmapsyn_parametros::cell_atoms_ready = false;
  menu_plot::draw_plot_pg();  // layer 1: z = 0, the window z -0.2 .. 0.2
  std::map<std::string, std::vector<menu_plot::atom_mark>> by_label;
  for (const auto& m : menu_plot::atoms_on_section()) by_label[m.label].push_back(m);
  // on the cell's faces: at all four corners of the section
  ASSERT_EQ(by_label["A"].size(), 4u);
  for (const auto& m : by_label["A"]) {
    EXPECT_EQ(m.colour, menu_plot::atom_in_layer);
    EXPECT_TRUE((m.x == 0 || m.x == 1) && (m.y == 0 || m.y == 1)) << m.x << " " << m.y;
  }
  ASSERT_EQ(by_label["B"].size(), 1u);
  EXPECT_EQ(by_label["B"][0].colour, menu_plot::atom_above);
  ASSERT_EQ(by_label["C"].size(), 1u);  // z = 0.95 one cell down
  EXPECT_EQ(by_label["C"][0].colour, menu_plot::atom_below);
  EXPECT_NEAR(by_label["C"][0].y, 0.25, 1e-6);
  // count is used because indexing the map with [] would add an empty entry for the label.
  EXPECT_EQ(by_label.count("D"), 0u);
  // the command draws them with the contours and keeps the 3-D button off meanwhile
  wi::add_toolbar({menu_plot::plot_toolbar_1, {{menu_plot::cmd_surface}, {menu_plot::cmd_atoms}}});
  hl::clear_transcript();
  menu_plot::plot_command(menu_plot::cmd_atoms);
  EXPECT_TRUE(wi::menu_checked(menu_plot::cmd_atoms));
  EXPECT_FALSE(wi::menu_enabled(menu_plot::cmd_surface));
  const std::string picture = hl::dump_window(0);
  std::size_t discs = 0;
  for (auto at = picture.find("circle"); at != std::string::npos; at = picture.find("circle", at + 1)) ++discs;
  // Four corner images of A, one B and one C make the six discs.
  EXPECT_EQ(discs, 6u);
  // The same command again switches the atoms off, which gives the 3-D button back.
  menu_plot::plot_command(menu_plot::cmd_atoms);
  EXPECT_TRUE(wi::menu_enabled(menu_plot::cmd_surface));
  // a plane through the cell's face y = 0 shows A at z = 0 and z = 1 in its frame
  view_settings.plane_on = true;
  // These points span the x and z axes, so the plane is y = 0. The angles, box and offset must all
  // be copied to view_settings, as atoms_on_section takes no arguments. B, at y = 0.5, is then too
  // far from the section.
  const auto r = menu_plot::plane_through({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  view_settings.plane_theta = r.theta, view_settings.plane_phi = r.phi;
  view_settings.plane_box = r.box, view_settings.plane_offset = r.offset;
  by_label.clear();
  for (const auto& m : menu_plot::atoms_on_section()) by_label[m.label].push_back(m);
  EXPECT_EQ(by_label["A"].size(), 4u);
  for (const auto& m : by_label["A"]) EXPECT_EQ(m.colour, menu_plot::atom_in_layer);
  EXPECT_EQ(by_label.count("B"), 0u);
}

TEST_F(PlotMode, ThePointerReadsTheSectionsAsScipyDoes) {
  const auto rows = reference_rows();
  menu_plot::proc_show();
  int reads = 0;
  for (const auto& row : rows) {
    if (row[0] != "rect") continue;
    view_settings.view_axis = std::stoi(row[1]);
    view_settings.layer = {1, 1, 1};
    // The table gives the index that the view axis steps through: axis 1 steps z (index 2), axis 2
    // steps x (index 0) and axis 3 steps y (index 1). The other two layers were set back to 1 just
    // before.
    view_settings.layer[std::array<int, 3>{2, 0, 1}[view_settings.view_axis - 1]] = std::stoi(row[2]);
    // The section is drawn before the pointer moves, so that the read-out belongs to this row's
    // axis and layer and not to the last one's.
    menu_plot::draw_plot_pg();
    menu_plot::proc_mousemove(num(row, 3), num(row, 4));
    SCOPED_TRACE(row[1] + " " + row[2]);
    expect_read_out(row, 5);
    ++reads;
  }
  EXPECT_EQ(reads, 4);
}

TEST_F(PlotMode, ThePointerReadsTrueShapeAndPlaneSectionsAsScipyDoes) {
  gmapsyn_test::map_spec spec;
  spec.cell = {5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f};
  gmapsyn_test::write_map((dir / "mono.bin").string(), spec);
  gmapsyn_test::load((dir / "mono.bin").string());
  ASSERT_FALSE(gmapsyn_parametros::gmapsyn_state.error_flag);
  menu_plot::plot_settings = {};
  menu_plot::proc_show();
  const auto rows = reference_rows();
  int reads = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row[0] == "shape") {
      view_settings.view_axis = std::stoi(row[1]);
      view_settings.layer = {1, std::stoi(row[2]), 1};
      menu_plot::draw_plot_pg();
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(view_settings.frame_box[k], num(row, 3 + k), 1e-4) << k;
      // the two masked triangles cover what the box holds beyond the parallelogram:
      // a |cos beta| / c of its area
      double masked = 0, frame = 0;
      int triangles = 0;
      std::istringstream picture(hl::dump_window(0));
      for (std::string line; std::getline(picture, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind != "polygon") continue;
        std::vector<double> xy;
        // A polygon line lists x and y in pairs up to the word "rgb", then the colour and the
        // fill. Six numbers are therefore a triangle, and ten are the five points of the frame.
        for (std::string t; w >> t && t != "rgb";) xy.push_back(std::stod(t));
        std::string rgb, rest;
        w >> rgb;
        std::getline(w, rest);
        double area = 0;
        // The shoelace sum gives twice the signed area, hence the halving and abs below. The
        // modulo joins the last point to the first: (0,0), (2,0), (0,3) sum to 0 + 6 + 0, an area
        // of 3.
        for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
          const std::size_t n = (k + 2) % xy.size();
          area += xy[k] * xy[n + 1] - xy[n] * xy[k + 1];
        }
        const bool background = rgb == std::to_string(wi::palette_rgb(0));
        if (xy.size() == 6 && background && rest.find("solid") != std::string::npos) masked += std::abs(area) / 2, ++triangles;
        if (xy.size() == 10 && rest.find("hollow") != std::string::npos) frame = std::abs(area) / 2;
      }
      EXPECT_EQ(triangles, 2);
      ASSERT_GT(frame, 0);
      // The box is wider than the parallelogram by a |cos beta| at the same height, so the ratio
      // is 5 x 0.342 / 7, about 0.244.
      EXPECT_NEAR(masked / frame, 5 * std::abs(std::cos(110 * std::numbers::pi / 180)) / 7, 2e-3);
      for (std::size_t s = r + 1; s < rows.size() && rows[s][0] == "s"; ++s) {
        const auto& node = rows[s];
        // Node numbers in the file start at 1, so node 1 falls on the edge of the box.
        const double u = view_settings.frame_box[0] + view_settings.frame_step[0] * (std::stoi(node[1]) - 1);
        const double v = view_settings.frame_box[2] + view_settings.frame_step[1] * (std::stoi(node[2]) - 1);
        menu_plot::proc_mousemove(u, v);
        SCOPED_TRACE("shape node " + node[1] + " " + node[2]);
        expect_read_out(node, 3);
        ++reads;
      }
    }
    if (row[0] == "pplane") {
      // The row names a plane given earlier for the numpy test. Its points are typed into the
      // dialog as they are written in the file; its cell columns are not used, because the loaded
      // map's cell applies.
      const auto& p = *std::find_if(rows.begin(), rows.end(), [&](const auto& x) { return x[0] == "plane" && x[1] == row[1]; });
      std::string script;
      for (int k = 0; k < 9; ++k) script += "text " + std::to_string(1095 + k) + " \"" + p[8 + k] + "\"\n";
      ASSERT_TRUE(hl::load_script(script + "press 1\n"));
      menu_plot::proc_plane();
      ASSERT_TRUE(view_settings.plane_on);
      const auto& b = view_settings.plane_box;
      for (std::size_t s = r + 1; s < rows.size() && rows[s][0] == "q"; ++s) {
        const auto& node = rows[s];
        // Fifty nodes have 49 steps between them: node 1 is at b[0] and node 50 at b[1].
        const double u = b[0] + (b[1] - b[0]) / 49.0 * (std::stoi(node[1]) - 1);
        const double v = b[2] + (b[3] - b[2]) / 49.0 * (std::stoi(node[2]) - 1);
        menu_plot::proc_mousemove(u, v);
        SCOPED_TRACE("plane node " + node[1] + " " + node[2]);
        expect_read_out(node, 3);
        ++reads;
      }
      // beyond the plane's box: the plane's own text again
      menu_plot::proc_mousemove(b[1] + 1.0, b[3] + 1.0);
      EXPECT_EQ(wi::status_text(1).substr(0, 5), "Plane");
    }
  }
  EXPECT_GE(reads, 10);
}

// The project's monoclinic example (beta 110) as fourier writes its map: the z-x sections
// in their true shape with numpy's frames and two masked corners, the x-y section a plain
// rectangle, and the atoms of its P 21/c cell on a section.
TEST_F(PlotMode, TheMonoclinicExampleShowsItsSectionsInTheirTrueShape) {
  const auto rows = reference_rows();
  const std::filesystem::path home = std::filesystem::current_path();
  // The program is given a bare file name and works in the current directory, so the test moves to
  // its own folder first. It moves back before the status is checked, because a failed ASSERT
  // leaves the function at once.
  std::filesystem::current_path(dir);
  const std::string examples = std::string(TESS_DATA_DIR) + "/../../examples/gmapsyn/";
  for (const char* name : {"mono.inp", "mono.fou"}) std::filesystem::copy_file(examples + name, name);
  const int status = test_fixture::run_process(FOURIER_BINARY, {"mono.inp"});
  std::filesystem::current_path(home);
  ASSERT_EQ(status, 0);
  gmapsyn_test::load((dir / "mono.bin").string());
  ASSERT_FALSE(gmapsyn_parametros::gmapsyn_state.error_flag);
  ASSERT_TRUE(view_settings.true_shape[2]);
  ASSERT_FALSE(view_settings.true_shape[0]);
  int frames = 0;
  for (const auto& row : rows) {
    if (row[0] != "example") continue;
    view_settings.view_axis = 3;
    view_settings.layer = {1, std::stoi(row[2]), 1};
    // Cleared for each layer, so that the check for "pg_border" below sees this drawing alone.
    hl::clear_transcript();
    menu_plot::draw_plot_pg();
    SCOPED_TRACE("layer " + row[2]);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(view_settings.frame_box[k], num(row, 3 + k), 1e-4) << k;
    EXPECT_FALSE(has_line("pg_border"));  // the tick frame of the parallelogram instead
    const std::string text = wi::status_text(1);
    // Ten characters of label and seven of numbers make the 17 compared; layer 5 reads " Layer Y:
    // 5/ 33".
    EXPECT_EQ(text.substr(0, 17), " Layer Y: " + fortio::write_str("(i3,a,i3)", std::stoi(row[2]), "/", 33));
    ++frames;
  }
  EXPECT_EQ(frames, 2);
  // the masked corners: two background triangles
  std::size_t triangles = 0;
  // The window holds the last layer drawn by the loop, so the triangles are counted for that one.
  std::istringstream picture(hl::dump_window(0));
  for (std::string line; std::getline(picture, line);) {
    std::istringstream w(line);
    std::vector<std::string> words;
    for (std::string t; w >> t;) words.push_back(t);
    // The kind and six coordinates fill words 0 to 6, so "rgb" at index 7 marks a polygon of three
    // points. The size is tested first to keep that index in range.
    if (words.size() > 7 && words[0] == "polygon" && words[7] == "rgb" && words.back() == "solid") ++triangles;
  }
  EXPECT_EQ(triangles, 2u);
  // x-y: a rectangle with its plain border
  view_settings.view_axis = 1;
  hl::clear_transcript();
  menu_plot::draw_plot_pg();
  EXPECT_TRUE(has_line("pg_border"));
  // 4 atoms of the asymmetric unit, 16 in the cell
  gmapsyn_parametros::cell_atoms_ready = false;
  // P 21/c has four general positions, so four atoms away from the inversion centres give 4 x 4 =
  // 16.
  EXPECT_EQ(menu_plot::whole_cell_atoms().natoms, 16);
}

}  // namespace
