// gmapsyn's map viewer: the levels dialog (number and range of the contour levels, in
// density values or in sigmas of the map), the level colours and the level line styles.
#include <algorithm>
#include <cmath>

#include "TSLB_io_mess.h"
#include "gmapsyn_iso.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_plot.h"
#include "winteracter.h"

namespace menu_plot {

namespace wi = winteracter;
using gmapsyn_parametros::first_level_entry;
using gmapsyn_parametros::gmapsyn_state;
using gmapsyn_parametros::map_data;
using gmapsyn_parametros::n_level_colours;
using gmapsyn_parametros::view_settings;

namespace {

constexpr int levels_dialog = 110, colours_dialog = 120, styles_dialog = 121;
constexpr int f_count = 1088, f_density = 1179, f_sigma = 1180, f_min = 1089, f_max = 1090, f_step = 1183;
constexpr int b_colours = 1243, b_style = 1244;
// The user set's swatches run upward from 1222 and must end before 1242, the id of its own radio
// button, so n_level_colours can be at most 20 with these ids.
constexpr int r_set_1 = 1198, r_set_2 = 1221, r_set_user = 1242, first_user_swatch = 1222;
// The swatches of the two fixed sets: pictures only.
constexpr int first_set_1_swatch = 1301, first_set_2_swatch = 1321;
// The four line-style radios take the consecutive ids 1247 to 1250, in the order solid, dots,
// dashes, dot/dash. proc_ltype turns an id into a line type by subtraction, so this order must not
// change.
constexpr int f_level = 1246, f_width = 1245, r_solid = 1247, b_finish = 1254;
constexpr int scratch_entry = 217;

// Builds one field of a dialog. The range lo to hi is passed only for the spin fields here; the
// others leave both at 0.
wi::field_resource field(int id, wi::field_kind kind, const char* text = "", double lo = 0, double hi = 0) {
  wi::field_resource f{id, kind, text};
  f.lo = lo, f.hi = hi;
  return f;
}

// The description is built on the first call and kept in a static, so later calls return the same
// object.
const wi::dialog_resource& levels_resource() {
  static const wi::dialog_resource d = [] {
    using k = wi::field_kind;
    wi::dialog_resource r{levels_dialog, "Level Density", {}};
    r.fields = {field(f_count, k::spin, "Number of levels", 1, 20),
                field(f_density, k::radio, "Density Values"),
                field(f_sigma, k::radio, "Sigma Values"),
                field(f_min, k::real, "Minimum"),
                field(f_max, k::real, "Maximum"),
                field(f_step, k::real, "Increment"),
                field(b_colours, k::button, "Colours"),
                field(b_style, k::button, "Style"),
                field(1, k::button, "OK"),
                field(2, k::button, "Cancel")};
    // Index 5 is the Increment field, counted from 0 in the list above; a field inserted before it
    // would shift this index.
    r.fields[5].read_only = true;  // shown, never read
    return r;
  }();
  return d;
}

// Three rows of swatches, each with consecutive ids, so that a swatch id minus the first id of its
// row is the index of the level colour.
const wi::dialog_resource& colours_resource() {
  static const wi::dialog_resource d = [] {
    using k = wi::field_kind;
    wi::dialog_resource r{colours_dialog, "Levels Colours", {}};
    r.fields.push_back(field(0, k::label, "Set #1"));
    for (int i = 0; i < n_level_colours; ++i) r.fields.push_back(field(first_set_1_swatch + i, k::swatch));
    r.fields.push_back(field(0, k::label, "Set #2"));
    for (int i = 0; i < n_level_colours; ++i) r.fields.push_back(field(first_set_2_swatch + i, k::swatch));
    r.fields.push_back(field(0, k::label, "Set User"));
    for (int i = 0; i < n_level_colours; ++i) r.fields.push_back(field(first_user_swatch + i, k::swatch));
    r.fields.push_back(field(r_set_1, k::radio, "Use Set #1"));
    r.fields.push_back(field(r_set_2, k::radio, "Use Set #2"));
    r.fields.push_back(field(r_set_user, k::radio, "Use Set User"));
    r.fields.push_back(field(1, k::button, "OK"));
    r.fields.push_back(field(2, k::button, "Cancel"));
    return r;
  }();
  return d;
}

const wi::dialog_resource& styles_resource() {
  static const wi::dialog_resource d = [] {
    using k = wi::field_kind;
    wi::dialog_resource r{styles_dialog, "Levels Type", {}};
    r.fields = {field(f_level, k::spin, "Level", 1, 20), field(f_width, k::spin, "Width", 1, 5),
                field(r_solid, k::radio, "Solid"),       field(r_solid + 1, k::radio, "Dots"),
                field(r_solid + 2, k::radio, "Dashes"),  field(r_solid + 3, k::radio, "Dot/Dash"),
                field(1, k::button, "OK"),               field(b_finish, k::button, "Finish"),
                field(2, k::button, "Cancel")};
    return r;
  }();
  return d;
}

// A swatch painted in a colour through the scratch palette entry.
void paint_swatch(int id, const std::array<int, 3>& c) {
  // All swatches share this one palette entry, so it is set immediately before each swatch is
  // cleared with it.
  wi::set_palette(scratch_entry, c[0], c[1], c[2]);
  wi::clear_swatch(id, scratch_entry);
}

// Copies a colour set into the consecutive palette entries starting at first_level_entry, one per
// level; entry first_level_entry + k belongs to level k + 1.
void load_level_palette(const std::array<std::array<int, 3>, n_level_colours>& set) {
  for (int k = 0; k < n_level_colours; ++k) wi::set_palette(first_level_entry + k, set[k][0], set[k][1], set[k][2]);
}

// The map's sigma when the sigma levels can be offered (a flat map has none).
bool has_sigma() { return map_data.rho_sigma > 0.0f && std::isfinite(map_data.rho_sigma); }

// The fields of the levels dialog for one kind of limits (density units in, shown in
// sigmas for kind 1).
void fill_levels(int kind) {
  const auto& v = view_settings;
  // Both kinds of limits are stored in density units; dividing by 1 leaves density values as they
  // are. Kind 1 must not be asked for when has_sigma() is false, or this would divide by zero.
  const float sigma = kind == 1 ? map_data.rho_sigma : 1.0f;
  const float lo = kind == 1 ? v.sig_min : v.dens_min, hi = kind == 1 ? v.sig_max : v.dens_max;
  wi::put_integer(f_count, v.n_levels);
  wi::put_real(f_min, lo / sigma);
  wi::put_real(f_max, hi / sigma);
  // With limits -0.5 and 1.5, a sigma of 0.25 and 8 levels, kind 1 shows -2, 6 and an increment of
  // 2.0 / 0.25 / 8 = 1. The max keeps a level count of 0 from dividing by zero.
  wi::put_real(f_step, std::abs(hi - lo) / sigma / static_cast<float>(std::max(v.n_levels, 1)));
}

// Waits for the next message of a semi-modeless dialog: its push buttons (the close box
// is Cancel) and, when wanted, field changes and mouse presses; the view is drawn again
// when the window is exposed meanwhile.
wi::message_record dialog_message(int dialog, int& type) {
  // Messages of other dialogs are dropped here, so while the colours or styles dialog is open the
  // levels dialog beneath it does not react.
  for (;;) {
    wi::message_record m;
    wi::get_message(type, m);
    if ((type == wi::msg_push_button || type == wi::msg_field_changed || type == wi::msg_mouse_down) &&
        m.window == dialog)
      return m;
    if (type == wi::msg_close_request && m.window == dialog) {
      // The close request is rewritten as a press of button 2, so callers need only one path for
      // cancelling.
      type = wi::msg_push_button;
      m.value1 = 2;
      return m;
    }
    if (type == wi::msg_expose || type == wi::msg_resize) proc_reexp();
  }
}

}  // namespace

// Edits the level count and limits in view_settings, then redraws. Colours and line styles are set
// by proc_lcolor and proc_ltype from within the loop; isosurface mode goes to iso_levels instead.
void proc_levels() {
  auto& v = view_settings;
  if (plot_settings.plot_mode == 4) {
    iso_levels();
    return;
  }
  // Sigma levels need a sigma: a flat map offers density values only.
  const bool sigma_ok = has_sigma();
  if (!sigma_ok) io_messages::info_message("The map's sigma is 0: the levels are given as density values only");
  wi::load_dialog(levels_resource());
  wi::set_range(f_count, 1, 20);
  // Until the user has accepted limits of their own, each opening starts from the full density
  // range of the current map.
  if (!v.user_level_limits) {
    v.dens_min = v.sig_min = map_data.rho_min;
    v.dens_max = v.sig_max = map_data.rho_max;
  }
  struct levels_state {  // what Cancel restores
    int n_levels, level_kind;
    bool user_level_limits;
    float dens_min, dens_max, sig_min, sig_max;
  };
  // Taken before a flat map forces level_kind to 0 below, so Cancel also brings back a sigma
  // setting. Colours and line styles are not part of it and stay as their own dialogs left them.
  const levels_state kept{v.n_levels, v.level_kind, v.user_level_limits, v.dens_min, v.dens_max, v.sig_min, v.sig_max};
  if (!sigma_ok) {
    if (v.level_kind == 1) v.level_kind = 0;
    wi::set_enabled(f_sigma, false);
  }
  wi::put_radio(v.level_kind == 1 ? f_sigma : f_density);
  fill_levels(v.level_kind);
  // Line styles apply to contour lines only, which is mode 1.
  if (plot_settings.plot_mode != 1) wi::set_enabled(b_style, false);
  wi::show_dialog(wi::show_mode::semi_modeless);
  wi::set_focus(f_density);
  wi::enable_message(wi::msg_field_changed, true);
  bool accepted = false;
  for (bool open = true; open;) {
    int type = 0;
    const auto m = dialog_message(levels_dialog, type);
    if (type == wi::msg_field_changed) {
      // For a field change value2 is the field's id. Only the two radios matter: they refill the
      // numbers in the chosen unit. fill_levels does not touch the radios, so refilling cannot
      // trigger itself.
      if (m.value2 == f_density) fill_levels(0);
      else if (m.value2 == f_sigma && sigma_ok) fill_levels(1);
      continue;
    }
    if (type != wi::msg_push_button) continue;
    switch (m.value1) {
      case b_colours:
        proc_lcolor();
        wi::select_dialog(levels_dialog);
        break;
      case b_style:
        proc_ltype();
        wi::select_dialog(levels_dialog);
        break;
      case 1: {
        // the numbers must read cleanly before anything is applied
        wi::clear_error();
        int n = v.n_levels;
        float lo = 0, hi = 0;
        wi::get_integer(f_count, n);
        wi::get_real(f_min, lo);
        wi::get_real(f_max, hi);
        // This leaves the switch, not the loop: the dialog stays open with view_settings
        // untouched, and the user can correct the entry.
        if (wi::error_code() != wi::err_none) break;
        v.n_levels = n;
        if (wi::get_radio(f_density) == f_sigma && sigma_ok) {
          // Sigmas typed by the user go back to density units: 3 with a sigma of 0.25 is stored as
          // 0.75.
          v.sig_min = lo * map_data.rho_sigma;
          v.sig_max = hi * map_data.rho_sigma;
          v.level_kind = 1;
        } else {
          v.dens_min = lo;
          v.dens_max = hi;
          v.level_kind = 0;
        }
        // From now on the limits are no longer replaced by the map's minimum and maximum when the
        // dialog opens.
        v.user_level_limits = true;
        accepted = true;
        open = false;
        break;
      }
      case 2: open = false; break;
      default: break;
    }
  }
  if (!accepted) {
    v.n_levels = kept.n_levels;
    v.level_kind = kept.level_kind;
    v.user_level_limits = kept.user_level_limits;
    v.dens_min = kept.dens_min, v.dens_max = kept.dens_max;
    v.sig_min = kept.sig_min, v.sig_max = kept.sig_max;
  }
  wi::enable_message(wi::msg_field_changed, false);
  wi::unload_dialog(levels_dialog);
  draw_plot_pg();
}

// Lets the user pick one of three colour sets and edit the third. The palette and view_settings
// change only on OK.
void proc_lcolor() {
  auto& v = view_settings;
  wi::load_dialog(colours_resource());
  wi::show_dialog(wi::show_mode::semi_modeless);
  static const int radios[3] = {r_set_1, r_set_2, r_set_user};
  // The set number indexes radios below, so a value outside 1 to 3 is brought into range first.
  const int kept_set = std::clamp(v.colour_set, 1, 3);
  wi::put_radio(radios[kept_set - 1]);
  for (int k = 0; k < n_level_colours; ++k) {
    paint_swatch(first_set_1_swatch + k, gmapsyn_parametros::colour_set_1[k]);
    paint_swatch(first_set_2_swatch + k, gmapsyn_parametros::colour_set_2[k]);
  }
  // Edits go to this copy; v.user_rgb is written only after OK.
  auto work = v.user_rgb;
  if (v.user_colours_on)
    for (int k = 0; k < n_level_colours; ++k) paint_swatch(first_user_swatch + k, work[k]);
  bool edited = false, accepted = false;
  for (bool open = true; open;) {
    int type = 0;
    const auto m = dialog_message(colours_dialog, type);
    if (type == wi::msg_mouse_down) {
      const int k = m.value2 - first_user_swatch;
      // User colours can be edited only while Set User is selected. The index test also discards
      // presses on the swatches of the fixed sets: 1301 - 1222 gives 79, which is past the last
      // level.
      if (wi::get_radio(r_set_1) != r_set_user || k < 0 || k >= n_level_colours) continue;
      auto c = work[k];
      if (wi::choose_colour_rgb(c[0], c[1], c[2])) {
        work[k] = c;
        paint_swatch(m.value2, c);
        edited = true;
      }
      continue;
    }
    if (type != wi::msg_push_button) continue;
    if (m.value1 == 1) {
      const int r = wi::get_radio(r_set_1);
      v.colour_set = r == r_set_2 ? 2 : r == r_set_user ? 3 : 1;
      load_level_palette(v.colour_set == 1 ? gmapsyn_parametros::colour_set_1
                         : v.colour_set == 2 ? gmapsyn_parametros::colour_set_2
                                             : work);
      accepted = true;
      open = false;
    } else if (m.value1 == 2) {
      edited = false;
      open = false;
    }
  }
  wi::set_fill(wi::fill_hollow);
  wi::select_window(0);
  wi::unload_dialog(colours_dialog);
  if (!accepted) return;
  if (v.colour_set != kept_set) gmapsyn_state.settings_changed = true;
  // The working colours are stored when the user set is newly chosen or was edited while already
  // in use; otherwise there is nothing new to save.
  if (v.colour_set == 3 && (v.colour_set != kept_set || edited)) {
    v.user_rgb = work;
    v.user_colours_on = true;
    gmapsyn_state.settings_changed = true;
  }
}

// Collects line type and width per level in a working table, and copies them to view_settings
// after the dialog has been unloaded.
void proc_ltype() {
  auto& v = view_settings;
  struct pair {
    int type = 0, width = 0;
  };
  // Zero means that no value was recorded for that level, and the final loop then leaves its style
  // alone.
  std::array<pair, n_level_colours> work{};
  wi::load_dialog(styles_resource());
  wi::set_range(f_level, 1, 20);
  wi::set_range(f_width, 1, 5);
  wi::put_integer(f_level, 1);
  wi::put_integer(f_width, std::clamp(v.level_style[0].line_width, 1, 5));
  wi::put_radio(r_solid + std::clamp(v.level_style[0].line_type, 1, 4) - 1);
  wi::show_dialog(wi::show_mode::semi_modeless);
  for (bool open = true; open;) {
    int type = 0;
    const auto m = dialog_message(styles_dialog, type);
    if (type != wi::msg_push_button) continue;
    if (m.value1 == 2) break;
    if (m.value1 != 1 && m.value1 != b_finish) continue;
    // OK records the level shown and keeps the dialog open for the next one
    wi::clear_error();
    int k = 0, width = 0;
    wi::get_integer(f_level, k);
    wi::get_integer(f_width, width);
    // For example, the dashes radio is 1249, and 1249 - 1247 + 1 gives line type 3.
    const int line = wi::get_radio(r_solid) - r_solid + 1;
    if (wi::error_code() == wi::err_none && k >= 1 && k <= n_level_colours)
      work[k - 1] = {line >= 1 && line <= 4 ? line : 0, width};
    if (m.value1 == b_finish) open = false;
  }
  wi::unload_dialog(styles_dialog);
  for (int k = 0; k < n_level_colours; ++k) {
    auto& st = v.level_style[k];
    // Comparing with the current style means that recording an unchanged value does not mark the
    // settings as changed.
    if (work[k].type > 0 && work[k].type != st.line_type) {
      st.line_type = work[k].type;
      gmapsyn_state.settings_changed = true;
    }
    if (work[k].width > 0 && work[k].width != st.line_width) {
      st.line_width = work[k].width;
      gmapsyn_state.settings_changed = true;
    }
  }
}

}  // namespace menu_plot
