// valenzo_procedures.cpp - GValenzo's window, dialog, structure file, CIF import, run
// and viewers.
#include "valenzo_procedures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "valenzo_parameters.h"
#include "valenzo_tsf.h"
#include "winteracter_frame.h"

namespace valenzo_procedures {

namespace vp = valenzo_parameters;
namespace wi = winteracter;
namespace wf = winteracter_frame;

namespace {

// Drives the Valenzo window from start to exit: builds the menu, toolbar and dialog, then answers
// their events. The functions share the job held in valenzo_parameters. Loading goes from a file's
// lines to vp::input and on to the dialog's fields; saving goes the other way, so read_dialog has
// to run first to check the fields and fill vp::input. A CIF is turned into a structure file,
// which is then loaded like one the user opened. Running saves the job, waits for the program and
// shows its results.
const std::string gui_title = "Valenzo GU-Interface";
const std::string tsf_filter = "Valenzo Input File|*.tsf|";
const std::string cif_filter = "Valenzo Input File|*.cif|";
const std::string viewer_title = "Valenzo Text Editor";
const std::string program_word = "valenzo";
const std::string restraints_file = "TSLB_Restraints.tpcr";

// Code "rutile" with "bvs" gives "rutile.bvs". The name carries no folder of its own when the code
// has none, so it is then looked up in the current folder, which read_dialog sets to the working
// directory. run_program cuts the code to the same 80 characters for its argument; keep the two
// cuts equal.
std::string job_file(const std::string& extension) {
  return fortio::trim(vp::code).substr(0, 80) + "." + fortio::trim(extension);
}

// The rows of a grid of strings: n of them labelled, or, with none, a few blank rows
// that cannot be edited.
void show_rows(int grid, int n, int rows_when_none, const std::string& label) {
  if (n <= 0) {
    wi::set_grid_rows(grid, rows_when_none);
    wi::set_enabled(grid, false);
    return;
  }
  if (!wi::field_enabled(grid)) wi::set_enabled(grid, true);
  wi::set_grid_rows(grid, n);
  for (int i = 1; i <= n; ++i) wi::set_row_label(grid, i, label + std::to_string(i));
}

void fill_rows(int grid, int spinner, const std::vector<std::string>& strings, const std::string& label) {
  const int n = static_cast<int>(strings.size());
  wi::put_integer(spinner, n);
  if (n == 0) {
    wi::set_enabled(grid, false);
    return;
  }
  // The 0 for rows_when_none is never used here, since n is above 0 at this point.
  show_rows(grid, n, 0, label);
  for (int i = 1; i <= n; ++i) wi::put_cell(grid, 1, i, strings[static_cast<std::size_t>(i - 1)]);
}

// The strings of a grid, as many as its spinner says; false when a row is blank.
bool read_rows(int grid, int spinner, std::vector<std::string>& strings) {
  int n = static_cast<int>(strings.size());
  wi::get_integer(spinner, n);
  wi::clear_error();
  // The spinner's number is brought into 0..max_strings before it sizes the vector, so a negative
  // count cannot become a huge size.
  n = std::clamp(n, 0, valenzo_tsf::max_strings);
  std::vector<std::string> read(static_cast<std::size_t>(n));
  bool complete = true;
  for (int i = 1; i <= n; ++i) {
    std::string text;
    wi::get_cell(grid, 1, i, text);
    read[static_cast<std::size_t>(i - 1)] = fortio::trim(fortio::adjustl(text));
    // A bad row does not stop the loop: it stays in the vector, blank, so that row i of the grid
    // is always string i - 1. With a count of 0 the loop is skipped and the result is true.
    if (wi::error_code() != wi::err_none || read[static_cast<std::size_t>(i - 1)].empty()) complete = false;
    wi::clear_error();
  }
  strings = std::move(read);
  return complete;
}

// Shows the text and marks the check as failed, but does not end the caller: read_dialog goes on
// to its other fields, so one Save can bring up several messages. Callers test vp::input_error
// afterwards.
void refuse(const std::string& text) {
  io_messages::error_message(text);
  vp::input_error = 1;
}

const std::string atom_label = "Atom #";
const std::string parameter_label = "BVSpar #";

}  // namespace

// Built on the first call and kept for the life of the program, so the pointer main_window passes
// on stays valid. The cmd_ ids are what command() switches on: a new entry needs a case there, or
// it falls to the default and does nothing.
const wi::menu_resource& menu() {
  static const wi::menu_resource m{
      menu_id,
      {{30002, "File",
        {{cmd_new, "New", {}, "New Data"},
         {cmd_open, "Open...", {}, "Open file"},
         {cmd_import_cif, "Import CIF", {}, ""},
         {0, "-", {}, ""},
         {cmd_save, "Save", {}, "Save data"},
         {cmd_save_as, "Save as ...", {}, "Save data as..."},
         {0, "-", {}, ""},
         {cmd_file_exit, "Exit", {}, "Exit of the  program"}},
        ""},
       {cmd_run, "Run", {}, "Run Calculations"},
       {30003, "Results",
        {{cmd_view_bvs, "BVS Files", {}, "View a BVS extension files"},
         {cmd_view_tpcr, "TPCR Files", {}, "View a TPCR extenxion files"},
         {cmd_view_summary, "Summary File", {}, ""}},
        ""},
       {cmd_help, "Help", {}, "Help"},
       {cmd_exit, "Exit", {}, "Quit of the Program"}}};
  return m;
}

const wi::toolbar_resource& toolbar() {
  static const wi::toolbar_resource t{
      toolbar_id,
      {{cmd_new, "new", "New Data", "New Data"},
       {cmd_open, "open", "Open File", "Open file"},
       {cmd_import_cif, "open", "Import a CIF file", ""},
       {cmd_save, "save", "Save data on File", "Save data"},
       {cmd_save_as, "save", "Save Data File as...", "Save data as..."},
       {0, "", "", ""},
       {cmd_run, "run", "Run Valenzo program", "Run Calculations"},
       {cmd_view_results, "view", "View results of Valenzo calculations", "View Calculations"},
       {0, "", "", ""},
       {cmd_help, "help", "Help", "Help"},
       {cmd_edit_input, "edit", "Edit current input file", ""},
       {0, "", "", ""},
       {cmd_exit, "exit", "Quit of program", "Quit of the Program"}}};
  return t;
}

const wi::dialog_resource& dialog() {
  using fk = wi::field_kind;
  using ck = wi::column_kind;
  // The lambda runs once, at the first call. Each pointer that field() returns is finished with
  // before the next field is added; keep that order, so that nothing depends on a pointer
  // outliving a later addition.
  static const wi::dialog_resource d = [] {
    wi::dialog_resource r;
    r.id = dialog_id;
    auto field = [&](int id, fk kind, std::string text) {
      return winteracter_frame::add_field(r, id, kind, std::move(text));
    };
    field(1024, fk::picture, "banner");  // the program's banner
    field(1001, fk::label, "Code of files");
    field(fld_code, fk::text, "")->max_length = 150;
    field(1021, fk::label, "Working Directory");
    field(fld_workdir, fk::text, "")->max_length = 150;
    field(fld_browse, fk::button, "Browse...");
    field(1018, fk::group, "");
    field(1003, fk::label, "Title");
    field(fld_title, fk::text, "")->max_length = 80;
    field(1005, fk::label, "SpaceGroup (HM or Hall symbol)");
    field(fld_space_group, fk::text, "")->max_length = 80;
    field(1007, fk::label, "Cell parameters in form: 3.91(1) ...  90  91.2(4)  ..  Sigmas are optional");
    field(fld_cell, fk::text, "")->max_length = 130;
    field(fld_distances, fk::check, "Distances Output");
    field(fld_restraints, fk::check, "Restraints output");
    field(1010, fk::label, "Dmax (Dist, Angl)");
    wi::field_resource* dmax = field(fld_dmax, fk::text, "");
    dmax->max_length = 130;
    // The same defaults as the structure file's, so an untouched dialog shows limits that the
    // check in read_dialog parses as it does typed ones.
    dmax->initial = std::string(valenzo_tsf::default_dmax);
    field(1017, fk::label, "Tolerance(%)");
    wi::field_resource* tolerance = field(fld_tolerance, fk::text, "");
    tolerance->max_length = 130;
    tolerance->initial = std::string(valenzo_tsf::default_tolerance);
    field(1026, fk::label,
          "ATOM  information\nExample of atom string:  "
          "Fe-a    Fe+3   0.2311(2)   0.00   0.1234(2)   0.45(1)   0.5");
    field(1019, fk::label, "Number of Atoms:");
    wi::field_resource* atom_spin = field(fld_atom_count, fk::spin, "");
    atom_spin->lo = 0;
    // The spinner, the grid's max_rows and the clamps in read_rows and updating_dialog all use
    // max_strings. The reader refuses a file with more atoms than the dialog takes, so these
    // limits have to move together.
    atom_spin->hi = valenzo_tsf::max_strings;
    atom_spin->initial = "0";
    wi::field_resource* atoms = field(fld_atoms, fk::grid, "");
    atoms->columns = {{"Write items in the following order: Label  Spec.   x/a    y/b   z/c   Biso   Occ",
                       ck::text, 130, "", false}};
    atoms->max_rows = valenzo_tsf::max_strings;
    field(1027, fk::label, "Number of user-given Bond-Valence parameters");
    wi::field_resource* parameter_spin = field(fld_parameter_count, fk::spin, "");
    parameter_spin->lo = 0;
    parameter_spin->hi = valenzo_tsf::max_strings;
    parameter_spin->initial = "0";
    wi::field_resource* parameters = field(fld_parameters, fk::grid, "");
    parameters->columns = {{"Cation, Anion, d0, B0   (e.g.  FE+3 O-2 1.760 0.37)", ck::text, 178, "", false}};
    parameters->max_rows = valenzo_tsf::max_strings;
    return r;
  }();
  return d;
}

void line_arguments(const std::vector<std::string>& args) {
  winteracter_frame::command_line_file(args, vp::file_root, vp::code);
}

void main_window() {
  wf::frame_resources r;
  r.title = gui_title;
  r.menu = &menu();
  r.toolbar = &toolbar();
  r.dialog = &dialog();
  r.status_widths = {6000, 3000, -1};
  r.width = 820;
  r.height = 720;
  wf::open_main(r);
  // No atoms yet: three blank rows that cannot be edited, until the spinner or a loaded file gives
  // a count.
  show_rows(fld_atoms, 0, 3, atom_label);
  wi::set_grid_rows(fld_parameters, 15);
  for (int i = 1; i <= 15; ++i) wi::set_row_label(fld_parameters, i, parameter_label + std::to_string(i));
  wi::set_enabled(fld_parameters, false);
  vp::suite_folder = fortio::trim(wi::environment("PRAVON").substr(0, 150));
}

// Clears the job but not the structure the library read (cell, space group, atoms, file lines);
// the next file read passes those to the library to be filled again.
void init_values() {
  vp::input = {};
  vp::input_error = 0;
  vp::file_root.clear();
  vp::code.clear();
  vp::working_folder.clear();
}

void select_tsf_file() {
  std::string name;
  if (!wi::select_open_file(tsf_filter, gui_title, name)) {
    // A blank code is the sign of a cancelled choice; choose_job's callers test it, as this
    // function returns nothing.
    vp::code.clear();
    return;
  }
  vp::file_root = wf::file_root_of(name);
  vp::code = wf::code_of(vp::file_root);
}

bool load_information() {
  // A blank root is no error: it is the normal start without a file on the command line, so no
  // message is shown.
  if (fortio::trim(vp::file_root).empty()) return false;
  if (!wf::file_exists(fortio::trim(vp::file_root) + ".tsf")) {
    io_messages::error_message("Operation Cancelled: File does not exist");
    return false;
  }
  if (!read_tsf_file()) return false;
  fill_dialog();
  return true;
}

bool read_tsf_file() {
  const std::string file = fortio::trim(vp::file_root) + ".tsf";
  const std::string mode = "TSF";
  io_formats::readn_set_xtal_structure_split(file, vp::cell, vp::space_group, vp::atoms, &mode, nullptr, nullptr,
                                             &vp::file_lines);
  std::vector<std::string> messages;
  // Only this result decides whether the file is taken. Messages may come with true: "DMAX 2.8
  // far" is reported, yet the file loads with the default limit. With more than 1024 atom lines
  // the result is false and vp::input keeps what it had.
  const bool taken = valenzo_tsf::read(vp::file_lines.lines, vp::input, messages);
  for (const std::string& m : messages) io_messages::error_message(m);
  return taken;
}

void fill_dialog() {
  const auto& in = vp::input;
  wi::put_string(fld_code, vp::code);
  // The folder shown is the process's current one, not a stored value, so the field agrees with
  // where names without a folder are looked up.
  vp::working_folder = wi::current_folder();
  wi::put_string(fld_workdir, vp::working_folder);
  wi::put_string(fld_title, in.title);
  wi::put_string(fld_space_group, in.space_group);
  wi::put_string(fld_cell, in.cell);
  wi::put_string(fld_tolerance, in.tolerance);
  wi::put_string(fld_dmax, in.dmax);
  wi::put_check(fld_distances, in.distances == 1);
  wi::put_check(fld_restraints, in.restraints == 1);
  fill_rows(fld_atoms, fld_atom_count, in.atoms, atom_label);
  fill_rows(fld_parameters, fld_parameter_count, in.parameters, parameter_label);
}

// Moves the fields into vp::input and checks them. vp::input is overwritten even when a check
// fails, so callers must look at vp::input_error before they write or run anything.
void read_dialog() {
  auto& in = vp::input;
  vp::input_error = 0;
  wi::clear_error();
  vp::code = fortio::trim(wi::get_string(fld_code));
  wi::clear_error();
  if (vp::code.empty()) refuse("Codefil is not defined");
  vp::working_folder = fortio::trim(wi::get_string(fld_workdir));
  // The folder is entered here, before any file is written, because job_file's names are resolved
  // against it. A blank field leaves the current folder as it is.
  if (!vp::working_folder.empty() && !wi::change_folder(vp::working_folder))
    refuse("Working Directory can't be entered: " + vp::working_folder);
  wi::clear_error();
  in.title = wi::get_string(fld_title).substr(0, 80);
  in.space_group = fortio::trim(wi::get_string(fld_space_group)).substr(0, 80);
  wi::clear_error();
  // A blank space group is accepted when the loaded file brought its own symmetry lines, which are
  // kept in vp::input and written back on Save.
  if (in.space_group.empty() && !valenzo_tsf::has_symmetry_lines(in)) refuse("Space Group is not defined");
  in.cell = wi::get_string(fld_cell);
  in.tolerance = wi::get_string(fld_tolerance);
  in.dmax = wi::get_string(fld_dmax);
  wi::clear_error();
  // valenzo would take its defaults without a word for limits it cannot read.
  float dmax = 0.0f, dangle = 0.0f, tolerance = 0.0f;
  // The numbers parsed are thrown away; only the text is kept, so a limit typed as 2.8 is saved as
  // 2.8 and not reformatted.
  if (!valenzo_tsf::read_dmax(in.dmax, dmax, dangle))
    refuse("Dmax (Dist, Angl) cannot be read: " + fortio::trim(in.dmax));
  if (!valenzo_tsf::read_tolerance(in.tolerance, tolerance))
    refuse("Tolerance(%) cannot be read: " + fortio::trim(in.tolerance));
  in.distances = wi::get_check(fld_distances) ? 1 : 0;
  in.restraints = wi::get_check(fld_restraints) ? 1 : 0;
  // An atom keeps the lines that followed its line in the file; an atom removed from
  // the grid takes them with it.
  if (!read_rows(fld_atoms, fld_atom_count, in.atoms)) refuse("Maybe some cells on Atoms information are not defined");
  // The lists are paired with atoms by position and must have the same length. Going from 3 atoms
  // to 2 drops the third list; going from 2 to 3 adds an empty one.
  in.atom_lines.resize(in.atoms.size());
  if (!read_rows(fld_parameters, fld_parameter_count, in.parameters))
    refuse("Maybe some cells on BVS parameters are not defined");
  // Without the switch the writer leaves out the BVPARM lines, so it has to follow the grid.
  in.parameter_switch = in.parameters.empty() ? 0 : 1;
}

void updating_dialog() {
  for (const int spinner : {fld_atom_count, fld_parameter_count}) {
    // The spinner's id may be in either value of the message. The first match ends the function,
    // so at most one grid is resized for a message.
    if (vp::message.value1 != spinner && vp::message.value2 != spinner) continue;
    int n = 0;
    wi::get_integer(spinner, n);
    wi::clear_error();
    n = std::clamp(n, 0, valenzo_tsf::max_strings);
    if (spinner == fld_atom_count)
      show_rows(fld_atoms, n, 3, atom_label);
    else
      show_rows(fld_parameters, n, 2, parameter_label);
    return;
  }
}

void select_workdir() {
  std::string folder = vp::working_folder;
  if (!wi::select_folder("Select Working Directory", folder)) return;
  // Only the field changes here; the folder is entered when read_dialog next runs.
  wi::put_string(fld_workdir, folder);
}

// Expects vp::input fresh from read_dialog. The result lets Run stop before starting the program
// on a file that was not written.
bool save_tsf_file() {
  const std::string file = job_file("tsf");
  if (valenzo_tsf::write(file, vp::input)) return true;
  io_messages::error_message("The input file " + file + " could not be written");
  return false;
}

void saveas_tsf_file() {
  static std::string last_name(150, ' ');  // the last name chosen here
  std::string name = last_name;
  if (!wi::select_save_file(tsf_filter, gui_title, name)) return;  // Cancel writes nothing
  last_name = name;
  const std::string root = wf::file_root_of(name);
  // Tested before the job is touched, so a name without a usable code leaves file_root and code as
  // they were.
  if (wf::code_of(root).empty()) {
    io_messages::error_message("Codefil is not defined");
    return;
  }
  vp::file_root = root;
  vp::code = wf::code_of(root);
  save_tsf_file();
  fill_dialog();
}

namespace {

// The structure read from a CIF as a structure file: a title naming the CIF, the
// library's lines, with each atom's species when the CIF's type symbol gives its
// charge (valenzo needs it), and the instructions asking for distances.
bool write_import(const std::string& target, const std::string& cif_name) {
  const int unit = fortio::find_free_unit(10, 499);
  if (unit < 0 || !fortio::open(unit, target, fortio::file_status::replace).ok()) return false;
  fortio::write_record(unit, "Title   TSF-file imported from CIF-file:" + cif_name);
  atom_module::write_tsf(unit, vp::cell, vp::space_group, vp::atoms);
  fortio::write_record(unit, "DISTANCE");
  fortio::write_record(unit, "DMAX   3.200  0.000");
  // The unit has to be closed before the file is read back below, or records still in its buffer
  // could be missed.
  if (!fortio::close(unit).ok()) return false;
  const std::vector<std::string> species = valenzo_tsf::cif_species(vp::file_lines.lines);
  std::vector<std::string> lines;
  {
    std::ifstream in(target, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // The n-th "Atom " line gets the n-th species, so this relies on the library writing atoms in
  // the order of the CIF. Atom lines beyond the species list stay as they are.
  std::size_t atom = 0;
  for (std::string& line : lines)
    if (line.rfind("Atom ", 0) == 0 && atom < species.size()) line = valenzo_tsf::with_species(line, species[atom++]);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  // close() flushes the last data and sets the fail state if that does not succeed, so a full disk
  // is reported too.
  return !out.fail();
}

}  // namespace

void select_cif_file() {
  std::string name(250, ' ');
  if (!wi::select_open_file(cif_filter, gui_title, name)) {
    vp::code.clear();
    return;
  }
  const std::string chosen = fortio::trim(name);
  vp::file_root = wf::file_root_of(chosen);
  vp::code = wf::code_of(vp::file_root);
  // The file chosen is read as named (its extension in whatever case it has).
  const std::string cif = chosen == vp::file_root ? chosen + ".cif" : chosen;
  const std::string mode = "CIF";
  io_formats::readn_set_xtal_structure_split(cif, vp::cell, vp::space_group, vp::atoms, &mode, nullptr, nullptr,
                                             &vp::file_lines);
  // The library takes a unit cube for a cell the file does not give.
  std::string failure;
  // The first cause found is the one reported: the library's own error, then a missing cell item,
  // then an empty atom list. Each failure blanks the code, which tells choose_job to restore the
  // earlier job.
  if (io_formats::err_form)
    failure = fortio::trim(fortio::adjustl(io_formats::err_form_mess));
  else if (const std::string item = valenzo_tsf::cif_missing_cell_item(vp::file_lines.lines); !item.empty())
    failure = "The file " + cif + " gives no cell: " + item + " is missing";
  else if (vp::atoms.natoms < 1)
    failure = "No atoms in the file " + cif;
  if (!failure.empty()) {
    io_messages::error_message(failure);
    vp::code.clear();
    return;
  }
  // "quartz.cif" becomes "quartz_tsf.tsf", so a "quartz.tsf" already there is not overwritten.
  // Code and root then both become "quartz_tsf", and load_information reads the new file back.
  const std::string target = fortio::trim(vp::code) + "_tsf.tsf";
  if (!write_import(target, wf::code_of(cif))) {
    io_messages::error_message("The file " + target + " could not be written");
    vp::code.clear();
    return;
  }
  vp::code = (fortio::trim(vp::code) + "_tsf").substr(0, 150);
  vp::file_root = vp::code;
  if (!load_information()) vp::code.clear();
}

void run_program(const std::string& program) {
  std::string argument = fortio::trim(vp::code).substr(0, 80);
  if (argument.empty()) argument = fortio::trim(vp::file_root);
  const std::string results = job_file("bvs");
  // Has to be made before the run: it is what lets written() tell a results file of this run from
  // one left by an earlier run.
  const wf::run_files before({results});
  const wi::start_result r = wf::run_waiting(program, {argument});
  const std::string failure = wf::run_failure(program, r);
  if (!failure.empty()) io_messages::error_message(failure);
  // Tested apart from the failure: results that were written are shown even after a failure was
  // reported. The message about no new file appears only when no other was given.
  if (before.written(results)) {
    view_editor("bvs");
  } else if (failure.empty()) {
    io_messages::error_message(program + " wrote no new results file " + results);
  }
}

// A name in file takes the place of the one built from the code and extension; the summary and the
// restraints file need this, as neither is simply the code plus an extension.
void view_editor(const std::string& extension, const std::string& file) {
  const std::string name = file.empty() ? job_file(extension) : fortio::trim(file);
  if (!wf::file_exists(name)) {
    io_messages::info_message("The file " + name + " does not exist!");
    return;
  }
  wf::show_file(viewer_title, name, wi::editor_edit);
}

void help_window() {
  const std::string page =
      (std::filesystem::path(fortio::trim(vp::suite_folder)) / "docs" / "valenzo.inf").string();
  // The blank folder is tested on its own because page would then be the relative
  // "docs/valenzo.inf", which could exist under the current folder by chance.
  if (fortio::trim(vp::suite_folder).empty() || !wf::file_exists(page)) {
    io_messages::error_message("The help file " + page + " was not found (the suite folder is named by PRAVON)");
    return;
  }
  wf::show_file("Valenzo Info", page, wi::editor_view);
}

namespace {

// Open and Import CIF start from the defaults; a cancelled or failed choice leaves the
// job as it was, with the lines of its file that the dialog does not show.
template <class Choose>
void choose_job(Choose choose) {
  // The copies must be taken before init_values clears the originals. After a failure the dialog
  // needs no refill, because fill_dialog is reached only at the end of a successful load.
  const valenzo_tsf::input_data kept = vp::input;
  const std::string root = vp::file_root, code = vp::code;
  init_values();
  if (choose()) return;
  vp::input = kept;
  vp::file_root = root;
  vp::code = code;
}

// A command of the menu or the toolbar; false when it ends the program.
bool command(int id) {
  switch (id) {
    case cmd_run:
      read_dialog();
      // The order matters: the program reads the saved file, not the dialog, so it starts only
      // after the check and the save have both succeeded.
      if (vp::input_error == 0 && save_tsf_file()) run_program(program_word);
      break;
    case cmd_help: help_window(); break;
    case cmd_exit:
    case cmd_file_exit: return false;
    case cmd_new:
      init_values();
      fill_dialog();
      break;
    case cmd_open:
      choose_job([] {
        select_tsf_file();
        return !fortio::trim(vp::code).empty() && load_information();
      });
      break;
    case cmd_import_cif:
      choose_job([] {
        select_cif_file();
        return !fortio::trim(vp::code).empty();
      });
      break;
    case cmd_view_bvs:
    case cmd_view_results: view_editor("bvs"); break;
    case cmd_view_summary: view_editor("bvs", fortio::trim(vp::code) + "_sum.bvs"); break;
    case cmd_view_tpcr: view_editor("tpcr", restraints_file); break;
    case cmd_save:
      read_dialog();
      if (vp::input_error == 0) save_tsf_file();
      break;
    case cmd_save_as:
      read_dialog();
      if (vp::input_error == 0) saveas_tsf_file();
      break;
    // Opens the file on disk; changes in the dialog that were not saved are not in it.
    case cmd_edit_input: view_editor("tsf"); break;
    default: break;
  }
  return true;
}

}  // namespace

int main_program(const std::vector<std::string>& args) {
  line_arguments(args);
  main_window();
  // Comes after main_window because it fills the dialog's fields. The result is not needed:
  // without a file the dialog keeps its initial values.
  load_information();
  winteracter_frame::loop_handlers handlers;
  handlers.command = command;
  handlers.push_button = [](int button) {
    if (button == fld_browse) select_workdir();
  };
  handlers.field_changed = updating_dialog;
  // The loop is given vp::message itself, which is where updating_dialog, called without
  // arguments, finds the field that changed.
  winteracter_frame::message_loop(vp::message_type, vp::message, handlers);
  winteracter_frame::close_main();
  return 0;
}

}  // namespace valenzo_procedures
