// The input-data dialog of gmapsyn: eight tabs over the values of fourier's
// input file.
#include <algorithm>
#include <cctype>
#include <string>

#include "TSLB_atom_mod.h"
#include "TSLB_chem_scatt.h"
#include "TSLB_io_mess.h"
#include "TSLB_sym_table.h"
#include "gmapsyn_fourier.h"
#include "gmapsyn_menus.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace gmapsyn_fourier {

namespace wi = winteracter;
namespace res = gmapsyn_resources;
namespace st = symmetry_tables;
using namespace gmapsyn_parametros;
using gmapsyn_text::trim;

namespace {

// Only the first letter of a mode counts: "write" and " Write" both give 'w'. A blank mode gives a
// space, which falls to the default case of the tabs and does nothing.
char letter(const std::string& mode) {
  const std::string t = trim(mode);
  return t.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
}

// A refused read: the tab's message, and the flag that keeps the dialog open.
void refuse(const std::string& text) {
  // The error is cleared so that it does not count against the next read.
  wi::clear_error();
  io_messages::error_message(text);
  gmapsyn_state.error_flag = true;
}
// One test after a run of reads covers them all; it relies on the error code standing until
// clear_error, so a run has to start with it cleared.
bool read_failed() { return wi::error_code() != wi::err_none; }

void enable(std::initializer_list<int> ids, bool on) {
  for (int id : ids) wi::set_enabled(id, on);
}

// ----------------------------------------------------------- space groups --

std::string hm_of(int k) { return trim(st::Spgr_Info(k).sg_hm); }

// Both lists are filled in table order, so row k of either one is entry k of Spgr_Info. The other
// space group code uses a list choice directly as a table index and depends on this order.
void fill_group_lists() {
  if (!st::Spgr_Info.allocated()) st::set_spgr_info();
  std::vector<std::string> hm, hall;
  for (int k = 1; k <= st::num_spgr_info; ++k) {
    hm.push_back(st::Spgr_Info(k).sg_hm);
    hall.push_back(st::Spgr_Info(k).sg_hall);
  }
  wi::put_combo_list(res::combo_hm, hm);
  wi::put_combo_list(res::combo_hall, hall);
}

// The first setting of group n (0 when none).
int first_setting(int n) {
  // The table is loaded on demand, because gui_fourierdata releases it when the dialog closes.
  if (!st::Spgr_Info.allocated()) st::set_spgr_info();
  for (int k = 1; k <= st::num_spgr_info; ++k)
    if (st::Spgr_Info(k).sg_number == n) return k;
  return 0;
}

// Both lists get the same row, which keeps the two symbols on one setting; callers pass 0 when no
// setting applies.
void select_setting(int k) {
  wi::put_combo_choice(res::combo_hm, k);
  wi::put_combo_choice(res::combo_hall, k);
}

// ------------------------------------------------------------------ atoms --

void atom_rows(int n) {
  // The grid keeps at least three rows, and rows past the atom count are locked: with n = 1, rows
  // 2 and 3 are shown but read-only.
  const int rows = std::max(n, 3);
  wi::set_grid_rows(res::grid_atoms, rows);
  for (int r = 1; r <= rows; ++r) {
    wi::set_row_label(res::grid_atoms, r, "Atom " + std::to_string(r));
    for (int c = 1; c <= 6; ++c) wi::set_cell_read_only(res::grid_atoms, c, r, r > n);
  }
}

// The current tab's procedure.
void run_tab(int tab, const std::string& mode) {
  switch (tab) {
    case res::tab_datafile: dialogtab_datafile(mode); break;
    case res::tab_cell: dialogtab_cellparam(mode); break;
    case res::tab_spacegroup: dialogtab_spacegroup(mode); break;
    case res::tab_fourier: dialogtab_fourierfft(mode); break;
    case res::tab_atoms: dialogtab_atoms(mode); break;
    case res::tab_reflections: dialogtab_reflections(mode); break;
    case res::tab_searchpeaks: dialogtab_searchpeaks(mode); break;
    case res::tab_listinfo: dialogtab_listinfo(mode); break;
    default: break;
  }
}

// Tabs are filled and read in this order; as reading stops at the first refusal, it also decides
// which message the user gets when several tabs are incomplete.
constexpr int tab_order[8] = {res::tab_datafile, res::tab_cell,        res::tab_spacegroup,
                              res::tab_fourier,  res::tab_atoms,       res::tab_reflections,
                              res::tab_searchpeaks, res::tab_listinfo};

// What the dialog may change: the input values and the names of the job.
struct edited_values {
  fourier_input_type input;
  std::string codefile, work_folder, output_file;
};
// The copy is taken by value before a read. A tab that starts to store its fields anywhere else
// needs that place added to edited_values, here and in restore, or a refused read would leave it
// changed.
edited_values current_values() {
  const auto& s = gmapsyn_state;
  return {fourier_input, s.codefile, s.work_folder, s.output_file};
}
void restore(const edited_values& v) {
  auto& s = gmapsyn_state;
  fourier_input = v.input;
  s.codefile = v.codefile;
  s.work_folder = v.work_folder;
  s.output_file = v.output_file;
}

}  // namespace

// Without a tab number the dialog describes a new input and the tabs start in "init"; with one it
// edits the present values through "write". The loop then handles messages until the OK branch
// accepts all tabs or the dialog is cancelled. Fields reach fourier_input and the job names only
// through the "read" pass of button 1, so "modify" and "button" work on the dialog alone.
void gui_fourierdata(std::optional<int> tab) {
  auto& s = gmapsyn_state;
  const bool edit = tab.has_value();
  wi::load_dialog(res::input_dialog());
  for (int t : tab_order) run_tab(t, edit ? "write" : "init");
  wi::select_dialog(res::dlg_input);
  if (edit) wi::put_string(res::fld_title, fourier_input.title);
  // A tab number of 0 still means editing, but leaves the opening tab as it is.
  if (edit && *tab > 0) wi::set_tab(res::fld_tabs, *tab);
  wi::show_dialog(wi::show_mode::semi_modeless);
  // Change messages are switched on after the tabs are filled, so the dialog starts reacting once
  // its starting values are in place.
  wi::enable_message(wi::msg_field_changed, true);
  for (bool open = true; open;) {
    gmapsyn_main::next_message();
    const auto& m = s.message;
    const int current = wi::get_tab(res::fld_tabs);
    if (s.message_type == wi::msg_push_button) {
      switch (m.value1) {
        case 1: {
          // every tab or none: a refused tab leaves the values as they were
          const edited_values before = current_values();
          // A new input is read over default values, so nothing of the previous one survives in
          // members that the tabs leave alone; a refusal brings the old values back through
          // restore.
          if (!edit) fourier_input = fourier_input_type{};
          s.error_flag = false;
          // An error left from earlier field handling would otherwise make the first tab refuse
          // good input.
          wi::clear_error();
          fourier_input.title = wi::get_string(res::fld_title).substr(0, 80);
          for (int t : tab_order) {
            run_tab(t, "read");
            // Stopping here gives the user one message at a time.
            if (s.error_flag) break;
          }
          if (s.error_flag) {
            s.error_flag = false;
            // Only the stored values go back; the dialog's fields keep what was typed, so the user
            // can correct them and press the button again.
            restore(before);
          } else {
            // Only an edit marks the input as changed and unsaved; for a new input both flags stay
            // as they were.
            if (edit) {
              s.input_changed = true;
              s.input_saved = false;
            }
            open = false;
          }
          break;
        }
        // Cancelling needs no restore: the values are either untouched or were already put back
        // after a refused read.
        case 2:
          s.cancelled = true;
          open = false;
          break;
        case res::btn_change:
          if (current == res::tab_datafile) dialogtab_datafile("button");
          break;
        case res::btn_browse_atoms:
          if (current == res::tab_atoms) dialogtab_atoms("button");
          break;
        case res::btn_browse_reflections:
          if (current == res::tab_reflections) dialogtab_reflections("button");
          break;
        default: break;
      }
    } else if (s.message_type == wi::msg_field_changed) {
      if (current != res::tab_cell) run_tab(current, "modify");
    }
    // A handler may have opened a message or a file selector, so the dialog is selected again
    // before the next message is handled.
    wi::select_dialog(res::dlg_input);
  }
  wi::enable_message(wi::msg_field_changed, false);
  wi::unload_dialog(res::dlg_input);
  // The space group table serves the dialog's lists and look-ups, so it is released last; the next
  // opening loads it again.
  if (st::Spgr_Info.allocated()) st::remove_spgr_info();
}

// This tab holds the job's names, which live in gmapsyn_state, and the binary flag, which belongs
// to the input.
void dialogtab_datafile(const std::string& mode) {
  auto& s = gmapsyn_state;
  auto& f = fourier_input;
  switch (letter(mode)) {
    case 'i':
      for (int id : {res::fld_codefile, res::fld_workdir, res::fld_output}) wi::put_string(id, "");
      wi::put_check(res::chk_binary, false);
      break;
    case 'w':
      wi::put_string(res::fld_codefile, s.codefile);
      wi::put_check(res::chk_binary, f.binary_output);
      wi::put_string(res::fld_workdir, s.work_folder);
      wi::put_string(res::fld_output, s.output_file);
      break;
    case 'r':
      s.codefile = trim(wi::get_string(res::fld_codefile));
      s.work_folder = trim(wi::get_string(res::fld_workdir));
      f.binary_output = wi::get_check(res::chk_binary);
      s.output_file = trim(wi::get_string(res::fld_output));
      // Of the three names only the code file is required; an empty work folder or output name is
      // accepted.
      if (read_failed() || s.codefile.empty()) refuse("Some fields are undefined on Data File Dialog");
      break;
    case 'b': {
      const std::string here = wi::current_folder();
      // The selector works on a copy, and the choice goes to the field alone, so cancelling the
      // dialog keeps the old work folder.
      std::string folder = s.work_folder;
      const bool chosen = wi::select_folder("Work Directory", folder);
      wi::change_folder(here);  // the folder is entered when the input is saved or run
      if (chosen) wi::put_string(res::fld_workdir, folder);
      break;
    }
    default: break;
  }
}

// The six fields are the three cell lengths followed by the three angles, so field k + 3 pairs
// with ang[k]: index 4 is ang[1].
void dialogtab_cellparam(const std::string& mode) {
  auto& cell = fourier_input.cell;
  switch (letter(mode)) {
    case 'i':
      for (int id : res::fld_cell) wi::put_string(id, "");
      break;
    case 'w':
      for (int k = 0; k < 3; ++k) {
        wi::put_real(res::fld_cell[k], cell.cell[static_cast<std::size_t>(k)]);
        wi::put_real(res::fld_cell[k + 3], cell.ang[static_cast<std::size_t>(k)]);
      }
      break;
    case 'r':
      for (int k = 0; k < 3; ++k) {
        wi::get_real(res::fld_cell[k], cell.cell[static_cast<std::size_t>(k)]);
        wi::get_real(res::fld_cell[k + 3], cell.ang[static_cast<std::size_t>(k)]);
      }
      // A single check covers all six numbers; those already stored are undone by gui_fourierdata
      // after the refusal.
      if (read_failed()) refuse("Some fields are undefined on Cell parameters");
      break;
    default: break;
  }
}

// A group can be picked by number, by Hermann-Mauguin symbol or by Hall symbol. The "modify" mode
// keeps the three in step, and "read" stores the Hermann-Mauguin symbol whichever way was used.
void dialogtab_spacegroup(const std::string& mode) {
  auto& f = fourier_input;
  const auto& m = gmapsyn_state.message;
  switch (letter(mode)) {
    case 'i':
      fill_group_lists();
      wi::put_radio(res::rad_number);
      select_setting(0);
      // The locked fields match the radio button set above; "modify" moves the lock when the user
      // picks another way.
      enable({res::combo_hm, res::combo_hall}, false);
      break;
    case 'w': {
      fill_group_lists();
      wi::put_radio(res::rad_hm);
      enable({res::spin_number, res::combo_hall}, false);
      // The stored symbol is cut to 12 characters, upper-cased and trimmed before the comparison,
      // so "p n m a" finds "P N M A". The spaces inside the symbol have to agree with the table.
      std::string symbol = f.spgr_symbol.substr(0, 12);
      for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      symbol = trim(symbol);
      int found = 0;
      for (int k = 1; k <= st::num_spgr_info && found == 0; ++k)
        if (hm_of(k) == symbol) found = k;
      if (found == 0) {
        // This is a plain message without refuse: no read is under way, so the error flag must
        // stay clear, and the user can still choose a group by hand.
        io_messages::error_message("Space Group was not determinated");
        break;
      }
      wi::put_integer(res::spin_number, st::Spgr_Info(found).sg_number);
      select_setting(found);
      break;
    }
    case 'm': {
      if (m.value1 != m.value2) break;  // a move of the focus
      const int field = m.value1;
      if (field == res::combo_hm || field == res::combo_hall) {
        // The row is the table index, so it yields the number and is copied straight to the other
        // list; a choice of 0 would index no setting and shows number 0.
        const int k = wi::get_combo_choice(field);
        wi::put_integer(res::spin_number, k > 0 ? st::Spgr_Info(k).sg_number : 0);
        wi::put_combo_choice(field == res::combo_hm ? res::combo_hall : res::combo_hm, k);
      } else if (field == res::spin_number) {
        int n = 0;
        wi::get_integer(res::spin_number, n);
        // A half-typed number must not leave an error behind for the next read. If n is still 0 or
        // names no group, first_setting returns 0 and the lists lose their choice.
        wi::clear_error();
        select_setting(first_setting(n));
      } else if (field == res::rad_number || field == res::rad_hm || field == res::rad_hall) {
        // The call names the group's first button and returns the chosen one, so exactly the
        // matching field is enabled.
        const int r = wi::get_radio(res::rad_number);
        wi::set_enabled(res::spin_number, r == res::rad_number);
        wi::set_enabled(res::combo_hm, r == res::rad_hm);
        wi::set_enabled(res::combo_hall, r == res::rad_hall);
      }
      break;
    }
    case 'r': {
      f.spgr_symbol.clear();
      if (wi::get_radio(res::rad_number) == res::rad_number) {
        int n = 0;
        wi::get_integer(res::spin_number, n);
        // A number does not tell settings apart: 14 stores the symbol of the first table entry
        // numbered 14. Another setting of the group has to be picked from a list.
        if (const int k = first_setting(n); k > 0) f.spgr_symbol = hm_of(k);
      } else {
        // This also serves the Hall choice, because "modify" has already moved the Hermann-Mauguin
        // list to the same row.
        f.spgr_symbol = trim(wi::get_combo_text(res::combo_hm));
      }
      if (read_failed() || f.spgr_symbol.empty()) refuse("The SpaceGroup Information is undefined");
      break;
    }
    default: break;
  }
}

void dialogtab_fourierfft(const std::string& mode) {
  auto& f = fourier_input;
  switch (letter(mode)) {
    case 'i':
      wi::put_combo_choice(res::combo_synthesis, 1);
      wi::put_radio(res::rad_auto);
      enable({res::spin_grid[0], res::spin_grid[1], res::spin_grid[2]}, false);
      break;
    case 'w': {
      // Code 7 is shown as entry 6, and other values are held within 0 to 6 so that the list gets
      // a row it has.
      wi::put_combo_choice(res::combo_synthesis, std::clamp(f.synthesis == 7 ? 6 : f.synthesis, 0, 6));
      wi::put_real(res::fld_f000, f.f000);
      wi::put_real(res::fld_scale, f.scale);
      // One zero is enough to make the grid automatic: 64, 64, 0 counts as automatic, and the
      // numbers are not shown.
      const bool automatic = f.grid[0] == 0 || f.grid[1] == 0 || f.grid[2] == 0;
      wi::put_radio(automatic ? res::rad_auto : res::rad_user_grid);
      for (int k = 0; k < 3; ++k) {
        if (!automatic) wi::put_integer(res::spin_grid[k], f.grid[static_cast<std::size_t>(k)]);
        wi::set_enabled(res::spin_grid[k], !automatic);
      }
      break;
    }
    case 'm': {
      const bool user = wi::get_radio(res::rad_auto) == res::rad_user_grid;
      enable({res::spin_grid[0], res::spin_grid[1], res::spin_grid[2]}, user);
      break;
    }
    case 'r':
      // The zeros stand for the automatic grid, so they remain unless the user's own grid is read
      // below.
      f.grid = {0, 0, 0};
      f.synthesis = wi::get_combo_choice(res::combo_synthesis);
      wi::get_real(res::fld_f000, f.f000);
      wi::get_real(res::fld_scale, f.scale);
      if (wi::get_radio(res::rad_auto) == res::rad_user_grid)
        for (int k = 0; k < 3; ++k) wi::get_integer(res::spin_grid[k], f.grid[static_cast<std::size_t>(k)]);
      if (read_failed()) refuse("Some fields on Fourier FFT are undefined");
      break;
    default: break;
  }
}

// Atoms come from a file, from the list in the grid, or not at all. "read" empties the sources
// that were not chosen, so at most one of them is left in the input.
void dialogtab_atoms(const std::string& mode) {
  auto& f = fourier_input;
  const char* const message = "Some fields on Atoms informations are undefined";
  switch (letter(mode)) {
    case 'i':
      enable({res::fld_atom_file, res::btn_browse_atoms, res::spin_atoms, res::grid_atoms}, false);
      break;
    case 'w': {
      // the source the writer uses: the atom file first, then the list
      if (!trim(f.atom_file).empty()) {
        wi::put_radio(res::rad_atom_file);
        wi::put_string(res::fld_atom_file, f.atom_file);
        enable({res::spin_atoms, res::grid_atoms}, false);
        break;
      }
      const int n = f.atoms.natoms;
      if (n == 0) {
        wi::put_radio(res::rad_no_atoms);
        enable({res::fld_atom_file, res::btn_browse_atoms, res::spin_atoms, res::grid_atoms}, false);
        break;
      }
      wi::put_radio(res::rad_atom_list);
      enable({res::fld_atom_file, res::btn_browse_atoms}, false);
      wi::put_integer(res::spin_atoms, n);
      wi::set_enabled(res::grid_atoms, true);
      // The rows have to exist before the cells are filled below: column 1 is the label, 2 to 4
      // the coordinates, 5 the occupancy and 6 biso.
      atom_rows(n);
      for (int r = 1; r <= n; ++r) {
        const auto& a = f.atoms.atom(r);
        wi::put_cell(res::grid_atoms, 1, r, trim(a.lab));
        for (int c = 0; c < 3; ++c) wi::put_cell_real(res::grid_atoms, c + 2, r, a.x[static_cast<std::size_t>(c)]);
        wi::put_cell_real(res::grid_atoms, 5, r, a.occ);
        wi::put_cell_real(res::grid_atoms, 6, r, a.biso);
      }
      break;
    }
    case 'm': {
      const int r = wi::get_radio(res::rad_no_atoms);
      const int field = gmapsyn_state.message.value1;
      if (field == res::spin_atoms && r == res::rad_atom_list) {
        int n = 0;
        wi::get_integer(res::spin_atoms, n);
        // While the count is being retyped the field may hold no number; the grid then keeps its
        // rows instead of shrinking to none.
        if (wi::error_code() != wi::err_none) {
          wi::clear_error();
          break;
        }
        wi::set_enabled(res::grid_atoms, n > 0);
        if (n > 0) atom_rows(n);
        break;
      }
      // Past this point only a change of source matters; edits in the grid's cells or the file
      // name leave the enabled fields alone.
      if (field != res::rad_no_atoms && field != res::rad_atom_file && field != res::rad_atom_list) break;
      wi::set_enabled(res::fld_atom_file, r == res::rad_atom_file);
      wi::set_enabled(res::btn_browse_atoms, r == res::rad_atom_file);
      wi::set_enabled(res::spin_atoms, r == res::rad_atom_list);
      int n = 0;
      // The count is read only for the list, so for the other sources n stays 0 and the grid is
      // locked. The list with a count of 0 keeps it locked too.
      if (r == res::rad_atom_list) wi::get_integer(res::spin_atoms, n);
      wi::clear_error();
      wi::set_enabled(res::grid_atoms, r == res::rad_atom_list && n > 0);
      break;
    }
    case 'r': {
      const int r = wi::get_radio(res::rad_no_atoms);
      if (r == res::rad_atom_file) {
        f.atom_file = trim(wi::get_string(res::fld_atom_file));
        // The name is already overwritten here, and gui_fourierdata puts the old one back.
        if (f.atom_file.empty()) return refuse(message);
        clear_atoms(f.atoms);
      } else if (r == res::rad_atom_list) {
        int n = 0;
        wi::get_integer(res::spin_atoms, n);
        // The count is checked before the old list is dropped and before it sizes the new one.
        if (read_failed()) return refuse(message);
        f.atom_file.clear();
        clear_atoms(f.atoms);
        // A list of no atoms is accepted and ends up the same as choosing no atoms.
        if (n < 1) break;
        atom_module::allocate_atom_list(n, f.atoms);
        f.atoms.natoms = n;
        for (int k = 1; k <= n; ++k) {
          auto& a = f.atoms.atom(k);
          std::string label;
          wi::get_cell(res::grid_atoms, 1, k, label);
          // Labels keep four characters after trimming, so "Fe12a" becomes "Fe12"; the chemical
          // symbol is then derived from the shortened label.
          a.lab = trim(label).substr(0, 4);
          scattering_chemical_tables::get_chemsymb(a.lab, a.chem_symb);
          for (int c = 0; c < 3; ++c) wi::get_cell_real(res::grid_atoms, c + 2, k, a.x[static_cast<std::size_t>(c)]);
          wi::get_cell_real(res::grid_atoms, 5, k, a.occ);
          wi::get_cell_real(res::grid_atoms, 6, k, a.biso);
        }
        // One check after the loop covers the cells of all rows, so a single bad cell refuses the
        // whole list.
        if (read_failed()) return refuse(message);
      } else {
        // no atoms: neither a file nor a list is written
        f.atom_file.clear();
        clear_atoms(f.atoms);
      }
      break;
    }
    case 'b': {
      const std::string name = select_data_file("Fourier Atoms File|*.atm|", "Load Atoms File");
      if (!name.empty()) wi::put_string(res::fld_atom_file, name);
      break;
    }
    default: break;
  }
}

// For a new input the columns and limits stay locked until a reflection file is picked with the
// browse button, which opens them through the limits helper.
void dialogtab_reflections(const std::string& mode) {
  auto& f = fourier_input;
  auto limits = [](bool on) {
    for (int id : res::spin_columns) wi::set_enabled(id, on);
    enable({res::fld_smin, res::fld_smax, res::fld_sigma}, on);
  };
  switch (letter(mode)) {
    case 'i': limits(false); break;
    case 'w':
      wi::put_string(res::fld_reflection_file, f.reflection_file);
      // The Fortran format gives eight characters with three decimals, so 0.25 is shown as 0.250.
      wi::put_real(res::fld_smin, f.s_min, "(f8.3)");
      wi::put_real(res::fld_smax, f.s_max, "(f8.3)");
      wi::put_real(res::fld_sigma, f.sigma_cut, "(f8.3)");
      for (int k = 0; k < 9; ++k) wi::put_integer(res::spin_columns[k], f.columns[static_cast<std::size_t>(k)]);
      break;
    case 'r':
      f.reflection_file = trim(wi::get_string(res::fld_reflection_file));
      // The file is checked first, so a tab without one gets this message and not the general one
      // about undefined numbers.
      if (f.reflection_file.empty()) return refuse("You need select a reflection file");
      wi::get_real(res::fld_smin, f.s_min);
      wi::get_real(res::fld_smax, f.s_max);
      wi::get_real(res::fld_sigma, f.sigma_cut);
      for (int k = 0; k < 9; ++k) wi::get_integer(res::spin_columns[k], f.columns[static_cast<std::size_t>(k)]);
      if (read_failed()) refuse("Some fields are undefined on Reflections Information");
      break;
    case 'b': {
      const std::string name = select_data_file("Fourier Reflections File|*.fou|", "Load Reflections File");
      if (name.empty()) break;
      wi::put_string(res::fld_reflection_file, name);
      limits(true);
      break;
    }
    default: break;
  }
}

// The number of peaks doubles as the switch when the tab is filled: 0 means no search. The peaks
// file is derived from the code file and only displayed; "read" does not store it.
void dialogtab_searchpeaks(const std::string& mode) {
  auto& f = fourier_input;
  const std::string peaks_file = trim(gmapsyn_state.codefile) + ".pks";
  switch (letter(mode)) {
    case 'i': wi::set_enabled(res::spin_peaks, false); break;
    case 'w':
      wi::put_check(res::chk_search, f.n_peaks != 0);
      wi::set_enabled(res::spin_peaks, f.n_peaks != 0);
      if (f.n_peaks != 0) {
        wi::put_integer(res::spin_peaks, f.n_peaks);
        wi::put_string(res::fld_peaks_file, peaks_file);
      }
      break;
    case 'm': {
      if (gmapsyn_state.message.value1 != res::chk_search) break;
      const bool on = wi::get_check(res::chk_search);
      // Switching the search off locks the count but leaves its text, which "read" then ignores.
      wi::set_enabled(res::spin_peaks, on);
      // the peaks file of the code on the Data Files tab
      wi::put_string(res::fld_peaks_file, on ? trim(wi::get_string(res::fld_codefile)) + ".pks" : "");
      break;
    }
    case 'r':
      // Starting from 0 makes an unticked search store no peaks, whatever the locked field still
      // shows.
      f.n_peaks = 0;
      f.peak_search_on = wi::get_check(res::chk_search);
      if (f.peak_search_on) wi::get_integer(res::spin_peaks, f.n_peaks);
      if (read_failed()) refuse("Some fields are undefined on Peaks Dialog");
      break;
    default: break;
  }
}

// The two check boxes share one number: atoms add 1 and geometry adds 2, so 3 means both and 0
// neither.
void dialogtab_listinfo(const std::string& mode) {
  auto& f = fourier_input;
  auto distances = [](bool on) { enable({res::fld_dmin, res::fld_dmax}, on); };
  switch (letter(mode)) {
    case 'i': distances(false); break;
    case 'w': {
      wi::put_check(res::chk_list_atoms, f.list_option == 1 || f.list_option == 3);
      const bool geometry = f.list_option == 2 || f.list_option == 3;
      wi::put_check(res::chk_geometry, geometry);
      distances(geometry);
      if (geometry) {
        wi::put_real(res::fld_dmin, f.d_min, "(f8.3)");
        wi::put_real(res::fld_dmax, f.d_max, "(f8.3)");
      }
      break;
    }
    case 'm':
      // The distance limits belong to the geometry list, so they open and close with its box.
      if (gmapsyn_state.message.value1 == res::chk_geometry) distances(wi::get_check(res::chk_geometry));
      break;
    case 'r':
      f.list_option = (wi::get_check(res::chk_list_atoms) ? 1 : 0) + (wi::get_check(res::chk_geometry) ? 2 : 0);
      // With geometry off the limits are not read, so empty distance fields cannot refuse the tab
      // and the stored limits stay as they were.
      if (wi::get_check(res::chk_geometry)) {
        wi::get_real(res::fld_dmin, f.d_min);
        wi::get_real(res::fld_dmax, f.d_max);
      }
      if (read_failed()) refuse("Some fields are undefined on List Information");
      break;
    default: break;
  }
}

}  // namespace gmapsyn_fourier
