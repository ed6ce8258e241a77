// The program lists of the settings file: RUN PROGRAMS, SYSTEM APPLICATIONS, WEB SITES
// and AFTER PRAVON RUN.  Keys are compared without regard to case; paths, versions and
// help texts keep the case they are written in.
#include <string>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_set.h"

using plotvue_params::program_type;
using plotvue_params::pv;

namespace {

// Keys, paths, versions and help texts go through here, so blanks around the separators of a
// settings line never matter.
std::string clean(std::string_view s) { return fortio::trim(fortio::adjustl(s)); }

// Only text is lowered, so the second argument must already be in lower case, as ".lnk" is; the
// search finds it at any position, not just at the end.
bool contains_case_blind(std::string_view text, std::string_view lower) {
  return macros::l_case(text).find(lower) != std::string::npos;
}

struct builtin {
  const char* key;
  // A nonzero count accepts keys that merely start with the name: 6 with DIKHOT takes DIKHOT04
  // too, while 0 with EDIT refuses EDITX.
  std::size_t compared;  // 0: the whole key
  program_type plotvue_params::state_type::*field;
  const char* path;
  const char* version;
};

// The suite's programs by settings key, with their defaults, in the order keys are tried.
const builtin builtins[] = {
    {"PRAVON", 0, &plotvue_params::state_type::Pravon, "wpravon", "Windows version"},
    {"PN_CONSOLE", 0, &plotvue_params::state_type::Pn_console, "pravon", "DOS version"},
    {"EDIT", 0, &plotvue_params::state_type::my_editor, "xdg-open", "Windows version"},
    {"EDITOR", 0, &plotvue_params::state_type::my_editor, "xdg-open", "Windows version"},
    {"DIKHOT", 6, &plotvue_params::state_type::dikhot, "wdikhot04", "Windows version"},
    {"TREOR", 5, &plotvue_params::state_type::treor, "zelvard", "Windows version"},
    {"ITO", 3, &plotvue_params::state_type::ito, "wito15", "Windows version"},
    {"SUPERCELL", 9, &plotvue_params::state_type::supercell, "supercel", "Windows version"},
    {"TABEDIT", 7, &plotvue_params::state_type::tabedit, "tabedit", "Windows version"},
    {"GVALENZO", 0, &plotvue_params::state_type::gvalenzo, "gvalenzo", "Windows version"},
    {"GMAPSYN", 0, &plotvue_params::state_type::gmapsyn, "gmapsyn", "Windows version"},
};

// The key must already be in upper case. The first matching row wins, and the result points into
// builtins, so the caller can turn it into an index by subtraction.
const builtin* match_builtin(const std::string& upper_key) {
  for (const auto& b : builtins) {
    const std::string_view key(b.key);
    if (b.compared == 0 ? upper_key == key : upper_key.substr(0, b.compared) == key) return &b;
  }
  return nullptr;
}

// One RUN PROGRAMS line, split at the first "=", the first "!" and the last "!".
struct program_line {
  std::string key, path, help, version;
  // Set only when the line has both "=" and a later "!"; without the "!" the path stays empty even
  // if text follows the "=".
  bool has_path = false;
  // Counts the "!" after the first "=". Two or more mean that the line carries a version; with
  // one, the rest is help text.
  int bangs = 0;
};

// For example "Edit = xdg-open ! My editor ! Windows version" gives key "Edit", path "xdg-open",
// help "My editor" and version "Windows version". A line without "=" gives only a key.
program_line split_program_line(const std::string& line) {
  program_line p;
  const std::size_t eq = line.find('=');
  p.key = clean(eq == std::string::npos ? line : line.substr(0, eq));
  if (eq == std::string::npos) return p;
  const std::size_t first = line.find('!', eq + 1);
  for (char c : line.substr(eq + 1)) p.bangs += c == '!';
  if (first == std::string::npos) return p;
  // A "!" is known to follow the "=", so last can't lie before first. With two or more it lies
  // beyond first and the help length can't go below zero. Inner marks stay in the help: "= p ! a !
  // b ! c" gives help "a ! b" and version "c".
  const std::size_t last = line.rfind('!');
  p.has_path = true;
  p.path = clean(line.substr(eq + 1, first - eq - 1));
  macros::without_car(p.path, '"');
  p.path = clean(p.path);
  if (p.bangs >= 2) {
    p.help = clean(line.substr(first + 1, last - first - 1));
    p.version = clean(line.substr(last + 1));
  } else {
    p.help = clean(line.substr(first + 1));
  }
  return p;
}

// Every built-in field is emptied first, then the lines are applied, and only at the end do the
// defaults fill what is still unset. The defaults must come last, because a line can also withdraw
// a path given earlier.
void run_programs_section(macros::text_lines& file) {
  // Runs parallel to builtins: given[k] tells that a line supplied a usable path for row k.
  bool given[std::size(builtins)] = {};
  for (const auto& b : builtins) pv.*(b.field) = {};
  pv.nb_user_progr = 0;
  auto& users = pv.user_programs;

  std::string line;
  file.rewind();
  std::string keyword = "RUN PROGRAMS";
  bool found = false;
  macros::recherche(file, keyword, found, line);
  while (found && file.next(line)) {
    const std::string t = clean(line);
    // A blank line ends this section, unlike SYSTEM APPLICATIONS, where blank lines are skipped.
    if (t.empty() || t.starts_with('!')) break;
    const program_line p = split_program_line(t);
    const std::string key = macros::u_case(p.key);
    if (const builtin* b = match_builtin(key)) {
      program_type& program = pv.*(b->field);
      const auto index = static_cast<std::size_t>(b - builtins);
      // A line with an empty path leaves the field as it is. If no other line gives a path, the
      // default replaces the whole entry, including a version set just below.
      if (p.has_path && !p.path.empty()) {
        program.path = p.path;
        given[index] = true;
      }
      if (p.bangs >= 2) program.version = p.version;
      // A shortcut is not accepted for a built-in program: the entry is wiped and unmarked, so the
      // loop after the reading puts the default in its place.
      if (contains_case_blind(program.path, ".lnk")) {
        program = {};
        given[index] = false;
      } else {
        windows_or_dos_version(program);
      }
      if (b->field == &plotvue_params::state_type::my_editor) {
        // The position found in the lowered copy is used on the original, which relies on both
        // having the same length. The path is cut from ".exe" on, so "notepad.exe" becomes
        // "notepad" and arguments after it go too.
        const std::size_t exe = macros::l_case(program.path).find(".exe");
        if (exe != std::string::npos) program.path.erase(exe);
      }
      // EDIT and EDITOR are one program.
      for (std::size_t k = 0; k < std::size(builtins); ++k)
        if (builtins[k].field == b->field) given[k] = given[index];
    } else if (!key.empty() && pv.nb_user_progr < plotvue_params::max_user_programs) {
      // The user list counts from 1, so the raised count is the index of the new slot. Once
      // max_user_programs is reached, further unknown keys are read but dropped.
      auto& u = users(++pv.nb_user_progr);
      u = {};
      // The name is the upper-case key, not the spelling in the file, cut to 16 characters.
      u.name = key.substr(0, 16);
      if (p.has_path) u.path = p.path;
      u.help = p.help;
      if (p.bangs >= 2) {
        u.run.version = p.version;
        // Tested only when a version is present; a help text such as "Pravon tool" sets the flag,
        // in any case of letters.
        u.pravon_progr = macros::l_case(p.help).starts_with("pravon");
      }
      u.run.path = u.path;
      // A user shortcut keeps its path, unlike a built-in one, and only loses its version.
      if (contains_case_blind(u.path, ".lnk")) u.run.version.clear();
      else windows_or_dos_version(u.run);
    }
  }
  for (std::size_t k = 0; k < std::size(builtins); ++k) {
    program_type& program = pv.*(builtins[k].field);
    // EDIT and EDITOR share one field, so once the EDIT row has put in its default, the EDITOR row
    // finds a path and leaves it alone.
    if (given[k] || !program.path.empty()) continue;
    program = {builtins[k].path, builtins[k].version, 0};
  }
  // Slots past the new count may still hold programs of an earlier read.
  for (int k = pv.nb_user_progr + 1; k <= users.size(); ++k) users(k) = {};
}

void system_applications_section(macros::text_lines& file) {
  struct app {
    const char* key;
    // A reference to the setting itself, so clearing or assigning it changes pv directly.
    std::string& path;
  } apps[] = {{"BROWSER", pv.system_browser},     {"POSTSCRIPTVIEWER", pv.system_PS_viewer},
              {"PDFREADER", pv.system_PDF_reader}, {"BMPVIEWER", pv.system_BMP_viewer},
              {"HGLVIEWER", pv.system_HGL_viewer}, {"CIFVIEWER", pv.system_CIF_viewer}};
  for (auto& a : apps) a.path.clear();
  file.rewind();
  std::string keyword = "SYSTEM APPLICATIONS", line;
  bool found = false;
  macros::recherche(file, keyword, found, line);
  while (found && file.next(line)) {
    const std::string t = clean(line);
    if (t.empty()) continue;
    if (t.starts_with('!')) break;
    const std::size_t eq = t.find('=');
    const std::string key = macros::u_case(clean(eq == std::string::npos ? t : t.substr(0, eq)));
    // Lines with an unknown key are ignored. A repeated key takes its last value, and a key
    // without "=" empties the path. Text after a "!" is not split off here but stays in the path.
    for (auto& a : apps)
      if (key == a.key) a.path = eq == std::string::npos ? std::string() : clean(t.substr(eq + 1));
  }
}

void web_sites_section(macros::text_lines& file) {
  pv.nb_web_sites = 0;
  for (int k = 1; k <= pv.web_site_name.size(); ++k)
    pv.web_site_name(k).clear(), pv.web_site_address(k).clear(), pv.web_site_comment(k).clear();
  file.rewind();
  std::string keyword = "WEB SITES", line;
  bool found = false;
  macros::recherche(file, keyword, found, line);
  while (found && file.next(line)) {
    const std::size_t eq = line.find('=');
    // The first line without "=" ends the list, a blank one included.
    if (eq == std::string::npos) break;
    // With the arrays full, the remaining entries are passed over without being stored.
    if (pv.nb_web_sites >= pv.web_site_name.size()) continue;
    const int k = ++pv.nb_web_sites;
    pv.web_site_name(k) = clean(line.substr(0, eq)).substr(0, 32);
    const std::size_t bang = line.find('!', eq + 1);
    // "Home = site ! notes" gives the address "site" and the comment "notes"; without a "!" the
    // address runs to the end of the line. Only the name is limited in length.
    pv.web_site_address(k) = clean(line.substr(eq + 1, bang == std::string::npos ? std::string::npos : bang - eq - 1));
    pv.web_site_comment(k) = bang == std::string::npos ? std::string() : clean(line.substr(bang + 1));
  }
}

void after_run_section(macros::text_lines& file) {
  // These defaults stand when the heading or the line after it is missing, or when that line can't
  // be used.
  pv.plot_prf = true;
  pv.edit_pcr = pv.edit_new = pv.draw_pst = false;
  file.rewind();
  std::string keyword = "AFTER PRAVON RUN", line;
  bool found = false;
  macros::recherche(file, keyword, found, line);
  if (!found || !file.next(line)) return;
  // The writer puts these words in lower case, while the comparisons below expect upper case.
  macros::upper_case(line);
  int n = 0;
  macros::nombre_de_colonnes(line, n);
  if (!pv.Lecture_ok || n > 3) return;
  std::vector<std::string> words(static_cast<std::size_t>(n));
  if (!fortio::read_list_str(line, std::span<std::string>(words))) return;
  for (auto& w : words) {
    const std::string word = fortio::trim(w).substr(0, 32);
    // PLOT_PRF, NO_EDIT_PCR and NO_DRAW_PST need no branch, since they name the defaults set
    // above.
    if (word == "NO_PLOT_PRF") pv.plot_prf = false;
    else if (word == "EDIT_PCR") pv.edit_pcr = true;
    else if (word == "EDIT_NEW") pv.edit_new = true;
    else if (word == "DRAW_PST") pv.draw_pst = true;
  }
}

}  // namespace

// Each section rewinds the file before it searches for its heading, so the sections may stand in
// any order. The flag is not used.
void read_program_sections(macros::text_lines& file, bool) {
  pv.nb_progs = static_cast<int>(std::size(builtins)) - 1;  // EDIT and EDITOR are one program
  run_programs_section(file);
  system_applications_section(file);
  web_sites_section(file);
  after_run_section(file);
}

// Appends to out in the layout the readers above split again. A built-in program with a blank path
// is left out, so the next read gives it its default.
void write_program_sections(std::vector<std::string>& out) {
  out.push_back("[RUN PROGRAMS]");
  struct written {
    const program_type& program;
    const char* label;
    const char* comment;
  } programs[] = {{pv.Pravon, " Pravon = ", "    ! Pravon program    "},
                  {pv.my_editor, "      Edit = ", "    ! My favorite editor"},
                  {pv.dikhot, "    Dikhot = ", "    ! Dikhot program    "},
                  {pv.supercell, " SuperCell = ", "    ! SuperCEll program "},
                  {pv.treor, "     Treor = ", "    ! TREOR90 program   "},
                  {pv.ito, "     ITO = ", "    ! ITO15 program     "}};
  for (const auto& p : programs)
    if (!fortio::trim(p.program.path).empty())
      out.push_back(a_field(p.label, 16) + fortio::trim(p.program.path) + p.comment + "  !  " +
                    fortio::trim(p.program.version));
  // Both limits are tested so that a count larger than the array can't lead past its end.
  for (int k = 1; k <= pv.nb_user_progr && k <= pv.user_programs.size(); ++k) {
    const auto& u = pv.user_programs(k);
    out.push_back(a_field(fortio::trim(u.name), 13) + " = " + fortio::trim(u.path) + "  ! " +
                  fortio::trim(u.help) + "  !  " + fortio::trim(u.run.version));
  }
  // This blank line ends RUN PROGRAMS for the reader; without it the lines below would be read as
  // user programs.
  out.push_back("");
  out.push_back("[SYSTEM APPLICATIONS]");
  // No "!" comment may follow these paths, because the reader would take it as part of the path.
  out.push_back("Browser          = " + fortio::trim(pv.system_browser));
  out.push_back("PostScriptViewer = " + fortio::trim(pv.system_PS_viewer));
  out.push_back("PDFreader        = " + fortio::trim(pv.system_PDF_reader));
  out.push_back("BMPviewer        = " + fortio::trim(pv.system_BMP_viewer));
  out.push_back("HGLviewer        = " + fortio::trim(pv.system_HGL_viewer));
  out.push_back("CIFviewer        = " + fortio::trim(pv.system_CIF_viewer));
  if (pv.nb_web_sites != 0) {
    out.push_back("");
    out.push_back("[WEB SITES]");
    for (int k = 1; k <= pv.nb_web_sites && k <= pv.web_site_name.size(); ++k)
      out.push_back(fortio::fixlen(fortio::trim(pv.web_site_name(k)), 16) + " = " +
                    fortio::trim(pv.web_site_address(k)) + " ! " + fortio::trim(pv.web_site_comment(k)));
  }
  out.push_back("");
  out.push_back("[AFTER PRAVON RUN]");
  // Exactly three words are written, the most the reader accepts. If both edit flags are set, only
  // edit_pcr is kept.
  out.push_back(std::string("  ") + (pv.plot_prf ? "plot_prf" : "no_plot_prf") + "  " +
                (pv.edit_pcr ? "edit_pcr" : pv.edit_new ? "edit_new" : "no_edit_pcr") + "  " +
                (pv.draw_pst ? "draw_pst" : "no_draw_pst"));
  out.push_back("");
}
