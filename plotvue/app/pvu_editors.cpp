// The user's text editor on input files (commands 93, 931-9313), on the settings file
// (9311), and the help file (1122).
#include <array>
#include <string>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "pvu_text.h"
#include "pvu_tools_cmd.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

// Shortcuts (.lnk) name programs on another system only.
bool is_shortcut(std::string_view path) { return fortio::trim(path).find(".lnk") != std::string::npos; }

// One row per input-file family. The member pointer lets edit_file reach the remembered name in
// pv.file_type without a branch for each family.
struct edit_kind {
  const char* pattern;
  const char* description;
  const char* filter;
  std::string plotvue_params::file_type_type::*last;  // nullptr: file_name, not replaced
  const char* title;
};
// The "*.*" row has to stay last: edit_file starts from kinds.back() and keeps it when no pattern
// matches. Patterns are compared exactly, case included, while the filter column goes to the
// dialog as it stands.
const std::array<edit_kind, 7> kinds = {{
    {"*.pcr", "PCR files", "*.PCR;*.new", &plotvue_params::file_type_type::PCR, "Select Pravon input file to edit"},
    {"*.zuz", "DIKHOT input files", "*.ZUZ;*.ZUZ04;*.in", &plotvue_params::file_type_type::ZUZ,
     "Select DIKHOT input file to edit"},
    {"*.inp", "TREOR input files", "*.INP", &plotvue_params::file_type_type::TREOR, "Select TREOR input file to edit"},
    {"*.ito", "ITO input files", "*.ito", &plotvue_params::file_type_type::ITO, "Select ITO input file to edit"},
    {"*.pik", "Profile fitting input files", "*.PIK; *NEW", &plotvue_params::file_type_type::PIK,
     "Select Profile Fitting input file to edit"},
    {"*.sat", "SuperCELL input files", "*.SAT; *.PIC", &plotvue_params::file_type_type::SAT,
     "Select SuperCELL input file to edit"},
    {"*.*", "All files", "*.*", nullptr, "Select a file to edit"},
}};

// An open-file dialog in data_directory on the buffer; a new name may be typed when
// allowed, after the question whether to create it.  False when cancelled.
bool choose_file(std::string& file, const char* title, const char* description, const std::string& pattern,
                 bool may_create) {
  const std::array<realwin::file_filter, 1> filters{{{description, pattern}}};
  // Without ofn_file_must_exist the dialog accepts a typed name that is not on disk, which the
  // question below then deals with.
  if (realwin::get_open_file_name(file, title, fortio::trim(pv.data_directory), filters,
                                  may_create ? 0 : realwin::ofn_file_must_exist) == 0)
    return false;
  // Any answer but yes counts as a cancel. Nothing is created here; a yes merely lets the new name
  // through to the editor.
  if (may_create && !pvu_paths::file_exists(file) &&
      realwin::message_box(fortio::trim(file) + "\nThis file does not exist.\nDo you want to create it?", title,
                           realwin::mb_yes_no | realwin::mb_icon_question) != realwin::id_yes)
    return false;
  return true;
}

// The working folder follows the chosen file (not when the editor is a shortcut).
void follow(const std::string& file) {
  if (is_shortcut(pv.my_editor.path)) return;
  std::string name;
  // The bare name is dropped; the call is made for the folder it puts in pv.data_directory.
  macros::get_name_directory(fortio::trim(file), name, pv.data_directory);
}

}  // namespace

void edition_fichier(std::string_view file) {
  if (is_shortcut(pv.my_editor.path)) {
    realwin::message_box(fortio::trim(pv.my_editor.path) + ": shortcuts are not available on this system", "Plotvue",
                         realwin::mb_icon_warning);
    return;
  }
  // A copy, so that the fallback to xdg-open does not overwrite the user's setting in
  // pv.my_editor.
  plotvue_params::program_type editor = pv.my_editor;
  // No editor named: the desktop's own choice for the file.
  if (fortio::trim(editor.path).empty()) editor = {"xdg-open", "Windows version", 0};
  pvu_process::start(editor, {fortio::trim(file)});
}

void edit_file(std::string_view pattern) {
  const edit_kind* kind = &kinds.back();
  for (const edit_kind& k : kinds)
    if (pattern == k.pattern) kind = &k;
  // A reference to the remembered name itself, so the assignment at the end updates pv. The dialog
  // works on the copy made next, which leaves the remembered name unchanged after a cancel.
  std::string& last = kind->last ? pv.file_type.*(kind->last) : pv.file_name;
  std::string file = fortio::trim(last);
  const bool any = kind->last == nullptr;
  if (!choose_file(file, kind->title, kind->description, kind->filter, any)) return;
  follow(file);
  if (pv.help_files) {
    // As a string_view the pattern is compared by its characters; == on two const char* would
    // compare addresses.
    const std::string_view p = kind->pattern;
    if (p == "*.pcr") pravon_ins_affichage();
    if (p == "*.zuz") windik_ins_affichage();
    if (p == "*.inp") treor_ins_affichage();
    if (p == "*.pik") plotvue_ins_text("2. From a .PIK file", "3. Handling mode");
    if (p == "*.sat") supercell_ins_affichage();
  }
  edition_fichier(fortio::trim(file));
  // Reached even when edition_fichier refused a shortcut editor, so the choice is remembered
  // anyway. For "*.*" pv.file_name merely proposes a start and stays as it was.
  if (!any) last = fortio::trim(file);
}

void edit_user_file(int kind) {
  // Static, so the last name is proposed again at the next call, whichever kind that call is for.
  static std::string file;
  // The kind counts from 1 and must lie within both arrays, since each is indexed with it below.
  if (kind < 1 || kind > pv.user_file_extension.size() || kind > pv.user_file_type.size()) return;
  const std::string extension = fortio::trim(pv.user_file_extension(kind));
  if (extension.empty()) return;
  const std::string description = fortio::trim(pv.user_file_type(kind));
  if (!choose_file(file, "Select a file to edit", description.c_str(), extension, true)) return;
  follow(file);
  edition_fichier(fortio::trim(file));
}

void edit_plotvue_set() {
  const std::string setup = fortio::trim(pv.plotvue_file_setup);
  // With no settings file named or present the command ends silently, without the restart message.
  if (setup.empty() || !pvu_paths::file_exists(setup)) return;
  edition_fichier(setup);
  realwin::message_box(" Restart Plotvue to take into account changes in the " + setup + " file");
  int window = realwin::main_window();
  shutdown_check(window);
}

void plotvue_hlp() {
  const std::string folder = fortio::trim(pv.plotvue_path_name);
  // With no program folder known, the bare name is looked up in the current directory.
  const std::string help = folder.empty() ? std::string("plotvue.hlp") : pvu_paths::join(folder, "plotvue.hlp");
  if (!pvu_paths::file_exists(help)) return;
  realwin::message_box(help + ": Windows help files are not available on this system", "Plotvue",
                       realwin::mb_icon_information);
}
