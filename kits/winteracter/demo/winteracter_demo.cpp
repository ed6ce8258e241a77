// winteracter_demo - a small program on the Winteracter kit: a main window with a menu,
// two toolbars and a status bar, a tabbed dialog (grid, combo, spins) run semi-modeless
// with its own message loop, a message box and a palette drawing redrawn through an
// off-screen bitmap on every expose and resize.
//
// With a display (or QT_QPA_PLATFORM) it opens real windows; WINTERACTER_BACKEND=headless
// runs it on the scripted backend (WINTERACTER_SCRIPT, WINTERACTER_TRANSCRIPT).
#include <filesystem>
#include <string>
#include <vector>

#include "fortio.h"
#include "winteracter.h"

namespace {

namespace w = winteracter;

// One set of ids ties the parts together: menu items and toolbar buttons carry the same cmd_
// values, so the command switch in main serves both, and the fld_ values name the same fields in
// the page builders, fill_settings, read_settings and edit_settings. Changing a value here keeps
// them in step; writing a number elsewhere does not.
enum : int {
  cmd_exit = 40007, cmd_settings = 40010, cmd_about = 40016, cmd_lines = 40022,
  cmd_new = 40025, cmd_open = 40026,
  dlg_settings = 116, tab_control = 1002, page_cell = 103, page_atoms = 118,
  fld_a = 1008, fld_b = 1009, fld_c = 1010, fld_alpha = 1011, fld_kind = 1016,
  fld_atoms = 1268, fld_grid = 1007, fld_title = 1147,
  // The ramp takes palette entries 197 to 216; load_level_colours sets them and draw_view draws
  // with them.
  first_level = 197, n_levels = 20,
};

// main passes the addresses of this menu and of the two toolbars to the main window options, so
// they live at namespace scope rather than in a function.
const w::menu_resource main_menu{
    30001,
    {{40001, "&File", {{cmd_new, "&New"}, {cmd_open, "&Open"}, {0, "-"}, {cmd_exit, "E&xit"}}},
     {40011, "&Edit", {{cmd_settings, "&Settings..."}}},
     {40021, "&View", {{cmd_lines, "&Contour Lines"}, {cmd_about, "&About..."}}}}};

const w::toolbar_resource file_toolbar{
    30101,
    {{cmd_new, "new", "Interactive Input Data"},
     {cmd_open, "open", "Open an Input Data File"},
     {0},
     {cmd_settings, "edit", "Edit the Settings"}}};
const w::toolbar_resource view_toolbar{
    30102, {{cmd_lines, "lines", "Contour Lines"}, {cmd_about, "help", "About the Demo"}}};

// state.kind keeps the choice as a number, so reordering these texts changes what a kept choice
// means.
const std::vector<std::string> synthesis_kinds = {
    "Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference", "Fobs Patterson"};

w::dialog_resource cell_page() {
  using fk = w::field_kind;
  w::dialog_resource d{page_cell, "Cell Parameters", {}};
  d.fields = {{fld_a, fk::real, "a:", 0, 200, "(F8.4)"},
              {fld_b, fk::real, "b:", 0, 200, "(F8.4)"},
              {fld_c, fk::real, "c:", 0, 200, "(F8.4)"},
              {fld_alpha, fk::real, "alpha:", 0, 150, "(F8.3)"},
              {fld_kind, fk::combo, "Synthesis:"}};
  // The combo has to stay the last field of the list above, or the texts go to another field.
  d.fields.back().items = synthesis_kinds;
  return d;
}

w::dialog_resource atoms_page() {
  using fk = w::field_kind;
  w::dialog_resource d{page_atoms, "Atoms List", {}};
  w::field_resource spin{fld_atoms, fk::spin, "Number of Atoms:", 0, 800};
  w::field_resource grid{fld_grid, fk::grid, "Atoms"};
  grid.columns = {{"Label", w::column_kind::text, 4},
                  {"x/a", w::column_kind::real, 8, "(F8.4)"},
                  {"y/b", w::column_kind::real, 8, "(F8.4)"},
                  {"z/c", w::column_kind::real, 8, "(F8.4)"},
                  {"Occ", w::column_kind::real, 8, "(F8.4)"},
                  {"B", w::column_kind::real, 8, "(F8.4)"}};
  // Same limit as the spin's upper bound, so the grid has room for the largest count that can be
  // entered.
  grid.max_rows = 800;
  d.fields = {spin, grid};
  return d;
}

w::dialog_resource settings_dialog() {
  using fk = w::field_kind;
  w::dialog_resource d{dlg_settings, "Input Data", {}};
  w::field_resource tabs{tab_control, fk::tabs, ""};
  // The tabs name their pages by id only; edit_settings registers both pages before it loads this
  // dialog.
  tabs.tabs = {page_cell, page_atoms};
  // Button ids 1 and 2 are what edit_settings compares with value1 of a push-button message.
  d.fields = {{fld_title, fk::text, "Title"}, tabs, {1, fk::button, "OK"}, {2, fk::button, "Cancel"}};
  d.fields.front().max_length = 80;
  return d;
}

// The demo's data.
struct demo_state {
  // Three lengths, then the angle, in the order of the field arrays in fill_settings and
  // read_settings.
  float cell[4] = {5.4307f, 5.4307f, 5.4307f, 90.0f};
  int kind = 1;
  std::string title = "Silicon";
  struct atom {
    std::string label;
    float xyz[3], occ, b;
  };
  std::vector<atom> atoms = {{"Si", {0.125f, 0.125f, 0.125f}, 1.0f, 0.45f}};
  bool dashed = false;
  // Zero means no bitmap has been made yet; draw_view tests for it before deleting.
  int bitmap = 0;
};

demo_state state;

// The grid follows the number of atoms; new rows start as an atom at the origin.
void set_atom_rows(int n) {
  // The old count must be read before the resize. Going from 1 row to 3 fills rows 2 and 3 and
  // leaves row 1 as typed; with fewer rows the loop does not run.
  const int old = w::grid_rows(fld_grid);
  w::set_grid_rows(fld_grid, n);
  for (int r = old + 1; r <= w::grid_rows(fld_grid); ++r) {
    w::set_row_label(fld_grid, r, "Atom " + std::to_string(r));
    w::put_cell(fld_grid, 1, r, "X" + std::to_string(r));
    for (int c = 2; c <= 4; ++c) w::put_cell_real(fld_grid, c, r, 0.0);
    w::put_cell_real(fld_grid, 5, r, 1.0);
    w::put_cell_real(fld_grid, 6, r, 0.0);
  }
}

void fill_settings() {
  w::put_string(fld_title, state.title);
  const int f[] = {fld_a, fld_b, fld_c, fld_alpha};
  for (int i = 0; i < 4; ++i) w::put_real(f[i], state.cell[i]);
  w::put_combo_choice(fld_kind, state.kind);
  w::put_integer(fld_atoms, static_cast<int>(state.atoms.size()));
  w::set_grid_rows(fld_grid, static_cast<int>(state.atoms.size()));
  for (int r = 1; r <= static_cast<int>(state.atoms.size()); ++r)
    w::set_row_label(fld_grid, r, "Atom " + std::to_string(r));
  // Grid rows and columns count from 1, the vector from 0: atom 0 goes to row 1, with its label in
  // column 1, coordinates in 2 to 4, occ in 5 and b in 6. read_settings uses the same layout.
  for (int r = 1; r <= static_cast<int>(state.atoms.size()); ++r) {
    const auto& a = state.atoms[r - 1];
    w::put_cell(fld_grid, 1, r, a.label);
    for (int c = 0; c < 3; ++c) w::put_cell_real(fld_grid, c + 2, r, a.xyz[c]);
    w::put_cell_real(fld_grid, 5, r, a.occ);
    w::put_cell_real(fld_grid, 6, r, a.b);
  }
}

// Reads the dialog back; false (and a message box) when a field is refused.
bool read_settings() {
  // Clears what earlier calls left, so that an old error does not refuse this reading.
  w::clear_error();
  // Values are read into a copy, so a refused field leaves state untouched. The copy also carries
  // over dashed and bitmap, which have no field in the dialog.
  demo_state s = state;
  s.title = fortio::trim(w::get_string(fld_title));
  const int f[] = {fld_a, fld_b, fld_c, fld_alpha};
  for (int i = 0; i < 4; ++i) w::get_real(f[i], s.cell[i]);
  s.kind = w::get_combo_choice(fld_kind);
  int n = 0;
  w::get_integer(fld_atoms, n);
  // With an error pending n may not be a real count, so the size stays as it was.
  s.atoms.resize(w::error_code() ? s.atoms.size() : static_cast<size_t>(n));
  // Bounded by both counts: an atom without a grid row keeps the values it has in the copy.
  for (int r = 1; r <= static_cast<int>(s.atoms.size()) && r <= w::grid_rows(fld_grid); ++r) {
    auto& a = s.atoms[r - 1];
    w::get_cell(fld_grid, 1, r, a.label);
    for (int c = 0; c < 3; ++c) w::get_cell_real(fld_grid, c + 2, r, a.xyz[c]);
    w::get_cell_real(fld_grid, 5, r, a.occ);
    w::get_cell_real(fld_grid, 6, r, a.b);
  }
  if (w::error_code() != w::err_none) {
    w::message_box("Some fields are undefined on the Input Data dialog", "Error Message",
                   w::box_buttons::ok, w::box_icon::exclamation);
    w::clear_error();
    return false;
  }
  state = s;
  return true;
}

// Runs its own message loop, so main's loop waits until OK is accepted or Cancel is pressed.
void edit_settings() {
  w::register_dialog(cell_page());
  w::register_dialog(atoms_page());
  w::load_dialog(settings_dialog());
  fill_settings();
  w::show_dialog(w::show_mode::semi_modeless);
  // Turned on only once the fields are filled and the dialog is shown, and off again before
  // unloading.
  w::enable_message(w::msg_field_changed, true);
  for (;;) {
    int type = 0;
    w::message_record m;
    w::get_message(type, m);
    if (type == w::msg_push_button && m.value1 == 1) {
      // A refused reading keeps the loop running, with the dialog still open for correction.
      if (read_settings()) break;
      w::select_dialog(dlg_settings);
    } else if (type == w::msg_push_button && m.value1 == 2) {
      // Cancel needs no undo, since only read_settings writes to state.
      break;
    } else if (type == w::msg_field_changed && m.value1 == fld_atoms && m.value2 == fld_atoms) {
      // the grid follows the number of atoms
      int n = 0;
      w::clear_error();
      w::get_integer(fld_atoms, n);
      // A count that cannot be read leaves the grid as it is.
      if (w::error_code() == w::err_none) set_atom_rows(n);
      w::clear_error();
    }
  }
  w::enable_message(w::msg_field_changed, false);
  w::unload_dialog(dlg_settings);
  w::set_status_text(2, "Title: " + state.title);
}

// The view: 20 level colours as bars, a filled triangle, a circle and the title, drawn into
// an off-screen bitmap of the window's size that then becomes the window's drawing.
void draw_view() {
  if (state.bitmap) w::delete_bitmap(state.bitmap);
  w::select_window(0);
  // Made anew on each call, because the window may have changed size since the last one.
  state.bitmap = w::copy_window_bitmap(0);
  w::select_bitmap(state.bitmap);
  w::set_area(0, 0, 1, 1);
  // Coordinates below are fractions of the drawing, so the picture scales with the window.
  w::set_units(0, 0, 1, 1);
  w::clear_area(0);
  w::set_fill(w::fill_solid);
  for (int k = 0; k < n_levels; ++k) {
    // Bars are 0.04 wide at a step of 0.045, leaving gaps of 0.005: the first spans 0.05 to 0.09,
    // the last 0.905 to 0.945.
    const double x = 0.05 + k * 0.045;
    w::set_colour(first_level + k);
    w::draw_polygon({x, x + 0.04, x + 0.04, x}, {0.1, 0.1, 0.4, 0.4});
  }
  w::set_colour(w::colour_green);
  w::draw_triangle(0.1, 0.5, 0.3, 0.5, 0.2, 0.7);
  w::set_fill(w::fill_hollow);
  w::set_colour(w::colour_red);
  // Only the circle follows the dashed switch; the style is set back right after it, so the blue
  // line stays solid.
  w::set_line_style(state.dashed ? 2 : 0, 2);
  w::draw_circle(0.7, 0.62, 0.1);
  w::set_line_style(0, 1);
  w::set_colour(w::colour_blue);
  w::draw_line(0.05, 0.45, 0.95, 0.45);
  w::set_font(103, 3, 0.03, 0.07);
  w::set_justify(w::justify_centre);
  w::draw_text(0.5, 0.85, "Winteracter Demo: " + state.title);
  w::set_font(101, 0, 0.013333, 0.04);
  w::set_justify(w::justify_left);
  w::set_colour(w::colour_black);
  w::put_bitmap(state.bitmap, 0);
  w::select_window(0);
}

// Integer arithmetic: entry 197 gets 0, 40, 255, entry 207 gets 134, 40, 121 and entry 216 gets
// 255, 40, 0. The level function of png_check.cpp repeats this formula and compares exact colours,
// so the two must change together.
void load_level_colours() {
  // a blue-to-red ramp
  for (int k = 0; k < n_levels; ++k)
    w::set_palette(first_level + k, 255 * k / (n_levels - 1), 40, 255 - 255 * k / (n_levels - 1));
}

void about() {
  w::message_box("Winteracter kit demo, version 1.0", "About", w::box_buttons::ok,
                 w::box_icon::information);
}

}  // namespace

int main() {
  w::start_kit();
  w::main_window_options o;
  o.title = "Winteracter Demo";
  o.menu = &main_menu;
  o.toolbars = {&file_toolbar, &view_toolbar};
  o.width = 720;
  o.height = 480;
  w::open_main_window(o);
  w::set_status_parts({5000, 3000, -1});
  int day = 0, month = 0, year = 0;
  w::date(day, month, year);
  w::set_status_text(3, fortio::write_str("(a,i2,a,i2,a,i4)", "Date: ", day, "-", month, "-", year));
  w::set_menu_enabled(cmd_open, false);
  // The ramp is loaded before the first drawing, which already uses its entries.
  load_level_colours();
  draw_view();
  bool running = true;
  while (running) {
    int type = 0;
    w::message_record m;
    w::get_message(type, m);
    switch (type) {
      case w::msg_command:
        switch (m.value1) {
          case cmd_exit:
            // Any answer other than 1 keeps the program running.
            if (w::message_box("Do you want to quit?", "Question", w::box_buttons::yes_no,
                               w::box_icon::question) == 1)
              running = false;
            break;
          case cmd_settings: edit_settings(); draw_view(); break;
          case cmd_lines:
            state.dashed = !state.dashed;
            w::set_menu_checked(cmd_lines, state.dashed);
            draw_view();
            break;
          case cmd_about: about(); break;
          case cmd_open: {
            std::string file;
            if (w::select_open_file("Input Files|*.inp;*.dat|All Files|*|", "Open an Input File", file))
              w::set_status_text(2, "File: " + std::filesystem::path(file).filename().string());
            break;
          }
          case cmd_new:
            state = demo_state{};
            // Open starts out disabled and becomes available with the first New.
            w::set_menu_enabled(cmd_open, true);
            draw_view();
            break;
          default: break;
        }
        break;
      case w::msg_expose:
      case w::msg_resize:
        // Only the main window, number 0, has this drawing.
        if (m.window == 0) draw_view();
        break;
      case w::msg_mouse_down: {
        w::set_status_text(1, fortio::write_str("(a,f6.3,a,f6.3)", "x = ", m.x, "  y = ", m.y));
        break;
      }
      case w::msg_close_request:
        // Closing the main window ends the loop without the question that Exit asks.
        if (m.window == 0) running = false;
        else w::close_child(m.window);
        break;
      default: break;
    }
  }
  w::end_kit();
  return 0;
}
