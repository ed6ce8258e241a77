// kovrep_procedures.cpp - gkovrep's window, dialog, input file, run and viewers.
#include "kovrep_procedures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TSLB_io_mess.h"
#include "fortio.h"
#include "kovrep_parameters.h"
#include "kovrep_smb.h"
#include "winteracter_frame.h"

namespace kovrep_procedures {

namespace kp = kovrep_parameters;
namespace wi = winteracter;

namespace {

const std::string gui_title = "Kovrep Gui Interface";
const std::string smb_filter = "Kovrep Input File|*.smb|";
const std::string viewer_title = "Kovrep Text Editor";
const std::string program_word = "kovrep";

std::string row_label(int i) { return "Atom #" + std::to_string(i); }

// With n at 0 the grid keeps three rows but is disabled; otherwise it gets n rows labelled "Atom
// #1" onwards. Callers pass a count already held within 0 to max_atoms.
void show_atom_rows(int n) {
  if (n == 0) {
    wi::set_grid_rows(fld_atoms, 3);
    wi::set_enabled(fld_atoms, false);
    return;
  }
  if (!wi::field_enabled(fld_atoms)) wi::set_enabled(fld_atoms, true);
  wi::set_grid_rows(fld_atoms, n);
  for (int i = 1; i <= n; ++i) wi::set_row_label(fld_atoms, i, row_label(i));
}

// A failed read of the check: its message, and the flag that stops the command.
void check_read(const std::string& text) {
  // Once reported, the error is cleared at the end, so the next check does not report it again
  // under another field's message.
  if (wi::error_code() == wi::err_none) return;
  io_messages::error_message(text);
  kp::input_error = 1;
  wi::clear_error();
}

// For values that were read without an error but cannot be used. It sets the same flag as
// check_read and leaves the error state of winteracter alone.
void refuse(const std::string& text) {
  io_messages::error_message(text);
  kp::input_error = 1;
}

// The code must name the files kovrep writes; a code it cannot take back is refused
// before anything is written.
bool code_accepted() {
  // Answers only through the return value and leaves input_error as it is, so Save and Run test
  // both.
  const std::string problem = kovrep_smb::code_problem(kp::code);
  if (problem.empty()) return true;
  io_messages::error_message(problem);
  return false;
}

// The name is relative to the current folder unless the code holds a path: code "mnsi" with "bsr"
// gives "mnsi.bsr". That is why read_dialog enters the working folder before anything is saved or
// run.
std::string job_file(const std::string& extension) {
  return fortio::trim(kp::code) + "." + fortio::trim(extension);
}


}  // namespace

const wi::menu_resource& menu() {
  // Static because main_window hands out the address of this resource; it is built on the first
  // call and then stays in place. The ids of the commands are the ones command() switches on.
  static const wi::menu_resource m{
      menu_id,
      {{30002, "File",
        {{cmd_new, "New", {}, "New Data"},
         {cmd_open, "Open...", {}, "Open file"},
         {0, "-", {}, ""},
         {cmd_save, "Save", {}, "Save data"},
         {cmd_save_as, "Save as ...", {}, "Save data as..."},
         {0, "-", {}, ""},
         {cmd_file_exit, "Exit", {}, "Exit of the  program"}},
        ""},
       {cmd_run, "Run", {}, "Run Calculations"},
       {30003, "Results",
        {{cmd_view_bsr, "BSR Files", {}, "View a BSR extension files"},
         {cmd_view_pn, "PN Files", {}, "View a PN extenxion files"}},
        ""},
       {cmd_help, "Help", {}, "Help"},
       {cmd_exit, "Exit", {}, "Quit of the Program"}}};
  return m;
}

const wi::toolbar_resource& toolbar() {
  // Where a button repeats a menu entry it carries the same id, so one case in command() serves
  // both. cmd_view_results and cmd_edit_input are offered only here.
  static const wi::toolbar_resource t{
      toolbar_id,
      {{cmd_new, "new", "New Data", "New Data"},
       {cmd_open, "open", "Open File", "Open file"},
       {cmd_save, "save", "Save data on File", "Save data"},
       {cmd_save_as, "save", "Save Data File as...", "Save data as..."},
       {0, "", "", ""},
       {cmd_run, "run", "Run Kovrep program", "Run Calculations"},
       {cmd_view_results, "view", "View results of Kovrep calculations", "View Calculations"},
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
  // The lambda runs once, to initialise the static, because several fields need limits or columns
  // set after they are added.
  static const wi::dialog_resource d = [] {
    wi::dialog_resource r;
    r.id = dialog_id;
    // Each returned pointer is used up before the next field is added, so nothing here relies on
    // it staying valid while r grows.
    auto field = [&](int id, fk kind, std::string text) {
      return winteracter_frame::add_field(r, id, kind, std::move(text));
    };
    field(1024, fk::picture, "banner");  // the program's banner
    field(1001, fk::label, "Code of files:");
    field(fld_code, fk::text, "")->max_length = 150;
    field(1021, fk::label, "Working Directory:");
    field(fld_workdir, fk::text, "")->max_length = 150;
    field(fld_browse, fk::button, "Browse...");
    field(1018, fk::group, "");
    field(1003, fk::label, "Title:");
    field(fld_title, fk::text, "")->max_length = 80;
    field(1005, fk::label,
          "SpaceGroup (HM/Hall symbols) or generators separated by \";\"");
    field(fld_space_group, fk::text, "")->max_length = 80;
    const wi::grid_column real{"", ck::real, 9, "(F9.5)", false};
    wi::field_resource* k = field(fld_kvec, fk::grid, "");
    k->columns = {real, real, real};
    k->max_rows = 1;
    field(1011, fk::label, "Brillouin Zone Label:");
    field(fld_zone, fk::text, "")->max_length = 2;
    field(fld_polar, fk::radio, "Polar Vector");
    field(fld_axial, fk::radio, "Axial Vector");
    field(fld_whole_cell, fk::check, "Atoms in unit cell");
    field(fld_explicit_subl, fk::check, "Explicit Sublattices");
    field(1019, fk::label, "Number of Atoms:");
    wi::field_resource* spin = field(fld_atom_count, fk::spin, "");
    spin->lo = 0;
    // The same limit bounds the grid rows, the clamps of read_dialog and updating_dialog, and the
    // reader; change it through max_atoms so they stay equal.
    spin->hi = kovrep_smb::max_atoms;
    spin->initial = "0";
    wi::field_resource* atoms = field(fld_atoms, fk::grid, "");
    atoms->columns = {{"Symbol", ck::text, 4, "", false},
                      {"x/a", ck::real, 9, "(F9.5)", false},
                      {"y/a", ck::real, 9, "(F9.5)", false},
                      {"z/a", ck::real, 9, "(F9.5)", false}};
    atoms->max_rows = kovrep_smb::max_atoms;
    return r;
  }();
  return d;
}

void line_arguments(const std::vector<std::string>& args) {
  // Sets up file_root and code before the window exists; load_information later decides by
  // file_root whether there is a file to read.
  winteracter_frame::command_line_file(args, kp::file_root, kp::code);
}

void main_window() {
  winteracter_frame::frame_resources r;
  r.title = gui_title;
  r.menu = &menu();
  r.toolbar = &toolbar();
  r.dialog = &dialog();
  r.status_widths = {6000, 3000, -1};
  r.width = 760;
  r.height = 640;
  winteracter_frame::open_main(r);
  wi::set_grid_rows(fld_kvec, 1);
  wi::set_row_label(fld_kvec, 1, "K-Vector");
  // Agrees with the default polar = 1 of input_data. It matters when no file is loaded, since
  // fill_dialog does not run then.
  wi::put_radio(fld_polar);
  show_atom_rows(0);
  // Read once at the start, so later changes of the variable are not seen. help_window does
  // nothing while this is blank.
  kp::suite_folder = fortio::trim(wi::environment("PRAVON").substr(0, 150));
}

// Resets only the input data; code, file_root and the fields on screen stay until fill_dialog or a
// load follows.
void init_values() { kovrep_smb::init_values(kp::input); }

void select_smb_file() {
  std::string name;
  // When no file is chosen, file_root and code keep their values, so the load that follows in
  // command() reads the previous file again, if there was one.
  if (!wi::select_open_file(smb_filter, gui_title, name)) return;
  kp::file_root = winteracter_frame::file_root_of(name);
  kp::code = winteracter_frame::code_of(kp::file_root);
}

void load_information() {
  // Starting without a file is no error: the dialog just keeps the settings of main_window.
  if (fortio::trim(kp::file_root).empty()) return;
  const std::string file = fortio::trim(kp::file_root) + ".smb";
  std::ifstream in(file, std::ios::binary);
  if (!winteracter_frame::file_exists(file) || !in) {
    io_messages::error_message("File not exists");
    return;
  }
  std::vector<std::string> messages;
  kovrep_smb::read(in, kp::input, messages);
  // These messages tell of lost atoms, not of a failed load, so what could be read is still shown.
  for (const auto& m : messages) io_messages::error_message(m);
  fill_dialog();
}

// The reverse of read_dialog. It also takes the current folder as the working folder, so a folder
// typed or browsed but not yet read by read_dialog is replaced on screen.
void fill_dialog() {
  const auto& in = kp::input;
  wi::put_string(fld_code, kp::code);
  kp::working_folder = wi::current_folder();
  wi::put_string(fld_workdir, kp::working_folder);
  wi::put_string(fld_title, in.title);
  wi::put_string(fld_space_group, in.space_group);
  for (int c = 0; c < 3; ++c) wi::put_cell_real(fld_kvec, c + 1, 1, in.kvec[c]);
  wi::put_string(fld_zone, in.zone_label);
  wi::put_radio(in.polar == 1 ? fld_polar : fld_axial);
  const int n = static_cast<int>(in.atoms.size());
  wi::put_integer(fld_atom_count, n);
  wi::put_check(fld_whole_cell, in.whole_cell == 1);
  wi::put_check(fld_explicit_subl, in.explicit_subl == 1);
  // Only disables the grid, without the row reset of show_atom_rows(0). Rows left over do no harm,
  // since read_dialog goes by the count and reads none of them.
  if (n == 0) {
    wi::set_enabled(fld_atoms, false);
    return;
  }
  show_atom_rows(n);
  for (int i = 1; i <= n; ++i) {
    // Grid rows and columns count from 1 and the vector from 0, so row 1 shows atoms[0].
    const auto& a = in.atoms[static_cast<std::size_t>(i - 1)];
    wi::put_cell(fld_atoms, 1, i, a.label);
    wi::put_cell_real(fld_atoms, 2, i, a.x);
    wi::put_cell_real(fld_atoms, 3, i, a.y);
    wi::put_cell_real(fld_atoms, 4, i, a.z);
  }
}

// Goes on through all fields after a failure, so one pass can report several problems. Values are
// stored in input even then; callers must test input_error before they save or run.
void read_dialog() {
  auto& in = kp::input;
  kp::input_error = 0;
  wi::clear_error();
  kp::code = fortio::trim(wi::get_string(fld_code));
  check_read("Codefil isn't defined");
  // Catches a code that was read without an error but is blank after trimming.
  if (kp::code.empty()) refuse("Codefil isn't defined");
  kp::working_folder = fortio::trim(wi::get_string(fld_workdir));
  // From here on the relative names of job_file lie in this folder, for the save, the run and the
  // viewers. A blank field leaves the current folder unchanged.
  if (!kp::working_folder.empty() && !wi::change_folder(kp::working_folder))
    refuse("Working Directory can't be entered: " + kp::working_folder);
  // Drops an error left by the folder field, which the next check would otherwise report as a
  // missing space group.
  wi::clear_error();
  in.title = wi::get_string(fld_title).substr(0, 80);
  in.space_group = fortio::trim(wi::get_string(fld_space_group)).substr(0, 80);
  check_read("Space Group isn't defined");
  if (in.space_group.empty()) refuse("Space Group isn't defined");
  std::array<float, 3> k = in.kvec;
  for (int c = 0; c < 3; ++c) wi::get_cell_real(fld_kvec, c + 1, 1, k[c]);
  in.kvec = k;
  check_read("K-Vector isn't defined");
  in.zone_label = fortio::trim(wi::get_string(fld_zone)).substr(0, 2);
  check_read("Brillouin zone isn't defined");
  in.polar = wi::get_radio(fld_polar) == fld_polar ? 1 : 0;
  in.whole_cell = wi::get_check(fld_whole_cell) ? 1 : 0;
  in.explicit_subl = wi::get_check(fld_explicit_subl) ? 1 : 0;
  int n = static_cast<int>(in.atoms.size());
  wi::get_integer(fld_atom_count, n);
  wi::clear_error();
  // n sizes the vector and bounds the loop, so it must lie within 0 to max_atoms: 14 becomes 10
  // and -1 becomes 0.
  n = std::clamp(n, 0, kovrep_smb::max_atoms);
  // Built apart from in.atoms, whose old entries are still needed below for their labels and
  // groups.
  std::vector<kovrep_smb::atom> atoms(static_cast<std::size_t>(n));
  bool bad = false;
  for (int i = 1; i <= n; ++i) {
    auto& a = atoms[static_cast<std::size_t>(i - 1)];
    std::string label;
    wi::get_cell(fld_atoms, 1, i, label);
    // Cut to four characters like the labels the reader stores, so that the comparison below can
    // match.
    a.label = fortio::trim(label).substr(0, 4);
    // An atom keeps its sublattice while its label is the one it was read with.
    if (static_cast<std::size_t>(i) <= in.atoms.size() &&
        in.atoms[static_cast<std::size_t>(i - 1)].label == a.label)
      a.group = in.atoms[static_cast<std::size_t>(i - 1)].group;
    wi::get_cell_real(fld_atoms, 2, i, a.x);
    wi::get_cell_real(fld_atoms, 3, i, a.y);
    wi::get_cell_real(fld_atoms, 4, i, a.z);
    // The error is cleared row by row and remembered in bad, so the later rows are still read and
    // one message covers them all.
    if (wi::error_code() != wi::err_none || a.label.empty()) bad = true;
    wi::clear_error();
  }
  in.atoms = atoms;
  if (bad) refuse("Maybe some cells on Atoms informations aren't defined");
}

// Resizes only the grid; input.atoms changes at the next read_dialog. The handler has no
// arguments, so it looks in kp::message, and either value may name the count field.
void updating_dialog() {
  if (kp::message.value1 != fld_atom_count && kp::message.value2 != fld_atom_count) return;
  int n = 0;
  wi::get_integer(fld_atom_count, n);
  wi::clear_error();
  show_atom_rows(std::clamp(n, 0, kovrep_smb::max_atoms));
}

// Puts the choice in the field only; the next read_dialog makes it the working folder and enters
// it.
void select_workdir() {
  std::string folder = kp::working_folder;
  if (!wi::select_folder("Select Working Directory", folder)) return;
  wi::put_string(fld_workdir, folder);
}

// Writes input as it stands and replaces an existing file without asking, so read_dialog and
// code_accepted have to come first. The name comes from code, not from the file that was loaded.
bool save_smb_file() {
  const std::string file = job_file("smb");
  if (kovrep_smb::write(file, kp::input)) return true;
  io_messages::error_message("The input file " + file + " could not be written");
  return false;
}

void saveas_smb_file() {
  std::string name(150, ' ');
  if (!wi::select_save_file(smb_filter, gui_title, name)) return;  // Cancel writes nothing
  kp::file_root = winteracter_frame::file_root_of(name);
  // The code takes the folder along, so job_file leads back to the chosen place: "/x/copy.smb"
  // gives code "/x/copy". The code field is not redrawn, so the next read_dialog returns to the
  // code shown there; until then the viewers look beside the chosen file.
  kp::code = kp::file_root;
  if (!code_accepted()) return;
  save_smb_file();
}

void run_program(const std::string& program) {
  std::string argument = fortio::trim(kp::code).substr(0, 150);
  if (argument.empty()) argument = fortio::trim(kp::file_root);
  const std::string listing = job_file("bsr");
  // Must be taken before the start: it lets written() tell a listing of this run from an older one
  // of the same name.
  const winteracter_frame::run_files before({listing});
  // With code "mnsi" the single argument is "mnsi.smb", the file save_smb_file has just written.
  const wi::start_result r = winteracter_frame::run_waiting(program, {argument + ".smb"});
  const std::string failure = winteracter_frame::run_failure(program, r);
  if (!failure.empty()) io_messages::error_message(failure);
  // A failed run may still have written a listing, which is then shown after the error. A run that
  // reports success but leaves no new listing gets its own message, and an old listing is not
  // opened.
  if (before.written(listing)) {
    view_editor("bsr");
  } else if (failure.empty()) {
    io_messages::error_message(program + " wrote no new listing " + listing);
  }
}

// Goes by the code as last stored, without reading the dialog, so a code typed since the last Save
// or Run does not count yet.
void view_editor(const std::string& extension) {
  const std::string file = job_file(extension);
  if (!winteracter_frame::file_exists(file)) {
    io_messages::error_message("File not exists: " + file);
    return;
  }
  // Opened for editing, the .smb file included; nothing here brings such edits into the dialog
  // until the file is opened again.
  winteracter_frame::show_file(viewer_title, file, wi::editor_edit);
}

void help_window() {
  if (fortio::trim(kp::suite_folder).empty()) return;
  const std::string page =
      (std::filesystem::path(fortio::trim(kp::suite_folder)) / "docs" / "kovrep.inf").string();
  if (!winteracter_frame::file_exists(page)) {
    io_messages::error_message("The help file " + page + " was not found");
    return;
  }
  winteracter_frame::show_file("Kovrep Info", page, wi::editor_view);
}

namespace {

// A command of the menu or the toolbar; false when it ends the program.
bool command(int id) {
  switch (id) {
    case cmd_run:
      // kovrep works from the file on disk, so the dialog is read and saved first, and a refusal
      // or a failed save stops before the start.
      read_dialog();
      if (kp::input_error != 0 || !code_accepted()) break;
      if (save_smb_file()) run_program(program_word);
      break;
    case cmd_help: help_window(); break;
    case cmd_exit:
    // Unsaved edits are dropped without a question.
    case cmd_file_exit: return false;
    case cmd_new:
      // The code and file_root stay, so a Save after New writes to the file of the same code.
      init_values();
      fill_dialog();
      break;
    case cmd_open:
      // Must come before the load: the reader changes only values whose lines occur, so a file
      // without KVEC would otherwise keep the k of the previous job.
      init_values();
      select_smb_file();
      load_information();
      break;
    case cmd_view_bsr:
    case cmd_view_results: view_editor("bsr"); break;
    case cmd_save:
      read_dialog();
      if (kp::input_error == 0 && code_accepted()) save_smb_file();
      break;
    case cmd_save_as:
      read_dialog();
      // The dialog's code is about to be replaced, so code_accepted waits until saveas_smb_file
      // has the new one.
      if (kp::input_error == 0) saveas_smb_file();
      break;
    case cmd_view_pn: view_editor("pn"); break;
    case cmd_edit_input: view_editor("smb"); break;
    default: break;
  }
  return true;
}

}  // namespace

// The order matters: line_arguments sets the file_root that load_information reads, and the window
// must be open before its fields can be filled. The status is 0 whatever kovrep itself returned.
int main_program(const std::vector<std::string>& args) {
  line_arguments(args);
  main_window();
  load_information();
  winteracter_frame::loop_handlers handlers;
  handlers.command = command;
  handlers.push_button = [](int button) {
    if (button == fld_browse) select_workdir();
  };
  handlers.field_changed = updating_dialog;
  // The message lives in the module data because updating_dialog reads it from there.
  winteracter_frame::message_loop(kp::message_type, kp::message, handlers);
  winteracter_frame::close_main();
  return 0;
}

}  // namespace kovrep_procedures
