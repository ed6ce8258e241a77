// The refinement program run from the plotting program: the control file and its data
// file, pravon.dir, the start and wait, the after-run actions, the structure viewer; and
// the reading box the pattern-file readers show.
#include "pvu_run_refinement.h"

#include <array>
#include <cctype>
#include <fstream>

#include "fortio.h"
#include "macros.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_cont.h"
#include "pvu_ini.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "realwin.h"

using plotvue_params::pv;
namespace fs = std::filesystem;

namespace {

// Number of the menu item that plot_run_profile() and trace_dernier_fichier_prf() grey.
constexpr int reload_rietveld_item = 703;

std::string lower(std::string_view text) {
  std::string s(text);
  realwin::lower_case(s);
  return s;
}


// Reads pv.data_directory at each call, so a path built after the folder has changed points into
// the new folder.
std::string in_folder(std::string_view name) { return pvu_paths::join(fortio::trim(pv.data_directory), name); }

// The two lines of a pravon.dir (blank when missing: a new, empty one); false when it
// cannot be read.
bool read_pravon_dir(const std::string& file, std::string& folder, std::string& code) {
  // The first line is the folder and the second the code, the order rewrite_pravon_dir() writes
  // them in.
  std::ifstream in(file);
  if (!in) return false;
  if (!std::getline(in, folder)) folder.clear();
  if (!std::getline(in, code)) code.clear();
  folder = fortio::trim(fortio::adjustl(folder));
  code = fortio::trim(fortio::adjustl(code));
  return true;
}

// Checks one digit after an optional sign, so that std::stoi has something to convert: "-3" and
// "12abc" pass, "+" alone and an empty text do not.
bool is_integer_start(std::string_view token) {
  std::size_t i = token.starts_with('-') || token.starts_with('+') ? 1 : 0;
  return i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]));
}

// The first value of a list-directed record (blanks and commas separate values).
std::string first_value(std::string_view text) {
  // Leading separators are skipped, commas too: " 0, 7" gives "0". A text made only of separators
  // gives an empty string.
  const std::size_t start = text.find_first_not_of(" \t,");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_first_of(" \t,", start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

// With failed, the error has already been shown; with ended, the file ran out before a job line
// and nothing was said. run_pravon() goes on only with job.
enum class scan_outcome { job, ended, failed };

// The job line of the control file: comments and the W_PAT lines skipped, NPATT read;
// job receives its first integer.
scan_outcome scan_control_file(const std::string& path, int& job) {
  std::ifstream in(path);
  const std::string name = fortio::trim(pv.file_type.PCR);
  if (!in) {
    pv.ier = 1;
    const std::string message = "\"OPEN file\" error";
    macros::gestion_des_erreurs(name, &message);
    return scan_outcome::failed;
  }
  std::string line;
  // The first line is read and not looked at, so one that begins with a number is not taken for
  // the job line.
  if (!std::getline(in, line)) {
    pv.ier = 1;
    const std::string message = "\"READ line\" error";
    macros::gestion_des_erreurs(name, &message);
    return scan_outcome::failed;
  }
  // Both are reset so that a single-pattern file does not inherit the state of an earlier
  // multi-pattern one.
  pv.multi_pattern = false;
  pv.PN_NPATT = 0;
  while (std::getline(in, line)) {
    // Removes the carriage return left from Windows line ends, which would otherwise stick to the
    // last value of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('!')) continue;
    if (line.starts_with("NPATT")) {
      pv.multi_pattern = true;
      // "NPATT 3" leaves " 3" after the five letters and gives 3. A count that is not a number
      // gives 0, but the job still counts as multi-pattern.
      const std::string count = first_value(line.substr(5));
      pv.PN_NPATT = is_integer_start(count) ? std::stoi(count) : 0;
      continue;
    }
    if (line.starts_with("W_PAT")) continue;
    const std::string value = first_value(line);
    // The first line that is not skipped must start with an integer. A blank line has no first
    // value and is therefore reported as an error.
    if (!is_integer_start(value)) {
      pv.ier = 1;
      macros::gestion_des_erreurs(name);
      return scan_outcome::failed;
    }
    job = std::stoi(value);
    return scan_outcome::job;
  }
  return scan_outcome::ended;
}

// Step 6 of the run: the control file from the name chosen.  False ends the command.
bool control_file_from_choice() {
  // Three cases follow by extension, in any case of letters: pcr is used as it is, new is copied
  // over its pcr, and anything else is replaced by the pcr of the same stem.
  const std::string chosen = fortio::trim(pv.file_type.PCR);
  const std::string ext = lower(pvu_paths::extension(chosen));
  const std::string stem = pvu_paths::stem(chosen);
  if (ext == "pcr") return true;
  const std::string pcr = stem + ".pcr";
  if (ext == "new") {
    // The control file is kept before its twin replaces it.
    const std::string backup = pcr + ".bak";
    // Remembered before the copies, because afterwards the pcr exists either way and the message
    // could not tell whether a backup was made.
    const bool had_pcr = pvu_paths::file_exists(in_folder(pcr));
    if ((had_pcr && !realwin::copy_file(in_folder(pcr), in_folder(backup), true)) ||
        !realwin::copy_file(in_folder(chosen), in_folder(pcr), true)) {
      realwin::message_box("! " + chosen + " could not be copied to " + pcr + ": PRAVON is not started !", "Plotvue");
      return false;
    }
    pv.file_type.PCR = pcr;
    realwin::message_box("PRAVON input file " + chosen + " is copied to " + pcr + " file before launching PRAVON" +
                         (had_pcr ? " (the previous " + pcr + " is kept as " + backup + ")" : std::string()));
    return true;
  }
  std::string message = "Incorrect PRAVON input file: the corresponding " + stem + ".PCR file will be used!";
  if (message.size() > 256) message.resize(256);
  realwin::message_box(message);
  // Whether this file exists is not checked here; scan_control_file() reports it when it cannot be
  // opened.
  pv.file_type.PCR = pcr;
  return true;
}

// Step 8: the data code of the run (blank for a calculation or a multi-pattern job);
// false when the user cancels its dialog.
bool data_code_of_run(int job, std::string& code) {
  code.clear();
  // These jobs run without a data code, so run_pravon() passes only the name of the control file.
  if (job == 2 || job == 3 || job == -3 || pv.multi_pattern) return true;
  const std::string base = pvu_paths::stem(fortio::trim(pv.file_type.PCR));
  // The order decides when several files exist: .dat comes before .uxd. The ending "1.int" is
  // added to the stem, so "lab" finds "lab1.int" and the code becomes "lab1".
  static constexpr std::array<const char*, 8> candidates = {".dat", ".uxd", ".int", "1.int",
                                                            ".acq", ".udf", ".csv", ".xrdml"};
  for (const char* ending : candidates)
    if (auto found = pvu_run::existing_without_case(pv.data_directory, base + ending)) {
      code = pvu_paths::stem(*found);
      return true;
    }
  std::string file;
  const realwin::file_filter filters[] = {
      {"data files", "*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml"}};
  // Reached only when none of the eight names exists in the data folder.
  if (realwin::get_open_file_name(file, "Select PRAVON data file", pv.data_directory, filters) == 0) return false;
  std::string name;
  macros::get_name_directory(file, name, pv.data_directory);
  code = pvu_paths::stem(name);
  return true;
}

// Step 9: the folder and code written where a pravon.dir exists.  False ends the command.
bool rewrite_pravon_dir() {
  const std::string file = pvu_run::pravon_dir_file(pv.data_directory);
  // Without a pravon.dir there is nothing to update, and the run goes on.
  if (file.empty()) return true;
  std::ofstream out(file, std::ios::trunc);
  if (!out) {
    pv.ier = 1;
    macros::gestion_des_erreurs(file);
    return false;
  }
  out << fortio::trim(pv.data_directory) << '\n' << pvu_paths::stem(fortio::trim(pv.file_type.PCR)) << '\n';
  return static_cast<bool>(out);
}

// Works through the chosen actions in order: plot the profile, open an editor, start the structure
// viewer.
void after_run(const pvu_run::run_stamp& stamp) {
  if (pv.plot_prf) {
    if (pvu_run::pravon_dir_file(pv.data_directory).empty()) {
      realwin::message_box("No PRAVON environment variable defined : PRF file cannot be displayed !", "Plotvue");
      pv.Lecture_ok = false;
    } else {
      // Takes the names back from pravon.dir and sets pv.Lecture_ok, which decides whether the
      // profile is plotted and, below, whether an editor opens.
      get_dernier_fichier_pcr();
      if (pv.Lecture_ok) pvu_run::plot_run_profile(stamp);
    }
  }
  if (pv.Lecture_ok && (pv.edit_pcr || pv.edit_new)) {
    const std::string pcr = fortio::trim(pv.file_type.PCR);
    // When both are asked for, the pcr is opened and not the new file.
    const std::string file = pv.edit_pcr ? pcr : (pcr.empty() ? pcr : pvu_paths::stem(pcr) + ".new");
    if (file.empty()) return;
    edition_fichier(file);
  }
  if (pv.draw_pst) launch_pn_studio("auto");
}

// The reading box: its window, its one line of text.
std::array<realwin::dialog_item, 1> reading_items;

}  // namespace

namespace pvu_run {

// The run folder's own pravon.dir comes first, then the one known from the environment. An empty
// result means there is none.
std::string pravon_dir_file(std::string_view run_folder) {
  const std::string here = pvu_paths::join(fortio::trim(run_folder), "pravon.dir");
  if (pvu_paths::file_exists(here)) return here;
  if (pv.pravon_getenv && pvu_paths::file_exists(pv.pravon_dir)) return pv.pravon_dir;
  return {};
}

std::optional<std::string> existing_without_case(std::string_view folder, std::string_view name) {
  const std::string path = pvu_paths::join(fortio::trim(folder), name);
  // An exact match is tried first and returns the name as given, which avoids going through the
  // folder.
  if (pvu_paths::file_exists(path)) return std::string(name);
  const std::string stem = pvu_paths::stem(name), ext = lower(pvu_paths::extension(name));
  std::error_code ec;
  const std::string f = fortio::trim(folder);
  for (const fs::directory_entry& e : fs::directory_iterator(f.empty() ? fs::path(".") : fs::path(f), ec)) {
    const std::string n = e.path().filename().string();
    // Only the extension is compared without regard to case: "lab.PRF" finds "lab.prf" but not
    // "LAB.prf". Folders with a matching name are passed over.
    if (pvu_paths::stem(n) == stem && lower(pvu_paths::extension(n)) == ext && e.is_regular_file(ec)) return n;
  }
  return std::nullopt;
}

run_stamp::run_stamp(std::string_view folder)
    : folder_(fortio::trim(folder).empty() ? fs::path(".") : fs::path(fortio::trim(folder))),
      start_(fs::file_time_type::clock::now()) {
  // Notes the write time of each regular file in the run folder. The stamp has to be made before
  // the program starts, or its output would count as old.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec))
    if (e.is_regular_file(ec)) before_[e.path().filename().string()] = e.last_write_time(ec);
}

bool run_stamp::wrote(std::string_view file) const {
  std::error_code ec;
  const fs::path p(file);
  // A file that does not exist sets ec here and so counts as not written.
  const auto now = fs::last_write_time(p, ec);
  if (ec) return false;
  // Compares the folders themselves and not their spelling. In the run folder a file counts as
  // written if it is new or its time differs at all from the noted one.
  if (fs::equivalent(p.has_parent_path() ? p.parent_path() : fs::path("."), folder_, ec)) {
    auto it = before_.find(p.filename().string());
    return it == before_.end() || it->second != now;
  }
  // Other folders have no noted times, so the start of the run is the measure.
  return now >= start_;
}

void plot_run_profile(const run_stamp& stamp) {
  const std::string profile = fortio::trim(pv.file_name);
  // A profile left from an earlier run is announced and not drawn, so that it cannot be taken for
  // the result of this one.
  if (pvu_paths::file_exists(profile) && !stamp.wrote(profile)) {
    realwin::message_box("! The PRAVON run has written no new profile file: " + profile + " is left from before !",
                         "Plotvue");
    realwin::update_menu_item(menu_module::item(reload_rietveld_item), realwin::menu_grayed);
    return;
  }
  if (!pvu_paths::file_exists(profile))
    realwin::message_box("! The PRAVON run has written no profile file " + profile + " !", "Plotvue");
  // Also called when the file is missing; it then draws nothing and only greys the reload item.
  trace_dernier_fichier_prf();
}

}  // namespace pvu_run

void run_pravon() {
  const std::string start_dir = pvu_run::pravon_dir_file(pv.data_directory);
  if (start_dir.empty() && !pv.pravon_getenv) {
    // The message does not end the command: the file dialog still opens in the current data
    // folder.
    realwin::message_box("No PRAVON environment variable has been defined:", "Plotvue");
  } else if (!start_dir.empty()) {
    std::string folder, code;
    if (!read_pravon_dir(start_dir, folder, code)) {
      pv.ier = 1;
      macros::gestion_des_erreurs(start_dir);
    } else if (!folder.empty()) {
      // The recorded folder becomes the data folder before the dialog, which therefore opens
      // there.
      pv.data_directory = pvu_paths::with_trailing_separator(folder);
    }
  }
  std::string file = fortio::trim(pv.file_type.PCR);
  const realwin::file_filter filters[] = {{"PCR files", "*.PCR;*.NEW"}};
  if (realwin::get_open_file_name(file, "Select PRAVON input file", pv.data_directory, filters) == 0) return;
  macros::get_name_directory(file, pv.file_type.PCR, pv.data_directory);
  if (!control_file_from_choice()) return;

  int job = 0;
  // The control file is checked and the data code found before anything is started, so an error or
  // Cancel leaves no run behind.
  if (scan_control_file(in_folder(fortio::trim(pv.file_type.PCR)), job) != scan_outcome::job) return;
  std::string data_code;
  if (!data_code_of_run(job, data_code)) return;
  if (!rewrite_pravon_dir()) return;

  // Names are passed without extension: lab.pcr with lab.dat gives the arguments "lab" and "lab".
  std::vector<std::string> arguments = {pvu_paths::stem(fortio::trim(pv.file_type.PCR))};
  if (!data_code.empty()) arguments.push_back(data_code);
  const pvu_run::run_stamp stamp(pv.data_directory);
  pvu_process::start_options options;
  // after_run() compares file times, so it must not begin until the program has ended.
  options.wait = true;
  pvu_process::start(pv.Pravon, arguments, options);
  after_run(stamp);
}

// Turns pravon.dir into the names of the control and profile files. Lecture_ok true means the
// names were formed, not that the files exist.
void get_dernier_fichier_pcr() {
  pv.Lecture_ok = false;
  const std::string file = pvu_run::pravon_dir_file(pv.data_directory);
  std::string folder, code;
  if (file.empty() || !read_pravon_dir(file, folder, code) || folder.size() >= 256 || code.empty()) return;
  // A blank folder is the one the refinement program ran in: where its pravon.dir is.
  if (folder.empty()) folder = fs::path(file).parent_path().string();
  pv.file_type.PCR = pvu_paths::join(folder, code + ".pcr");
  pv.Lecture_ok = true;
  const bool first_of_many = pv.PN_NPATT >= 2 && pv.multi_pattern;
  // A job of several patterns starts with its first profile: code "lab" with NPATT 3 gives
  // "lab_1.PRF", with NPATT 1 "lab.PRF".
  const std::string profile = code + (first_of_many ? "_1.PRF" : ".PRF");
  pv.file_name = pvu_paths::join(folder, pvu_run::existing_without_case(folder, profile).value_or(profile));
}

void trace_dernier_fichier_prf() {
  if (pvu_paths::file_exists(fortio::trim(pv.file_name))) {
    // These are copied before reinitialisation() and put back after it, so that the profile to
    // read and its pattern count survive the reset.
    const std::string name = pv.file_name, pcr = pv.file_type.PCR;
    const int patterns = pv.PN_NPATT;
    const bool multi = pv.multi_pattern;
    reinitialisation();
    pv.file_name = name;
    pv.PN_NPATT = patterns;
    pv.multi_pattern = multi;
    pv.file_type.PCR = pcr;
    pv.Num_file_format = pv.prof_fit_format.Pravon;
    lecture_rietveld_file();
    // With Npat at 3, for example, sup_file is false when MaxCourbes is 4 and true otherwise.
    pv.sup_file = pv.Npat + 1 != pv.MaxCourbes;
    if (pv.Lecture_ok) {
      pv.zoom = pv.focus = false;
      pv.powder_toolbar_enabled = true;
      if (pv.PN_NPATT > 1) {
        pv.PRF_buttons = false;
        modif_toolbar_prf();
        // Display starts at pattern 1, in step with the "_1" profile that
        // get_dernier_fichier_pcr() chooses.
        pv.num_PN_NPATT = 1;
      }
      dessin();
    }
    modification_menus();
  }
  // Runs whether or not a file was found, and after modification_menus(), so the greying is what
  // remains.
  realwin::update_menu_item(menu_module::item(reload_rietveld_item), realwin::menu_grayed);
}

void launch_pn_studio(std::string_view mode) {
  std::string code;
  if (const std::string file = pvu_run::pravon_dir_file(pv.data_directory); !file.empty()) {
    std::string folder;
    if (!read_pravon_dir(file, folder, code)) {
      pv.ier = 1;
      macros::gestion_des_erreurs(file);
    } else if (!folder.empty()) {
      pv.data_directory = pvu_paths::with_trailing_separator(folder);
    }
  }
  // Built after the folder may have changed above. Code "lab" gives "lab1.pst"; without a code
  // there is no file to offer.
  const std::string first_phase = code.empty() ? std::string() : in_folder(code + "1.pst");
  if (mode.substr(0, 4) == "auto") {
    if (fortio::trim(pv.file_type.PST).empty()) {
      // In automatic mode no dialog opens: without a file of the first phase the viewer is simply
      // not started. A name already in pv.file_type.PST is used as it is.
      if (first_phase.empty() || !pvu_paths::file_exists(first_phase)) return;
      pv.file_type.PST = first_phase;
    }
  } else {
    // The viewer file is always asked, the first phase's offered when there is one.
    if (fortio::trim(pv.file_type.PST).empty() && !first_phase.empty() && pvu_paths::file_exists(first_phase))
      pv.file_type.PST = first_phase;
    std::string file = fortio::trim(pv.file_type.PST);
    const realwin::file_filter filters[] = {{"PST files for PN_studio", "*.PST"}};
    if (realwin::get_open_file_name(file, "Select Pn_studio file", pv.data_directory, filters) == 0) return;
    pv.file_type.PST = file;
  }
  pvu_process::start({"pn_studio", "Windows version", 0}, {fortio::trim(pv.file_type.PST)});
}

void create_reading_data_box(std::string_view state) {
  // Closes an earlier box first, since its window numbers are about to be overwritten.
  close_reading_data_box();
  pv.tmp_window = realwin::create_window("", 0.4, 0.45, 0.25, 0.08);
  const std::string text =
      state.substr(0, 4) == "read" ? "Plotvue is reading the data" : "Processing data for plot. Please wait ...";
  realwin::set_dialog_item(reading_items[0], realwin::item_text, text);
  // Modeless, so the call returns and the reading goes on while the box is shown. Its items live
  // outside the function for the same reason.
  pv.reading_data_box = realwin::dialog_box(reading_items, fortio::trim(pv.file_name) + ":", 0, 0, 0,
                                            pv.dialog_box_font, pv.tmp_window, realwin::dialog_modeless);
}

void close_reading_data_box() {
  // The box goes before the window it was opened in. Setting both numbers to 0 makes a second call
  // do nothing, and the existence test covers a window that is already gone.
  for (int* window : {&pv.reading_data_box, &pv.tmp_window}) {
    if (*window != 0 && realwin::window_exists(*window)) realwin::destroy_window(*window);
    *window = 0;
  }
}
