// gmapsyn's map viewer: the atoms of the structure on 2-D sections, as discs coloured by
// their depth from the section, with their labels.
#include <algorithm>
#include <cmath>

#include "TSLB_atom_mod.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace menu_plot {

namespace wi = winteracter;
using gmapsyn_parametros::fourier_input;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::vec3;
using gmapsyn_parametros::view_settings;

namespace {

// The map's atoms expanded to the whole cell, built at the first drawing with atoms.
atom_module::atom_list_type cell_atoms;

// Halves round away from zero, so a map limit of -0.5 becomes -1 and 1.5 becomes 2.
int nearest(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// The expansion runs once and is reused while cell_atoms_ready stays set, so a change of the atoms
// or the space group shows here only after free_cell_atoms.
const atom_module::atom_list_type& whole_cell_atoms() {
  if (!gmapsyn_parametros::cell_atoms_ready) {
    atom_module::atlist1_extencell_atlist2(map_data.space_group, fourier_input.atoms, cell_atoms, true);
    gmapsyn_parametros::cell_atoms_ready = true;
  }
  return cell_atoms;
}

// The list and its flag go together: with the flag left set, whole_cell_atoms would hand out the
// emptied list.
void free_cell_atoms() {
  gmapsyn_parametros::clear_atoms(cell_atoms);
  gmapsyn_parametros::cell_atoms_ready = false;
}

// Each atom of the cell is copied over a range of lattice translations, and the copies inside a
// thin box around the section become marks. The box is in fractional coordinates for a lattice
// section and in the rotated orthogonal frame for a free plane, so the same test serves both.
std::vector<atom_mark> atoms_on_section() {
  const auto& v = view_settings;
  const auto& md = map_data;
  const auto& atoms = whole_cell_atoms();
  constexpr float tol = gmapsyn_operations::tolerance;
  const auto ax = gmapsyn_operations::section_axes(v.view_axis);
  // the window, on the crystal axes (lattice) or in the plane frame, and the translations
  std::array<float, 3> lo{}, hi{};
  std::array<int, 3> t_lo{-1, -1, -1}, t_hi{1, 1, 1};
  float t = 0;  // the current layer's coordinate along the third axis
  if (v.plane_on) {
    // On a free plane the box reaches 0.1 to either side of the plane's offset.
    lo = {v.plane_box[0], v.plane_box[2], v.plane_offset - 0.1f};
    hi = {v.plane_box[1], v.plane_box[3], v.plane_offset + 0.1f};
  } else {
    const float step = v.sec_step[2];
    // Layers count from 1: with sec_min 0 and step 0.02, layer 6 lies at 0.10.
    t = v.sec_min[2] + step * static_cast<float>(v.layer[ax[2]] - 1);
    for (int i = 0; i < 2; ++i) {
      lo[ax[i]] = md.map_limits[2 * ax[i]];
      hi[ax[i]] = md.map_limits[2 * ax[i] + 1];
    }
    // With sections added, the depth range is the added slab; otherwise it is one step either side
    // of the layer.
    lo[ax[2]] = v.adding_on ? v.add_shown_from : t - step;
    hi[ax[2]] = v.adding_on ? v.add_shown_to : t + step;
    for (int i = 0; i < 3; ++i) {
      // The extra cell below lets an atom at 0.9 appear at -0.1; limits 0 to 1 give translations
      // -1 to 1.
      t_lo[i] = nearest(md.map_limits[2 * i]) - 1;
      t_hi[i] = nearest(md.map_limits[2 * i + 1]);
    }
  }
  const bool true_shape = !v.plane_on && v.true_shape[static_cast<std::size_t>(std::clamp(v.view_axis, 1, 3) - 1)];
  std::vector<atom_mark> marks;
  for (int n = 1; n <= atoms.natoms; ++n) {
    const auto& a = atoms.atom(n);
    for (int i = t_lo[0]; i <= t_hi[0]; ++i)
      for (int j = t_lo[1]; j <= t_hi[1]; ++j)
        for (int k = t_lo[2]; k <= t_hi[2]; ++k) {
          vec3 p{a.x[0] + static_cast<float>(i), a.x[1] + static_cast<float>(j), a.x[2] + static_cast<float>(k)};
          if (v.plane_on) p = gmapsyn_operations::rotad(gmapsyn_operations::frac2orth(p));
          bool inside = true;
          for (int c = 0; c < 3; ++c) inside = inside && p[c] >= lo[c] && p[c] <= hi[c] + tol;
          if (!inside) continue;
          atom_mark m;
          m.label = gmapsyn_text::rtrim(a.lab);
          float depth = 0;
          if (v.plane_on) {
            m.x = p[0], m.y = p[1];
            depth = p[2] - v.plane_offset;
          } else {
            m.x = p[ax[0]], m.y = p[ax[1]];
            // Depth counts from the current layer even when the box spans an added slab.
            depth = p[ax[2]] - t;
            if (true_shape) {  // where the atom's place in the layer lies on the true-shape frame
              vec3 q = p;
              // The depth is already taken, so the coordinate can be moved to the layer; on
              // oblique axes the atom's own height would shift the disc sideways.
              q[ax[2]] = t;
              const vec3 o = gmapsyn_operations::frac2orth(q);
              m.x = o[ax[0]], m.y = o[ax[1]];
            }
          }
          m.colour = std::abs(depth) <= tol ? atom_in_layer : depth > tol ? atom_above : atom_below;
          marks.push_back(m);
        }
  }
  return marks;
}

void draw_atoms() {
  for (const auto& m : atoms_on_section()) {
    int px = 0, py = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    wi::units_to_pixel(m.x, m.y, px, py);
    // Going to a pixel and back puts both ends on whole pixels, so the radius is 15 pixels in plot
    // units at whatever scale the plot has.
    wi::pixel_to_units(px, py, x0, y0);
    wi::pixel_to_units(px + 15, py, x1, y1);
    wi::set_colour(m.colour);
    wi::set_fill(wi::fill_solid);
    wi::draw_circle(m.x, m.y, std::abs(x1 - x0));
    wi::set_fill(wi::fill_hollow);
    wi::set_colour(gmapsyn_parametros::foreground_entry);
    wi::draw_text(m.x, m.y, m.label);
  }
}

void proc_atoms() {
  auto& ps = plot_settings;
  ps.atoms_on = !ps.atoms_on;
  wi::set_menu_checked(cmd_atoms, ps.atoms_on);
  // The surface command is locked while atoms are shown; with the pointer on, its state is left
  // alone.
  if (!ps.pointer_on) wi::set_menu_enabled(cmd_surface, !ps.atoms_on);
  draw_plot_pg();
}

}  // namespace menu_plot
