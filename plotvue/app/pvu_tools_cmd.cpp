// The dispatcher's family of the commands that hand files to other programs (editors,
// indexing and user programs, viewers, documents, the browser, the system applications)
// and of the Help menu.
#include "pvu_tools_cmd.h"

#include <array>
#include <string>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_set.h"
#include "pvu_text.h"

using plotvue_params::pv;

namespace {

// Does nothing unless pv.log_file is set, so callers need no test of their own; user_program tests
// the flag itself only to avoid building a text that nobody would read.
void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

// 931-936: the input-file kinds of the editor.
struct edit_command {
  int number;
  const char* line;
  // Handed unchanged to edit_file, which takes the kind of file from it.
  const char* pattern;
};
// The size must equal the number of rows: a larger one would add rows with number 0 and null
// pointers, and command 0 would then match such a row and log a null text.
constexpr std::array<edit_command, 7> edits = {{{93, " Select and edit a file", "*.*"},
                                                {931, "> Select and edit a PCR file", "*.pcr"},
                                                {932, "> Select and edit a PIK file", "*.pik"},
                                                {933, "> Select and edit a ZUZ file", "*.zuz"},
                                                {934, "> Select and edit a TREOR file", "*.inp"},
                                                {935, "> Select and edit a ITO file", "*.ito"},
                                                {936, "> Select and edit a SAT file", "*.sat"}}};

// The Help menu's documents: the editor's user guides, the PDF documents, the HTML pages.
enum class doc { guide, pdf, html };
// One row per document, so adding a Help entry of these three kinds needs a row and the new array
// size, but no new case in the switch.
struct help_command {
  int number;
  const char* line;  // nullptr: no log line
  doc kind;
  const char* document;
};
// 1120, 1121, 1122 and 1129 are also Help commands but open no document of these kinds, so the
// switch of tools_command handles them; 1126 is in neither place and gives false.
constexpr std::array<help_command, 24> help = {{
    {1101, "> Edit Plotvue user's guide (Plotvue.ins file)", doc::guide, "plotvue.ins"},
    {1102, "> Display the Plotvue.PDF user's guide", doc::pdf, "plotvue.pdf"},
    {1103, "> Edit PRAVON user's guide (PRAVON.ins file)", doc::guide, "pravon.ins"},
    {1104, "> Display PRAVON_manual.PDF file", doc::pdf, "pravon_manual.pdf"},
    {1105, "> Display PN_frame.HTML", doc::html, "pn_frame.htm"},
    {1106, "> Display TOF_pravon.pdf file", doc::pdf, "TOF_pravon.pdf"},
    {1107, "> Edit DIKHOT user's guide (WDIKHOT04.ins file)", doc::guide, "wdikhot04.ins"},
    {1108, "> Edit TREOR user's guide (TREOR.ins file)", doc::guide, "treor.ins"},
    {1109, "> Edit ITO user's guide (ITO.ins file)", doc::guide, "ito.ins"},
    {1110, "> Edit SuperCell user's guide (SUPERCELL.ins file)", doc::guide, "supercel.ins"},
    {1111, "> Edit Pravon Studio user's guide (Manual_Pravon_Studio.pdf file)", doc::pdf, "Manual_Pravon_Studio.pdf"},
    {1112, "> Edit Kovrep user's guide (Kovrep.inf file)", doc::guide, "Kovrep.inf"},
    {1113, "> Display Kovrep.HTML", doc::html, "kovrep.htm"},
    {1114, "> Edit Sxredux user's guide (Sxredux.inf file)", doc::guide, "Sxredux.inf"},
    {1115, "> Display Sxredux.HTML", doc::html, "sxredux.htm"},
    {1116, "> Display Plotvue news (Plotvue.new file)", doc::guide, "plotvue.new"},
    {1117, "> Display Plotvue news (HTML documents)", doc::html, "plotvue_news.htm"},
    {1118, "> Display Pravon news (pravon.inf)", doc::guide, "pravon.inf"},
    {1119, "> Display Pravon news (HTML documents)", doc::html, "Pravon_news.htm"},
    {1123, nullptr, doc::html, "plotvue.htm"},
    {1124, nullptr, doc::html, "download_plotvue"},
    {1125, nullptr, doc::html, "download_pns"},
    {1127, nullptr, doc::html, "ccp14"},
    {1128, nullptr, doc::html, "iucr_powder"},
}};

// 917-921: the remembered file is cleared, so that the viewer asks for the file.
struct viewer_command {
  int number;
  const char* kind;
  // A pointer to the member of pv.scroll_name that holds this kind's last file, so one loop serves
  // all five rows: 917 clears pv.scroll_name.pdf, 921 clears pv.scroll_name.cif.
  std::string plotvue_params::scroll_name_type::*last;
};
constexpr std::array<viewer_command, 5> viewer_commands = {{{917, "PDF", &plotvue_params::scroll_name_type::pdf},
                                                            {918, "POSTSCRIPT", &plotvue_params::scroll_name_type::ps},
                                                            {919, "BITMAP", &plotvue_params::scroll_name_type::bmp},
                                                            {920, "HGL", &plotvue_params::scroll_name_type::hgl},
                                                            {921, "CIF", &plotvue_params::scroll_name_type::cif}}};

// The endings suit 1 to 20, and the caller passes 1 to 12; 11 and 12 correctly take "th" from the
// default.
std::string ordinal(int k) {
  switch (k) {
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";  // its log line has no blank after it
    default: return std::to_string(k) + "th";
  }
}

// Logs before starting, so the line appears even when run_progr returns at once because slot k has
// no path. Command 9902 gives k = 2 and "> Run 2nd program defined by the user: " followed by the
// name.
void user_program(int k) {
  if (pv.log_file) {
    std::string name = k <= pv.user_programs.size() ? pv.user_programs(k).name : std::string();
    // Fixes the name at 16 characters: a shorter one is padded, a longer one loses its end.
    name.resize(16, ' ');
    write_log_file(fortio::trim("> Run " + ordinal(k) + (k == 3 ? "" : " ") + "program defined by the user: " + name));
  }
  // No range test is needed here, since run_progr itself ignores a k outside the list.
  run_progr(k);
}

// The setting is flipped first because both the menu tick and the log line are chosen from its new
// value.
void help_switch() {
  pv.help_files = !pv.help_files;
  realwin::update_menu_item(menu_module::item(1121), pv.help_files ? realwin::menu_checked : 0);
  log(pv.help_files ? "> Display Help Files in windows" : "> Don't display Help Files in windows");
}

}  // namespace

// Searches the three tables, then the number ranges, then the switch. No number occurs in two of
// these places, so their order does not affect the result. True means the number belongs here, not
// that the work succeeded: a cancelled dialog or a blank setting still gives true.
bool tools_command(int number) {
  for (const edit_command& e : edits)
    if (e.number == number) {
      log(e.line);
      edit_file(e.pattern);
      return true;
    }
  for (const help_command& h : help)
    if (h.number == number) {
      if (h.line) log(h.line);
      // A row has one kind, so just one of these three tests passes.
      if (h.kind == doc::guide) edit_user_guide(h.document);
      if (h.kind == doc::pdf) run_pdf_reader(h.document);
      if (h.kind == doc::html) launch_browser(h.document);
      return true;
    }
  for (const viewer_command& v : viewer_commands)
    if (v.number == number) {
      pv.scroll_name.*(v.last) = "";
      run_viewer(v.kind);
      return true;
    }
  // The fourth user file kind has a number outside the run of the first three: 938 gives k = 938 -
  // 936 = 2, while 9310 is mapped to 4 explicitly.
  if ((number >= 937 && number <= 939) || number == 9310) {
    const int k = number == 9310 ? 4 : number - 936;
    // The settings lists count from 1 and may be shorter than k; a missing entry only leaves a
    // blank in the log line, and edit_user_file still receives k.
    const std::string extension = k <= pv.user_file_extension.size() ? pv.user_file_extension(k) : "";
    const std::string type = k <= pv.user_file_type.size() ? pv.user_file_type(k) : "";
    log("> Select and edit a " + fortio::trim(extension) + " " + fortio::trim(type));
    edit_user_file(k);
    return true;
  }
  // The offset gives the program's slot, counted from 1: 9905 runs program 5.
  if (number >= 9901 && number <= 9912) {
    user_program(number - 9900);
    return true;
  }
  if (number >= 1281 && number <= 1285) {
    const int k = number - 1280;
    // With fewer addresses than k the browser call gets an empty text instead of reading past the
    // list; 1283 asks for address 3.
    launch_browser(k <= pv.web_site_address.size() ? pv.web_site_address(k) : std::string());
    return true;
  }
  switch (number) {
    case 9311: log("> Edit the Plotvue.set file"); edit_plotvue_set(); return true;
    case 9312:
      log("> Edit the WDIKHOT04.ini file");
      // A blank path opens nothing, though the log line has been written and the command still
      // counts as handled.
      if (!fortio::trim(pv.wdikhot04_file_setup).empty()) edition_fichier(fortio::trim(pv.wdikhot04_file_setup));
      return true;
    case 9313:
      log("> Edit the ZELVARD.ini file");
      if (!fortio::trim(pv.zelvard_file_setup).empty()) edition_fichier(fortio::trim(pv.zelvard_file_setup));
      return true;
    // The log line precedes the file dialog of calcul_dikhot, so it stays in the log when the user
    // cancels; the same holds for TREOR and ITO below.
    case 98: log("> Run DIKHOT program"); calcul_dikhot(); return true;
    case 99: log("> Run TREOR program"); calcul_treor(); return true;
    case 910: log("> Run ITO program"); calcul_ito(); return true;
    case 911: log("> Run SUPERCELL program"); calcul_supercell(); return true;
    // No log call here: select_exe_file_to_run writes its own lines, after a file has been chosen.
    case 915: select_exe_file_to_run(); return true;
    case 916:
      browse_dialog_box::define_system_applications();
      // click_on_ok is shared state that run_progr also sets to true, so this test relies on the
      // dialog setting it on OK and clearing it on Cancel; the settings are saved only after OK.
      if (pv.click_on_ok) save_plotvue_setup();
      return true;
    case 1120: log("> Display Plotvue settings (Plotvue.set file)"); plotvue_set(); return true;
    case 1121: help_switch(); return true;
    case 1122: log("> Load the Plotvue.HLP file"); plotvue_hlp(); return true;
    case 1129: text_about_plotvue(); return true;
    default: return false;
  }
}
