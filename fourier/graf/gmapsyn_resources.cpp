/*
 * Builds the fixed window resources as plain data: a menu, a toolbar, the input dialog with its
 * tab pages, and three small dialogs. The menu, toolbar and dialogs are function-local statics,
 * made on first use and handed out by const reference. The page functions instead return fresh
 * values, which register_pages passes to the kit. The input dialog names its pages by identifier
 * alone, so the pages have to be registered before it is loaded. Pages and dialogs are assembled
 * through one builder, which appends fields in call order; nothing here reacts to user input.
 */
#include "gmapsyn_resources.h"

#include <string>
#include <utility>
#include <vector>

namespace gmapsyn_resources {

namespace wi = winteracter;
using fk = wi::field_kind;
using ck = wi::column_kind;

// The table is built once and lives until the program ends, so a caller may keep the reference or
// its address. Entries with identifier 0 and the text "-" stand between groups and carry no
// command. Plot and Quit sit at the top level with a command identifier and no children, unlike
// the popups beside them.
const wi::menu_resource& main_menu() {
  static const wi::menu_resource m{
      menu_id,
      {{popup_file,
        "&File",
        {{cmd_new, "&New", {}},
         {cmd_open, "&Open", {}},
         {0, "-", {}},
         {cmd_save, "&Save", {}},
         {0, "-", {}},
         {cmd_printfile, "Print &File", {}},
         {0, "-", {}},
         {cmd_exit, "E&xit", {}}}},
       {popup_edit,
        "&Edit",
        {{cmd_edit_title, "&Title", {}},
         {cmd_edit_datafile, "Data Files", {}},
         {0, "-", {}},
         {cmd_edit_cell, "&Cell Parameters", {}},
         {cmd_edit_space, "&Space Group", {}},
         {0, "-", {}},
         {cmd_edit_atoms, "&Atoms", {}},
         {cmd_edit_listinfo, "&List Informations", {}},
         {0, "-", {}},
         {cmd_edit_fourier, "&Fourier Procedure", {}},
         {cmd_edit_reflec, "&Reflections", {}},
         {0, "-", {}},
         {cmd_edit_search, "Scan &Peaks", {}}}},
       {popup_calc,
        "&Calculations",
        {{cmd_fourier, "Fourier Program", {}}, {0, "-", {}}, {cmd_output, "Output Fourier", {}}}},
       {cmd_plot, "&Plot", {}},
       {popup_help, "&Help", {{cmd_help, "H&elp", {}}, {cmd_about, "&About...", {}}}},
       {cmd_quit, "&Quit", {}}}};
  return m;
}

// Buttons reuse the command identifiers of the menu, so one handler per identifier can serve both.
// Entries with identifier 0 and empty strings stand between groups.
const wi::toolbar_resource& main_toolbar() {
  static const wi::toolbar_resource t{toolbar_id,
                                      {{cmd_new, "new", "Interactive Input Data"},
                                       {cmd_open, "open", "Open an Input Data File"},
                                       {cmd_save, "save", "Save the Current Data in a File"},
                                       {0, "", ""},
                                       {cmd_fourier, "run", "Fourier Calculations"},
                                       {cmd_output, "view", "View the Fourier Calculations Output"},
                                       {0, "", ""},
                                       {cmd_plot, "plot", "Plot the Fourier Maps"},
                                       {0, "", ""},
                                       {cmd_help, "help", "Help File"},
                                       {0, "", ""},
                                       {cmd_quit, "exit", "Exit of the Graphic Part"}}};
  return t;
}

namespace {

// Builds a dialog resource field by field.
struct builder {
  // Grows with each call; the finished resource is copied out with "return b.r".
  wi::dialog_resource r;
  builder(int id, std::string caption) {
    r.id = id;
    r.caption = std::move(caption);
  }
  // The returned reference points into r.fields, and a further add can relocate the elements.
  // Finish setting the field before adding another one, as the callers below do.
  wi::field_resource& add(int id, fk kind, std::string text = {}) {
    wi::field_resource f;
    f.id = id;
    f.kind = kind;
    f.text = std::move(text);
    r.fields.push_back(std::move(f));
    return r.fields.back();
  }
  // Labels share identifier 0, so one label cannot be told from another by its identifier.
  void label(std::string text) { add(0, fk::label, std::move(text)); }
  // Appends two fields, the label first and then the entry, which alone carries the identifier.
  void text(int id, std::string caption, int length) {
    label(std::move(caption));
    add(id, fk::text).max_length = length;
  }
  // The limits are stored as given and the initial text is not checked against them: the Scale
  // field passes 0 and 0 with the initial text "1.0000".
  void real(int id, std::string caption, double lo, double hi, std::string format,
            std::string initial = {}) {
    label(std::move(caption));
    auto& f = add(id, fk::real);
    f.lo = lo;
    f.hi = hi;
    f.format = std::move(format);
    f.initial = std::move(initial);
  }
  // The starting value is text, "0" unless the caller gives another, and it is not compared with
  // lo and hi.
  void spin(int id, std::string caption, double lo, double hi, std::string initial = "0") {
    label(std::move(caption));
    auto& f = add(id, fk::spin);
    f.lo = lo;
    f.hi = hi;
    f.initial = std::move(initial);
  }
};

wi::dialog_resource datafile_page() {
  builder b(tab_datafile, "Data Files");
  b.text(fld_codefile, "Codefile:", 150);
  b.text(fld_workdir, "Work Directory:", 512);
  b.add(btn_change, fk::button, "Change...");
  b.text(fld_output, "Output file:", 150);
  b.add(chk_binary, fk::check, "Binary file");
  return b.r;
}

wi::dialog_resource cell_page() {
  builder b(tab_cell, "Cell Parameters");
  const char* names[6] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
  // Names and identifiers are paired by index, so both arrays must keep the order a, b, c, alpha,
  // beta, gamma. The first three are lengths up to 200 with four decimals; k = 3 (alpha) switches
  // to angles up to 150 with three.
  for (int k = 0; k < 6; ++k)
    b.real(fld_cell[k], names[k], 0, k < 3 ? 200 : 150, k < 3 ? "(F8.4)" : "(F8.3)");
  return b.r;
}

wi::dialog_resource spacegroup_page() {
  builder b(tab_spacegroup, "Space Group");
  b.add(rad_number, fk::radio, "Number on International Tables:");
  b.add(rad_hm, fk::radio, "Hermann-Mauguin Symbol:");
  b.add(rad_hall, fk::radio, "Hall Symbol:");
  // The empty caption still appends a label field before the spinner. The range ends at 230, the
  // number of space group types, and the spinner starts at 0, which is no space group.
  b.spin(spin_number, "", 0, 230);
  b.add(combo_hm, fk::combo);
  b.add(combo_hall, fk::combo);
  return b.r;
}

wi::dialog_resource fourier_page() {
  builder b(tab_fourier, "Fourier Calculations");
  // The items are assigned through the reference in the same statement, before the next add can
  // move the field. A selection is a position in this list, so reordering the texts changes what a
  // stored position means.
  b.add(combo_synthesis, fk::combo).items = {"Fobs Synthesis",  "Fcal Synthesis", "(Fo-Fc) Difference",
                                             "Fobs Patterson", "Fcal Patterson", "A,B User defined"};
  b.real(fld_f000, "F000:", 0, 0, "(F10.4)", "0.0000");
  b.real(fld_scale, "Scale:", 0, 0, "(F10.4)", "1.0000");
  b.add(rad_auto, fk::radio, "Automatic");
  b.add(rad_user_grid, fk::radio, "User defined");
  const char* names[3] = {"Nx:", "Ny:", "Nz:"};
  for (int k = 0; k < 3; ++k) b.spin(spin_grid[k], names[k], 0, 1000);
  return b.r;
}

wi::dialog_resource atoms_page() {
  builder b(tab_atoms, "Atoms List");
  b.add(rad_no_atoms, fk::radio, "Not using atoms");
  b.add(rad_atom_file, fk::radio, "Atoms in a file");
  b.add(rad_atom_list, fk::radio, "Atoms list");
  // Added without text(), so no label precedes it.
  b.add(fld_atom_file, fk::text).max_length = 150;
  b.add(btn_browse_atoms, fk::button, "Browse");
  b.spin(spin_atoms, "Number of Atoms:", 0, 800);
  auto& g = b.add(grid_atoms, fk::grid);
  g.columns = {{"Label", ck::text, 4, "", false},      {"x/a", ck::real, 8, "(F8.4)", false},
               {"y/b", ck::real, 8, "(F8.4)", false},  {"z/c", ck::real, 8, "(F8.4)", false},
               {"Occ", ck::real, 8, "(F8.4)", false},  {"B", ck::real, 8, "(F8.4)", false}};
  // Equal to the upper limit of the spinner for the number of atoms; change the two together, or
  // the spinner could ask for more rows than the grid holds.
  g.max_rows = 800;
  return b.r;
}

wi::dialog_resource reflections_page() {
  builder b(tab_reflections, "Reflections");
  b.text(fld_reflection_file, "Reflection file:", 150);
  b.add(btn_browse_reflections, fk::button, "Browse");
  const char* names[9] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
  const char* defaults[9] = {"1", "2", "3", "4", "5", "6", "7", "0", "0"};
  // Three arrays run in parallel here, and the identifiers in spin_columns are not consecutive:
  // index 5 (SFo) is 1140 while index 6 (Ph) is 1131. The defaults number the first seven names 1
  // to 7 and give A and B 0.
  for (int k = 0; k < 9; ++k) b.spin(spin_columns[k], names[k], 0, 10, defaults[k]);
  b.real(fld_smin, "S min:", 0, 0, "(F8.3)", "0.000");
  b.real(fld_smax, "S max:", 0, 0, "(F8.3)", "0.000");
  b.real(fld_sigma, "Sigma:", 0, 0, "(F8.3)", "0.000");
  return b.r;
}

wi::dialog_resource searchpeaks_page() {
  builder b(tab_searchpeaks, "Search Peaks");
  b.add(chk_search, fk::check, "Active search procedure");
  b.spin(spin_peaks, "Numer of peaks to found:", 0, 10000);
  b.label("Peaks File:");
  // Built by hand because text() returns nothing, and this field also needs read_only.
  auto& f = b.add(fld_peaks_file, fk::text);
  f.max_length = 160;
  f.read_only = true;
  return b.r;
}

wi::dialog_resource listinfo_page() {
  builder b(tab_listinfo, "Output Information");
  b.add(chk_list_atoms, fk::check, "List atoms on Unit cell");
  b.add(chk_geometry, fk::check, "Geometric Calculations");
  // No initial text is passed for the two distances, so it stays empty, unlike the limits on the
  // reflections page.
  b.real(fld_dmin, "Distance (min) :", 0, 0, "(F8.3)");
  b.real(fld_dmax, "Distance (max) :", 0, 0, "(F8.3)");
  return b.r;
}

}  // namespace

void register_pages() {
  // The braced list holds the eight pages as temporaries that last until the loop ends; they are
  // built anew on each call.
  for (const auto& page : {datafile_page(), cell_page(), spacegroup_page(), fourier_page(), atoms_page(),
                           reflections_page(), searchpeaks_page(), listinfo_page()})
    wi::register_dialog(page);
}

const wi::dialog_resource& input_dialog() {
  // The lambda runs on the first call, and the language guarantees a single initialisation even
  // when several threads arrive together.
  static const wi::dialog_resource d = [] {
    builder b(dlg_input, "Input Data");
    b.add(1001, fk::group, "Title");
    b.add(fld_title, fk::text).max_length = 80;
    // The order of this list is separate from the order of registration; a new page has to be
    // added in both places.
    b.add(fld_tabs, fk::tabs).tabs = {tab_datafile, tab_cell,  tab_spacegroup,  tab_fourier,
                                      tab_atoms,    tab_reflections, tab_searchpeaks, tab_listinfo};
    b.add(1, fk::button, "OK");
    b.add(2, fk::button, "Cancel");
    return b.r;
  }();
  return d;
}

const wi::dialog_resource& running_dialog() {
  static const wi::dialog_resource d = [] {
    builder b(dlg_running, "");
    b.label("Fourier Program is running...");
    return b.r;
  }();
  return d;
}

const wi::dialog_resource& loading_dialog() {
  static const wi::dialog_resource d = [] {
    builder b(dlg_loading, "Loading...");
    auto& bar = b.add(fld_loading_bar, fk::progress);
    // The range matches the three marks below, so progress is given as a percentage.
    bar.lo = 0;
    bar.hi = 100;
    for (const char* mark : {"0", "50", "100"}) b.label(mark);
    return b.r;
  }();
  return d;
}

const wi::dialog_resource& about_dialog() {
  static const wi::dialog_resource d = [] {
    builder b(dlg_about, "About");
    b.label("GMapsyn Program");
    b.label("A graphical tool for Fourier Maps (X-ray & Neutron Data)");
    b.label("Version:");
    // Built without text: version and date have to be put in when the dialog is shown.
    b.add(fld_version, fk::text).read_only = true;
    b.label("Date:");
    b.add(fld_date, fk::text).read_only = true;
    b.add(1, fk::button, "OK");
    return b.r;
  }();
  return d;
}

}  // namespace gmapsyn_resources
