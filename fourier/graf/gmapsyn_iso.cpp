// gmapsyn's isosurface mode: the surface of the map at its average plus a number of sigmas,
// built as a mesh of the whole cell (or of a box around a point), turned into orthogonal
// coordinates around the view centre and drawn as an orthographic wireframe whose colour
// tells the depth, with the molecule's bonds beneath it.  The left button turns it about
// the screen's y and x axes, the right one about the screen's normal and zooms.
#include "gmapsyn_iso.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "TSLB_Isosurface.h"
#include "TSLB_math_gen.h"
#include "fortio.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "winteracter.h"

namespace menu_plot {

namespace wi = winteracter;
namespace go = gmapsyn_operations;
using gmapsyn_parametros::iso_data;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::molecule_data;
using gmapsyn_parametros::vec3;
using gmapsyn_parametros::view_settings;

namespace {

// The items the mode has no use for: off while it is on.
constexpr int iso_disabled[] = {cmd_view_axis, cmd_layer_up, cmd_layer_down, cmd_adding, cmd_simulation, cmd_pointer,
                                cmd_atoms,     cmd_ascii,    cmd_legends,    cmd_plane,  cmd_foreground};

// Tells build_surface what called for the surface. The kind decides whether the mesh is confined
// to iso_box, how the frame is chosen and whether the current orientation is applied again.
enum class build_kind { isosurface, levels, limits, reset };

// The frame around the x and y extremes of points, widened by a fifth of each range on
// both sides when margin is set.
template <class Points>
void frame_of(const Points& points, int count, bool margin) {
  // At least one point is needed, because the extremes start from the first one. With a margin, x
  // from -5 to 5 gives a widening of 0.2 * 10 = 2 and a frame from -7 to 7.
  float x0 = points[0][0], x1 = x0, y0 = points[0][1], y1 = y0;
  for (int k = 1; k < count; ++k) {
    const auto& p = points[static_cast<std::size_t>(k)];
    x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  }
  const float wx = margin ? 0.2f * std::abs(x1 - x0) : 0.0f, wy = margin ? 0.2f * std::abs(y1 - y0) : 0.0f;
  // The order is x low, x high, y low, y high. set_units wants the two corners instead, which is
  // why the drawing passes elements 0, 2, 1, 3.
  view_settings.frame_box = {x0 - wx, x1 + wx, y0 - wy, y1 + wy};
}

// Status-bar part 1 after a build: blank, or what the surface lacks.
void show_build_status(const iso_surfaces::mesh_result& r) {
  std::string text = " ";
  if (r.kept == 0)
    text = fortio::write_str("(a,f5.1,a)", " No vertex of the map lies at", iso_data.iso_sigma_level,
                             " sigma: no surface to draw");
  else if (r.cut)
    text = fortio::write_str("(a,i7,a)", " Surface cut:", r.kept, " vertices kept, the mesh is full");
  wi::set_status_text(1, text);
}

// The surface at the current level: the mesh, in angstrom about the view centre, and the
// frame and orientation the command asks for.
void build_surface(build_kind kind) {
  auto& iso = iso_data;
  auto& mol = molecule_data;
  // The buffer gets its full capacity once and is reused; iso_mesh_count tells how much of it is
  // valid, not its size.
  if (iso.iso_mesh.size() < static_cast<std::size_t>(iso_surfaces::mesh_capacity))
    iso.iso_mesh.assign(static_cast<std::size_t>(iso_surfaces::mesh_capacity), {});
  // With an average of 0.1, a sigma of 0.2 and a level of 1.5 the surface lies at a density of 0.1
  // + 1.5 * 0.2 = 0.4.
  const float level = map_data.rho_average + iso.iso_sigma_level * map_data.rho_sigma;
  int count = 0;
  std::optional<std::array<float, 6>> box;
  if (kind == build_kind::limits) box = iso.iso_box;
  const auto result = iso_surfaces::calculate_mesh(map_data.rho, std::span(&level, 1), "TT", std::span(&count, 1),
                                                   iso.iso_mesh, box);
  iso.iso_mesh_count = result.kept;
  iso.iso_mesh_cut = result.cut;
  show_build_status(result);
  const int n = result.kept;
  if (n == 0) {  // nothing to centre or frame: both stay as they were, the molecule turned
    if (kind == build_kind::levels) go::oriented_view();
    return;
  }

  // The sums are kept in double since adding many single-precision coordinates would lose digits.
  double sum[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    auto& p = iso.iso_mesh[static_cast<std::size_t>(k)];
    const vec3 o = go::frac2orth(vec3{p[0], p[1], p[2]});
    // The first three elements change from fractional to orthogonal coordinates. The fourth is the
    // kind of polygon that draw_isosurface reads and must be carried along unchanged.
    p = {o[0], o[1], o[2], p[3]};
    for (int c = 0; c < 3; ++c) sum[c] += o[c];
  }
  // Without a molecule the view is centred on the mean of the vertices. With one, its centre is
  // kept, so that the surface and the bonds share one origin.
  if (!mol.molecule_view_on)
    for (int c = 0; c < 3; ++c) mol.view_centre[c] = static_cast<float>(sum[c] / n);
  // A second pass is needed because the mean is known only after all vertices have been converted.
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) iso.iso_mesh[static_cast<std::size_t>(k)][c] -= mol.view_centre[c];

  switch (kind) {
    case build_kind::isosurface:
    case build_kind::levels:
      // The frame stays when a box or a molecule is shown, so that a new level does not change the
      // scale of the picture.
      if (!iso.iso_box_active && !mol.molecule_view_on) frame_of(iso.iso_mesh, n, true);
      break;
    case build_kind::limits:
      // A box is framed tightly, without a margin. With a molecule the frame goes around its atoms
      // instead of the mesh.
      if (!mol.molecule_view_on) frame_of(iso.iso_mesh, n, false);
      else if (mol.molecule_count >= 1) frame_of(mol.at_bonds_o, mol.molecule_count, false);
      break;
    case build_kind::reset:
      if (!mol.molecule_view_on) frame_of(iso.iso_mesh, n, true);
      break;
  }
  // The orientation comes last, after the frame has been taken from the mesh as it was built.
  if (kind == build_kind::levels) go::oriented_view();
}

// One mouse rotation: the molecule, the vertices and the columns of iso_rotation.
template <class Rotate>
void turn(Rotate rotate, float angle) {
  auto& iso = iso_data;
  auto& mol = molecule_data;
  if (mol.molecule_view_on)
    for (int k = 0; k < mol.molecule_count && k < static_cast<int>(mol.at_bonds_o.size()); ++k)
      mol.at_bonds_o[static_cast<std::size_t>(k)] = rotate(mol.at_bonds_o[static_cast<std::size_t>(k)], angle);
  for (int k = 0; k < iso.iso_mesh_count; ++k) {
    auto& p = iso.iso_mesh[static_cast<std::size_t>(k)];
    const vec3 t = rotate(vec3{p[0], p[1], p[2]}, angle);
    p = {t[0], t[1], t[2], p[3]};
  }
  // Turning each column multiplies the new rotation onto the old one from the left, so the matrix
  // holds the sum of all drags in their order. Starting from the identity, one drag leaves just
  // that rotation in it.
  auto& r = iso.iso_rotation;
  for (int c = 0; c < 3; ++c) {
    const vec3 t = rotate(vec3{r[0][c], r[1][c], r[2][c]}, angle);
    for (int i = 0; i < 3; ++i) r[i][c] = t[i];
  }
}

// The coordinates grow or shrink while the frame stays, which is what makes the picture larger or
// smaller. iso_rotation is not scaled and stays a pure rotation. A step in and a step out do not
// cancel exactly: 1.05 * 0.95 = 0.9975.
void zoom(float factor) {
  auto& iso = iso_data;
  auto& mol = molecule_data;
  for (int k = 0; k < iso.iso_mesh_count; ++k)
    for (int c = 0; c < 3; ++c) iso.iso_mesh[static_cast<std::size_t>(k)][c] *= factor;
  if (mol.molecule_view_on)
    for (int k = 0; k < mol.molecule_count && k < static_cast<int>(mol.at_bonds_o.size()); ++k)
      for (float& c : mol.at_bonds_o[static_cast<std::size_t>(k)]) c *= factor;
}

// A real of a dialog, read again while the kit refuses the text; false when the dialog
// was closed other than with OK.
bool read_dialog(const std::vector<std::pair<int, float*>>& fields) {
  for (;;) {
    wi::show_dialog(wi::show_mode::modal);
    if (wi::exit_button() != 1) return false;
    // An error left over from before is cleared first, so that the test below answers for these
    // fields alone. The callers pass local copies, which keeps a cancelled dialog from changing
    // their settings.
    wi::clear_error();
    for (const auto& [id, value] : fields) wi::get_real(id, *value);
    if (wi::error_code() == wi::err_none) return true;
  }
}

wi::field_resource real_field(int id, const char* format) {
  wi::field_resource f{id, wi::field_kind::real};
  f.format = format;
  return f;
}

}  // namespace

void enter_isosurface() {
  auto& ps = plot_settings;
  ps.plot_mode = 4;
  wi::set_menu_checked(cmd_contour, false);
  wi::set_menu_checked(cmd_filled, false);
  wi::set_menu_checked(cmd_surface, false);
  wi::set_menu_checked(cmd_isosurface, true);
  for (int id : iso_disabled) wi::set_menu_enabled(id, false);
  wi::set_status_text(1, " ");
  // The bonds come before the build, which looks at the molecule to choose the centre and the
  // frame.
  go::calculate_bonds();
  iso_data.iso_box_active = false;
  build_surface(build_kind::isosurface);
  // This kind of build applies no orientation, so the identity is the rotation that matches the
  // new mesh.
  iso_data.iso_rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  wi::enable_message(wi::msg_mouse_move, true);
  wi::enable_message(wi::msg_mouse_up, true);
  draw_isosurface();
}

void proc_iso() {
  // Choosing the mode again while it is on does nothing, so the present orientation and zoom
  // survive.
  if (plot_settings.plot_mode == 4) return;
  enter_isosurface();
}

void leave_isosurface(int mode) {
  wi::select_window(0);
  wi::set_area(0, 0, 1, 1);
  wi::set_units(0, 0, 1, 1);
  // "Defining a Plane" comes back with the others: nothing else would enable it again
  for (int id : iso_disabled)
    if (id != cmd_pointer) wi::set_menu_enabled(id, true);
  iso_data.iso_box_active = false;
  // Only modes 1 and 2 switch the mouse messages off; for other values they remain as they are.
  if (mode == 1 || mode == 2) {
    wi::enable_message(wi::msg_mouse_up, false);
    wi::enable_message(wi::msg_mouse_move, false);
  }
}

void draw_isosurface() {
  auto& ps = plot_settings;
  const auto& iso = iso_data;
  const auto& mol = molecule_data;
  const auto& b = view_settings.frame_box;
  // The picture is drawn into a bitmap and copied to the window at the end, so a drag does not
  // show it being built up. The bitmap is made at the first drawing and kept for the next ones.
  if (!ps.view_bitmap) ps.view_bitmap = wi::copy_window_bitmap(0);
  wi::select_bitmap(ps.view_bitmap);
  wi::set_area(0, 0, 1, 1);
  wi::clear_area(0);
  wi::set_units(b[0], b[2], b[1], b[3]);
  wi::set_fill(wi::fill_hollow);

  if (mol.molecule_view_on && mol.molecule_count >= 1) {
    const int n = std::min(mol.molecule_count, static_cast<int>(mol.at_bonds_o.size()));
    std::vector<float> z(static_cast<std::size_t>(n));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) z[static_cast<std::size_t>(k)] = mol.at_bonds_o[static_cast<std::size_t>(k)][2];
    math_gen::sort_r(z, n, order);
    // The sorted numbers count atoms from 1, hence the k - 1 in the two look-ups.
    for (int k : order) {
      const auto& a = mol.at_bonds_o[static_cast<std::size_t>(k - 1)];
      const auto& bond = mol.bonds[static_cast<std::size_t>(k - 1)];
      // Element 1 of a bond entry is the number of neighbours; their atom numbers, also counted
      // from 1, follow from element 2.
      for (int c = 0; c < bond[1]; ++c) {
        const int other = bond[static_cast<std::size_t>(2 + c)];
        if (other < 1 || other > n) continue;
        const auto& o = mol.at_bonds_o[static_cast<std::size_t>(other - 1)];
        // A bond is drawn from its end with the smaller z, so one that is listed at both atoms is
        // drawn once, unless the two lie at equal depth.
        if (o[2] >= a[2]) wi::draw_line(a[0], a[1], o[0], o[1]);
      }
    }
  }

  const int count = iso.iso_mesh_count;
  if (count > 0) {
    // The depth range is taken anew at each drawing, as every rotation changes z; the colours then
    // span the whole range.
    float zmin = iso.iso_mesh[0][2], zmax = zmin;
    for (int k = 1; k < count; ++k) {
      zmin = std::min(zmin, iso.iso_mesh[static_cast<std::size_t>(k)][2]);
      zmax = std::max(zmax, iso.iso_mesh[static_cast<std::size_t>(k)][2]);
    }
    std::vector<double> px, py;  // one outline at a time, the storage reused
    auto outline = [&](int first, int vertices) {
      px.clear(), py.clear();
      for (int k = first; k < first + vertices; ++k) {
        px.push_back(iso.iso_mesh[static_cast<std::size_t>(k)][0]);
        py.push_back(iso.iso_mesh[static_cast<std::size_t>(k)][1]);
      }
      wi::draw_polygon(px, py);
    };
    auto line = [&](int from, int to) {
      const auto& p = iso.iso_mesh[static_cast<std::size_t>(from)];
      const auto& q = iso.iso_mesh[static_cast<std::size_t>(to)];
      wi::draw_line(p[0], p[1], q[0], q[1]);
    };
    for (int n = 0; n < count;) {
      // The mesh is a row of polygon records, each with its kind in the fourth element of its
      // first vertex. It is stored as a real and therefore rounded rather than cut.
      const int kind = static_cast<int>(std::lround(iso.iso_mesh[static_cast<std::size_t>(n)][3]));
      if (kind < 1 || kind > 6) {
        // A vertex that starts no known record is passed over singly until the next valid kind
        // turns up.
        ++n;
        continue;
      }
      const int size = iso_surfaces::kind_vertices[static_cast<std::size_t>(kind)];
      // A last record that is not complete is left out, so the outlines below cannot read beyond
      // the valid vertices.
      if (n + size > count) break;
      // The whole record takes the colour of its first vertex's depth.
      wi::set_colour(go::icol(iso.iso_mesh[static_cast<std::size_t>(n)][2], zmin, zmax));
      // The shapes reach 3, 4, 7, 10, 4 and 7 vertices into the record for kinds 1 to 6, and
      // kind_vertices has to cover these. Kind 3, for example, is a triangle at n and a four-sided
      // outline at n + 3; kinds 5 and 6 join their parts with a line.
      switch (kind) {
        case 1: outline(n, 3); break;
        case 2: outline(n, 4); break;
        case 3: outline(n, 3), outline(n + 3, 4); break;
        case 4: outline(n, 3), outline(n + 3, 3), outline(n + 6, 4); break;
        case 5: outline(n, 3), line(n, n + 3); break;
        case 6: outline(n, 3), outline(n + 3, 3), line(n + 3, n + 6); break;
      }
      n += size;
    }
  }
  wi::set_colour(gmapsyn_parametros::foreground_entry);
  wi::select_window(0);
  wi::put_bitmap(ps.view_bitmap, 0);
  // the window's units are the frame's, so that drags read in them
  wi::set_area(0, 0, 1, 1);
  wi::set_units(b[0], b[2], b[1], b[3]);
}

void iso_levels() {
  auto& iso = iso_data;
  wi::dialog_resource d{122, "IsoSurface Level", {}};
  d.fields.push_back({0, wi::field_kind::label, "Level (sigma)"});
  d.fields.push_back(real_field(1256, "(f4.1)"));
  d.fields.push_back({1, wi::field_kind::button, "OK"});
  d.fields.push_back({2, wi::field_kind::button, "Cancel"});
  wi::load_dialog(d);
  wi::put_real(1256, iso.iso_sigma_level, "(f4.1)");
  float level = iso.iso_sigma_level;
  const bool ok = read_dialog({{1256, &level}});
  wi::unload_dialog(122);
  // A level that has not really changed causes no rebuild, which would also undo the zoom of the
  // mesh.
  if (!ok || std::abs(level - iso.iso_sigma_level) < 1.0e-4f) return;
  iso.iso_sigma_level = level;
  // The build makes the mesh anew from the map, so the molecule's coordinates are set up anew as
  // well before both are drawn together.
  if (molecule_data.molecule_view_on) go::init_molecular_coord();
  build_surface(build_kind::levels);
  draw_isosurface();
}

void iso_limits() {
  auto& iso = iso_data;
  auto& mol = molecule_data;
  iso.iso_box = {};
  iso.iso_box_centre = {0, 0, 0};
  wi::dialog_resource d{123, "IsoSurface Limits", {}};
  static const int centre_ids[3] = {1261, 1262, 1263};
  static const char* const labels[3] = {"x/a", "y/b", "z/c"};
  for (int c = 0; c < 3; ++c) {
    d.fields.push_back({0, wi::field_kind::label, labels[c]});
    d.fields.push_back(real_field(centre_ids[c], "(f8.4)"));
  }
  d.fields.push_back({0, wi::field_kind::label, "Range (A)"});
  d.fields.push_back(real_field(1260, "(f4.2)"));
  d.fields.push_back({1, wi::field_kind::button, "OK"});
  d.fields.push_back({2, wi::field_kind::button, "Cancel"});
  wi::load_dialog(d);
  for (int c = 0; c < 3; ++c) wi::put_real(centre_ids[c], iso.iso_box_centre[c], "(f8.4)");
  wi::put_real(1260, 3.0, "(f4.2)");
  vec3 centre = iso.iso_box_centre;
  float range = 3.0f;
  const bool ok = read_dialog({{1261, &centre[0]}, {1262, &centre[1]}, {1263, &centre[2]}, {1260, &range}});
  wi::unload_dialog(123);
  if (!ok) return;
  iso.iso_box_centre = centre;
  iso.iso_box_range = range;
  const auto& cell = gmapsyn_parametros::fourier_input.cell.cell;
  const float h = 0.5f * range;
  for (int c = 0; c < 3; ++c) {
    // The range is the full width in angstrom, turned into a fraction of each cell edge. A range
    // of 3 and an edge of 10 give 1.5 / 10 = 0.15, so a centre at 0.5 gives a box from 0.35 to
    // 0.65. An edge of zero gives a box without width instead of a division by zero.
    const float half = cell[c] > 0 ? h / cell[c] : 0.0f;
    iso.iso_box[2 * c] = centre[c] - half;
    iso.iso_box[2 * c + 1] = centre[c] + half;
  }
  iso.iso_box_active = true;
  // The centre becomes orthogonal only now, because the box above needs it in fractions of the
  // cell.
  iso.iso_box_centre = go::frac2orth(iso.iso_box_centre);
  if (mol.molecule_view_on) {
    go::init_molecular_coord();
    // The atoms are held relative to the old centre, so the difference of the centres moves them
    // to the new one. An atom at 2 about a centre at 5 lies at 7; about a centre at 6 it gets 2 +
    // 5 - 6 = 1. This has to happen before view_centre is overwritten below.
    for (auto& a : mol.at_bonds_o)
      for (int c = 0; c < 3; ++c) a[c] += mol.view_centre[c] - iso.iso_box_centre[c];
  }
  mol.view_centre = iso.iso_box_centre;
  // With a molecule shown, the box from the dialog's range is replaced by the extremes of its
  // atoms along each axis.
  if (mol.molecule_view_on && !mol.at_bonds.empty()) {
    const auto& f = mol.at_bonds;
    for (int c = 0; c < 3; ++c) {
      iso.iso_box[2 * c] = iso.iso_box[2 * c + 1] = f[0][c];
      for (const auto& a : f) {
        iso.iso_box[2 * c] = std::min(iso.iso_box[2 * c], a[c]);
        iso.iso_box[2 * c + 1] = std::max(iso.iso_box[2 * c + 1], a[c]);
      }
    }
  }
  build_surface(build_kind::limits);
  draw_isosurface();
}

void iso_reset() {
  // Without the box the mesh covers the whole cell again. As it is built anew, earlier zooming of
  // it is gone too.
  iso_data.iso_box_active = false;
  if (molecule_data.molecule_view_on) go::init_molecular_coord();
  build_surface(build_kind::reset);
  draw_isosurface();
}

void iso_mousemove(double x, double y) {
  auto& ps = plot_settings;
  const auto& b = view_settings.frame_box;
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  const float dx = px - ps.last_pointer[0], dy = py - ps.last_pointer[1];
  // The pointer is stored before the button is looked at, so a drag starts from the latest
  // position even after moves without a button.
  ps.last_pointer = {px, py};
  // a frame of no width (or height) gives no angle about the axis it drives
  const float width = b[1] - b[0], height = b[3] - b[2];
  const bool turns_x = width != 0, turns_y = height != 0;
  // A drag across the whole frame makes an angle of 45: in a frame 20 wide, a move of 4 gives 4 *
  // 45 / 20 = 9.
  const float ax = turns_x ? dx * 45.0f / width : 0.0f, ay = turns_y ? dy * 45.0f / height : 0.0f;
  if (ps.mouse_button == 1) {
    if (dx != 0 && turns_x) turn(go::rota_oy, ax);
    if (dy != 0 && turns_y) turn(go::rota_ox, -ay);
  } else if (ps.mouse_button == right_button) {
    if (dx != 0 && turns_x) turn(go::rota_oz, -ax);
    // The zoom depends on the direction of the move alone, one step of five percent per message.
    // It divides by nothing and so needs no test of the frame's height.
    if (dy != 0) zoom(dy > 0 ? 1.05f : 0.95f);
  } else {
    // Without a drag nothing has changed, and the costly redrawing is skipped.
    return;
  }
  draw_isosurface();
}

}  // namespace menu_plot
