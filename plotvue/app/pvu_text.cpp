/*
 * Shows the program's help documents and settings in windows, in an external editor or in message
 * boxes. A document name is first turned into a path under a docs folder, and the file's existence
 * is checked before it is opened. The window functions close their earlier window before that
 * check, so a missing file leaves no stale text on screen and a zero handle. Those handles live in
 * pv, apart from the one for the settings window. Message box answers go to pv.trash_box and are
 * not looked at here.
 */
#include "pvu_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fortio.h"
#include "menu_module.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

constexpr std::size_t max_path = 256;
// Lines of plotvue.ins are shortened to this length before they are compared with the keys.
constexpr std::size_t max_ins_line = 120;

// The settings summary window, replaced on every call.
int settings_window = 0;

// Only shortens: a text of exactly the given length or less comes back unchanged and is never
// padded.
std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// folder/docs/name, or the name alone (in the current folder) for a blank folder.
std::string docs_path(std::string_view folder, std::string_view name) {
  // Trimmed before the test, so a folder made only of blanks counts as unset.
  const std::string f = fortio::trim(folder);
  if (f.empty()) return fortio::trim(name);
  return cut(pvu_paths::join(pvu_paths::join(f, "docs"), fortio::trim(name)), max_path);
}

// Zero means no window. The handle is taken by reference and zeroed even if the window is already
// gone, so calling this twice does no harm.
void close_window(int& window) {
  if (window != 0 && realwin::window_exists(window)) realwin::destroy_window(window);
  window = 0;
}

// An instruction window: the file's text in a scroll-text window with the drag-copy
// callback, from its first line when asked, brought to the user's attention.
int instructions_window(const std::string& title, const std::string& path, double top, bool to_first_line) {
  const int window = realwin::create_window(title + path, 0.4, top, 0.57, 0.4, realwin::style_scroll_text, 0,
                                            realwin::load_icon("plotvue_icon"), path, drag_proc);
  if (to_first_line) realwin::scroll_to_first_line(window);
  realwin::update_window(window);
  realwin::flash_window(window);
  return window;
}

// The instructions of one program in the PLOTVUE folder's docs (the current folder when
// PLOTVUE is unset), or "<path> does not exist ".
void program_instructions(std::string_view document, const std::string& title, int& window, bool to_first_line) {
  const std::string path = docs_path(pv.plotvue_path_name, document);
  // Done before the file test: when the document is missing, the handle stays 0 next to the
  // message.
  close_window(window);
  if (pvu_paths::file_exists(path))
    window = instructions_window(title, path, 0.0, to_first_line);
  else
    pv.trash_box = realwin::message_box(path + " does not exist ", "Plotvue");
}

// The left-adjusted line begins with the key, compared over the key's whole length.
bool starts_with_key(const std::string& line, std::string_view key) {
  // An empty or all-blank line matches no key, not even an empty one. Only spaces are skipped, not
  // tabs, and the comparison is case-sensitive: "  !Axis" matches the key "!Axis" but not "!axis".
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && std::string_view(line).substr(first).starts_with(key);
}

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

}  // namespace

std::string user_guide_path(std::string_view document) {
  // Trimmed first, so that a blank-padded "pravon.ins" still selects the PRAVON folder.
  const std::string name = fortio::trim(document);
  return docs_path(name == "pravon.ins" ? pv.pravon_path_name : pv.plotvue_path_name, name);
}

void edit_user_guide(std::string_view document) {
  const std::string path = user_guide_path(document);
  if (!pvu_paths::file_exists(path)) {
    pv.trash_box = realwin::message_box(path + " does not exist", "Plotvue");
    return;
  }
  // A copy, so the fallback editor below is used for this call only and never reaches the settings
  // in pv.
  plotvue_params::program_type editor = pv.my_editor;
  if (fortio::trim(editor.path).empty()) editor.path = "xdg-open";
  // The editor gets the document as its one argument and the program waits until it
  // ends; a windowed editor starts in our folder, a console one in the working folder.
  pvu_process::start_options options;
  options.wait = true;
  options.ask_arguments = false;
  // Asked after the fallback is filled in, so the kind is that of the program really started.
  if (pvu_process::kind_of(editor) == pvu_process::program_kind::windowed)
    options.folder = std::filesystem::current_path().string();
  pvu_process::start(editor, {path}, options);
}

void plotvue_set() {
  const std::string setup = fortio::trim(pv.plotvue_file_setup);
  const bool present = pvu_paths::file_exists(setup);
  // Closed in both cases, since the file window and the summary window share this one handle.
  close_window(settings_window);
  if (present) {
    settings_window = realwin::create_window("Plotvue.set: " + setup, 0.5, 0.05, 0.47, 0.5, realwin::style_scroll_text,
                                             0, realwin::load_icon("plotvue_icon"), setup, drag_proc);
    return;
  }
  pv.trash_box = realwin::message_box(
      "Plotvue setting file (plotvue.set) does not exist. Default parameters values will be used", "Plotvue: ");
  // No file is handed over here; the window is a graphics one and the summary is drawn into it
  // below.
  settings_window = realwin::create_window("Plotvue settings:", 0.5, 0.05, 0.47, 0.5, realwin::style_graphics, 0,
                                           realwin::load_icon("plotvue_icon"), {}, drag_proc);
  // I6 is the Fortran edit for an integer right-justified in six columns, which keeps the remarks
  // after the numbers aligned: 200 becomes three blanks and 200.
  const std::string lines[] = {
      "!",
      "! dimensions of arrays",
      " Max_Patterns = " + fortio::edit("I6", pv.MaxCourbes) + "! max. number of patterns",
      " Max_Points   = " + fortio::edit("I6", pv.MaxPoints) + "! max. number of data points",
      " Max_Refl     = " + fortio::edit("I6", pv.MaxRefl) + "! max. number of Bragg reflexions",
      "!",
      std::string("! Sigma arrays: ") + (pv.sigma_arrays ? "Y" : "N"),
      "!"};
  // All drawing has to stay between this call and end_autopaint, which takes the same context.
  const int context = realwin::start_autopaint(settings_window);
  realwin::new_pen(context, realwin::colour_black);
  // Positions are fractions of the window: the eight lines run from 0.05 to 0.75 in steps of 0.1.
  // A ninth and a tenth would still fit below 1, an eleventh would not.
  double y = 0.05;
  for (const std::string& line : lines) {
    std::string text = line;
    // Every line is brought to 80 characters; a longer one would be cut.
    text.resize(80, ' ');
    realwin::write_text(context, text, 0.02, y, realwin::colour_black);
    y += 0.1;
  }
  realwin::end_autopaint(context);
}

std::string about_plotvue_text() {
  const std::string credit = plotvue_credit;
  const std::string indent(10, ' '), more(14, ' '), contact(5, ' ');
  const std::string lines[] = {
      std::string(30, ' ') + "Plotvue [" + credit + "]",
      "",
      indent + "The developers of the " + credit,
      "",
      indent + "(1) " + credit + ",",
      more + "plotting program of the suite: powder and",
      more + "single-crystal patterns, refinement profiles",
      more + "and microstructure plots",
      "",
      indent + "(2) " + credit + ",",
      more + "with the refinement, indexing, Fourier,",
      more + "representation-analysis and reduction programs",
      "",
      contact + "E-mail: through the issue tracker of the " + credit,
      contact + "Web:    the documents in the docs folders of the " + credit};
  std::string text;
  // The first line is recognised by its address, so the loop must keep iterating by reference. It
  // gets no line feed before it, which gives 14 feeds for 15 lines and none at the end.
  for (const std::string& line : lines) text += (&line == lines ? "" : "\n") + line;
  return cut(text, 1024);
}

void text_about_plotvue() {
  const std::string text = about_plotvue_text();
  pv.trash_box = realwin::message_box(text, "About Plotvue:");
  if (!pv.log_file) return;
  write_log_file(" ");
  std::size_t start = 0;
  // Writes each piece that ends in a line feed; the piece after the last feed is written below the
  // loop. For "a", an empty line and "b", the loop writes "a" and "", and "b" follows.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    write_log_file(text.substr(start, end - start));
  write_log_file(text.substr(start));
  write_log_file(" ");
}

void plotvue_ins_text(std::string_view start_key, std::string_view end_key) {
  const std::string path = docs_path(pv.plotvue_path_name, "plotvue.ins");
  close_window(pv.Plotvue_ins_window);
  if (!pvu_paths::file_exists(path)) return;  // no message
  // Opened without a file, because only the chosen section is written into it, line by line.
  pv.Plotvue_ins_window = realwin::create_window("Plotvue.ins: " + path, 0.4, 0.05, 0.57, 0.4,
                                                 realwin::style_scroll_text, 0, realwin::load_icon("plotvue_icon"),
                                                 {}, drag_proc);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    close_window(pv.Plotvue_ins_window);
    return;
  }
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The stream is binary, so the carriage return of a CR LF line end is still there and is
    // dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = cut(line, max_ins_line);
    // The start line is shown and the end line is not. The end key is not tested on the start
    // line, so both keys may be the same. Without an end line the section runs to the end of the
    // file.
    if (!inside) {
      inside = starts_with_key(line, start_key);
    } else if (starts_with_key(line, end_key)) {
      break;
    }
    if (inside) realwin::write_scroll_line(pv.Plotvue_ins_window, fortio::trim(line));
  }
  // The flag stays true after the break, so it is false only when the start key was never found.
  if (!inside) {  // no section of that name: nothing to show
    close_window(pv.Plotvue_ins_window);
    return;
  }
  realwin::scroll_to_first_line(pv.Plotvue_ins_window);
  realwin::update_window(pv.Plotvue_ins_window);
  realwin::flash_window(pv.Plotvue_ins_window);
}

void pravon_ins_affichage() {
  // The folder comes from the environment at each call, not from pv.pravon_path_name as in
  // user_guide_path. getenv gives null for an unset variable, which must not be made into a
  // string, hence the replacement.
  const char* env = std::getenv("PRAVON");
  const std::string folder = pvu_paths::without_one_trailing_separator(env ? env : "");
  const std::string path = docs_path(folder, "pravon.ins");
  close_window(pv.Pravon_ins_window);
  if (pvu_paths::file_exists(path))
    pv.Pravon_ins_window = instructions_window("Pravon user's guide: ", path, 0.05, true);
  else
    pv.trash_box = realwin::message_box(path + " does not exist ", "Plotvue");
}

void windik_ins_affichage() {
  program_instructions("wdikhot04.ins", "WinDIKHOT04 user's guide: ", pv.WinDIK_ins_window, true);
}

void treor_ins_affichage() {
  program_instructions("treor.ins", "Zelvard user's guide: ", pv.TREOR_ins_window, true);
}

// Unlike the other instruction windows, this one is not scrolled to its first line.
void supercell_ins_affichage() {
  program_instructions("supercel.ins", "SuperCELL user's guide: ", pv.Supercell_ins_window, false);
}

void warning_no_file() {
  // The box comes first and appears whether or not the log is on; the lines after it go through
  // log, which checks the flag.
  pv.trash_box = realwin::message_box("! No data on screen!", "WARNING !");
  log(" => WARNING: ! No data on screen!");
  log(" ");
}
