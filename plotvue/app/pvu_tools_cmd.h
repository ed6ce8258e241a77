// pvu_tools_cmd - the commands that hand files to the user's own applications: editors,
// indexing and user programs, viewers, documents and the browser, the dialog naming the
// system applications; and the collecting of picked points into a pattern of their own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "realwin.h"

// The dispatcher's family of these commands: true for the numbers it handles.
bool tools_command(int number);

namespace browse_dialog_box {
// Command 916: the editor and the six viewers and browser, each with a Browse button.  OK
// takes the seven texts and sets click_on_ok; Cancel changes nothing and clears it.
void define_system_applications();
// The Browse buttons' callback (items 3, 6, ... 21): the chosen program goes into the
// row's field.  Returns 0: the dialog stays open.
int browse_exe(std::span<realwin::dialog_item> items, int index);
}  // namespace browse_dialog_box

// ---- editors (the editor of the settings; edition_fichier is in plotvue_services.h)
// An input file of a kind ("*.pcr", "*.zuz", "*.inp", "*.ito", "*.pik", "*.sat") or any
// file ("*.*", a new name allowed) chosen and opened in the editor.
void edit_file(std::string_view pattern);
// A file of the user's file kind 1-4 of the settings (nothing when the kind is blank).
void edit_user_file(int kind);
// The settings file in the editor, then the offer to quit (the changes need a restart).
void edit_plotvue_set();
// The Windows help file: not shown on this system.
void plotvue_hlp();

// ---- indexing and user programs
void calcul_dikhot();
void calcul_treor();
// The chosen ITO input copied to ito_inp.dat in the working folder, then ITO started.
void calcul_ito();
void calcul_supercell();
void select_exe_file_to_run();
// User program n (1-12) of the settings.
void run_progr(int n);
// McMaille's seven lattice files in data_directory; sets Lecture_ok.
bool test_mcmaille_files();

// ---- viewers, documents, browser (launch_appli is in plotvue_services.h)
void run_ps_viewer();
void run_bmp_viewer();
void run_hgl_viewer();
// Commands 917-921: "PDF", "POSTSCRIPT", "BITMAP", "HGL", "CIF".
void run_viewer(std::string_view kind);
// A document of the suite's docs folder in the PDF reader.
void run_pdf_reader(std::string_view document);
// A keyword of the Help menu or an address in the browser.
void launch_browser(std::string_view keyword);

namespace pvu_viewers {
// An application path of the settings without the quotes round it.
std::string unquoted(std::string_view path);
// The application exists (a bare name is looked for as programs are).
bool application_exists(std::string_view path);
// What the browser opens for a keyword: the suite's pages and documents, or the text.
std::string browser_target(std::string_view keyword);
}  // namespace pvu_viewers

// The picked point `point` of the pattern on screen joins the collecting pattern
// (Npat + 1) while collecting_mode is on; count is the caller's running count of picks,
// which stops at the pattern's capacity (MaxPoints), said once.
void create_selected_hkl_file(int point, int& count);
