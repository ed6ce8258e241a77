// The commands of a sequential refinement: the series run (95), the plot of its results
// file (96) and the reflection following (97).
//
// A series is one run of the refinement program's console build in its console window:
// "cyc", the control file's code, the data code with its extension, the first and last
// numbers and the four answers keep PRF / HKL / MIC-SIZ-STR / DIS files.  The control
// file as chosen is kept in <base>_save.pcr and put back after the series; the one the
// series left is kept in <base>_final.pcr.
#include "pvu_series.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_dialog.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "pvu_run_refinement.h"
#include "pvu_safe_write.h"
#include "pvu_seq.h"
#include "realwin.h"

using plotvue_params::pv;
using realwin::set_dialog_item;

namespace {

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

constexpr std::string_view series_title = "Cyclic PRAVON:";

// The arguments of the last series (the numbers start again at 1 and 2 every time).
struct series_arguments {
  std::string data_code, extension = ".dat";
  int first = 1, last = 2;
  char save_prf = 'n', save_hkl = 'n', save_mic = 'n', save_dis = 'n', plot_results = 'y';
  int plot_reflections = 0;
};
series_arguments series;

std::string lower(std::string text) {
  realwin::lower_case(text);
  return text;
}


// Number n of the series written without leading zeros (width 0), or zero-filled to the
// width.
std::string number_text(int n, int width) {
  if (width <= 0) return std::to_string(n);
  return fortio::edit("I" + std::to_string(width) + "." + std::to_string(width), n);
}

std::string in_folder(const std::string& name) { return pvu_paths::join(pv.data_directory, name); }

bool exists(const std::string& name) { return pvu_paths::file_exists(in_folder(name)); }

std::string pravon_dir_file() { return pvu_run::pravon_dir_file(pv.data_directory); }

// The working folder from line 1 of pravon.dir, or the message that PRAVON is not set.
void working_folder_from_pravon_dir() {
  const std::string file = pravon_dir_file();
  if (file.empty()) {
    if (!pv.pravon_getenv) pv.trash_box = realwin::message_box("No PRAVON environment variable has been defined:");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::string folder = fortio::trim(fortio::adjustl(line));
  if (!folder.empty()) pv.data_directory = pvu_paths::with_trailing_separator(folder);
}

// The width of the numbers of the data files: 0 without leading zeros, else the digits
// after the code (tried 8 down to one more than the start number has); -1 when no name
// exists.  last_tried receives the last name tried.
int number_width(int start, std::string& last_tried) {
  std::string format;
  int d = 0;
  forma(start, format, d);
  const std::string code = fortio::trim(series.data_code), ext = fortio::trim(series.extension);
  last_tried = code + number_text(start, 0);
  if (exists(last_tried + ext)) return 0;
  for (int w = 8; w >= d + 1; --w) {
    last_tried = code + number_text(start, w);
    if (exists(last_tried + ext)) return w;
  }
  return -1;
}

std::string data_name(int n, int width) { return fortio::trim(series.data_code) + number_text(n, width); }

// The numbers of the series in its order (counting down when last is below first).
std::vector<int> numbers() {
  std::vector<int> out;
  const int step = series.last >= series.first ? 1 : -1;
  for (int n = series.first;; n += step) {
    out.push_back(n);
    if (n == series.last) break;
  }
  return out;
}

void copy_over(const std::string& from, const std::string& to) { realwin::copy_file(from, to, true); }

// The cyclic reflection list of the series: the runs' per-phase reflection files, found by
// the suffix of the first run's.
void write_reflection_list(const std::string& pcr_name, int width, int existing) {
  const std::string suffix = pvu_seq::reflection_file_suffix(in_folder(data_name(series.first, width)));
  if (suffix.empty()) return;
  std::vector<pvu_seq::pncyc_run> runs;
  for (int n : numbers())
    runs.push_back({data_name(n, width) + fortio::trim(series.extension), data_name(n, width) + suffix});
  pv.scroll_name.PNCYC_hkl = in_folder(fortio::trim(series.data_code) + "_pncyc.hkl");
  if (!pvu_safe_write::write_whole_file(pv.scroll_name.PNCYC_hkl,
                                        pvu_seq::pncyc_list_text(pcr_name, existing, runs, pv.data_directory)))
    return;
  if (series.plot_reflections) lecture_pncyc_hkl_list();
}

}  // namespace

void forma(int n, std::string& format, int& digits) {
  digits = 9;
  if (n >= 1 && n <= 99999999) digits = static_cast<int>(std::to_string(n).size());
  format = "(a,i" + std::to_string(digits) + ",a)";
}

void get_pncyc_arguments(std::string& data_code, std::string& extension, int& first, int& last, char& save_prf,
                         char& save_hkl, char& save_mic, char& save_dis, char& plot_results, int& plot_reflections) {
  static std::array<realwin::dialog_item, 18> items;
  const auto row = [](int k) { return 10 + 14 * k; };
  const auto label = [&](int i, const char* text, int y) {
    set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                    {.kind = realwin::item_text, .label = text, .x = 10, .y = y, .width = 120});
  };
  label(1, "Enter PCR file: ", row(0));
  set_dialog_item(items[1], {.kind = realwin::item_edit, .text = fortio::trim(pv.file_type.PCR), .x = 135, .y = row(0), .width = 120});
  label(3, "Enter data file code [.extension]: ", row(1));
  set_dialog_item(items[3], {.kind = realwin::item_edit, .text = "", .x = 135, .y = row(1), .width = 120});
  label(5, "Enter first number  : ", row(2));
  const int first_shown = first == 0 ? 1 : first, last_shown = last == 0 ? 2 : last;
  set_dialog_item(items[5], {.kind = realwin::item_edit_integer, .text = std::to_string(first_shown),
                             .value = first_shown, .x = 135, .y = row(2), .width = 50});
  label(7, "Enter last number   : ", row(3));
  set_dialog_item(items[7], {.kind = realwin::item_edit_integer, .text = std::to_string(last_shown),
                             .value = last_shown, .x = 135, .y = row(3), .width = 50});
  const char* ticks[] = {"Save PRF files",   "Save HKL files", "Save MIC/SIZ/STR files", "Save DIS files",
                         "Plot cyclic PRAVON results", "Plot HKL features"};
  for (int t = 0; t < 6; ++t)
    set_dialog_item(items[static_cast<std::size_t>(8 + t)],
                    {.kind = realwin::item_tick, .label = ticks[t], .value = t == 4 ? 1 : 0, .x = 10,
                     .y = row(4 + t), .width = 150});
  label(15, "Variable external parameter (Temperature. ...):", row(10));
  set_dialog_item(items[15], {.kind = realwin::item_edit, .text = pv.legend_X.text, .x = 135, .y = row(10), .width = 120});
  pvu_dialog::ok_cancel(items[16], items[17], row(11) + 5);
  const int result = pvu_dialog::show(items, "Cyclic mode of PRAVON:", 270);
  pv.click_on_ok = false;
  if (result != realwin::id_ok) return;

  pv.file_type.PCR = fortio::trim(fortio::adjustl(items[1].text));
  if (pv.file_type.PCR.empty()) {
    pv.trash_box = realwin::message_box(" ! Please fill the PCR input file !", "");
    return;
  }
  const std::string code = fortio::trim(fortio::adjustl(items[3].text));
  if (const std::size_t dot = code.find('.'); dot == std::string::npos) {
    data_code = code;
    extension = ".dat";
  } else {
    data_code = code.substr(0, dot);
    extension = fortio::trim(fortio::adjustl(code.substr(dot))).substr(0, 10);
  }
  if (fortio::trim(data_code).empty()) {
    pv.trash_box = realwin::message_box(" ! Please fill the data file code !", "");
    return;
  }
  int f = first, l = last;
  if (!pvu_dialog::field_reader(items).integer(6, f).integer(8, l).ok()) return;
  // A number 0 or below has no name in the series (the refinement program finds none).
  if (f <= 0 || l <= 0) {
    pv.trash_box = realwin::message_box(" ! The first and last numbers must be 1 or more !", "");
    return;
  }
  first = f;
  last = l;
  const auto answer = [&](int item) { return pvu_dialog::is_on(items, item) ? 'y' : 'n'; };
  save_prf = answer(9);
  save_hkl = answer(10);
  save_mic = answer(11);
  save_dis = answer(12);
  plot_results = answer(13);
  plot_reflections = pvu_dialog::is_on(items, 14) ? 1 : 0;
  pv.legend_X.text = fortio::trim(items[15].text);
  pv.click_on_ok = true;
}

void run_pn_cyc() {
  series.first = 1;
  series.last = 2;
  working_folder_from_pravon_dir();

  std::string chosen;
  const std::array<realwin::file_filter, 1> filters = {{{"PCR files", "*.PCR"}}};
  if (realwin::get_open_file_name(chosen, "Select PRAVON input file", pv.data_directory, filters) == 0) return;
  std::string name;
  realwin::split_path(chosen, name, pv.data_directory);
  pv.file_type.PCR = name;
  if (lower(pvu_paths::extension(name)) != "pcr") {
    pv.trash_box = realwin::message_box("Incorrect PRAVON input file !", "");
    return;
  }
  const std::string base = pvu_paths::stem(name);
  const std::string control = in_folder(name);
  copy_over(control, in_folder(base + "_save.pcr"));
  // The series appends to <base>.seq: an old one goes first, whatever the case of its name.
  pv.file_type.SEQ = in_folder(base + ".seq");
  for (std::string old; !(old = pvu_paths::existing_file_any_case(pv.file_type.SEQ)).empty();)
    if (realwin::delete_file(old) == 0) break;

  get_pncyc_arguments(series.data_code, series.extension, series.first, series.last, series.save_prf,
                      series.save_hkl, series.save_mic, series.save_dis, series.plot_results, series.plot_reflections);
  if (!pv.click_on_ok) return;
  const std::string pcr_name = pv.file_type.PCR;
  const std::string ext = fortio::trim(series.extension);

  const int start = std::min(series.first, series.last);
  std::string tried;
  const int width = number_width(start, tried);
  if (width < 0) {
    pv.trash_box = realwin::message_box("! Illegal format for names of data files! -> " + tried + ext, series_title);
    pv.trash_box = realwin::message_box(" Initial Datafile -> " + fortio::trim(series.data_code) +
                                            std::to_string(start) + ext,
                                        series_title);
    return;
  }
  int existing = 0;
  for (int n : numbers()) existing += exists(data_name(n, width) + ext);
  if (existing != static_cast<int>(numbers().size()))
    pv.trash_box = realwin::message_box("Some sequential data files are lacking ... continuing!", series_title);

  if (const std::string dir_file = pravon_dir_file(); !dir_file.empty()) {
    if (!pvu_safe_write::write_whole_file(
            dir_file, pvu_paths::without_one_trailing_separator(pv.data_directory) + "\n" + base + "\n")) {
      return;
    }
  }

  // One process of the console build, in its console window, in the working folder.
  plotvue_params::program_type console = pv.Pn_console;
  if (fortio::trim(console.path).empty()) console.path = "pravon";
  console.version = "DOS version";
  console.nb_dos_arg = 0;
  pvu_process::start_options options;
  options.wait = true;
  options.ask_arguments = false;
  options.folder = pv.data_directory;
  pvu_process::start(console,
                     {"cyc", base, fortio::trim(series.data_code) + ext, std::to_string(series.first),
                      std::to_string(series.last), std::string(1, series.save_prf), std::string(1, series.save_hkl),
                      std::string(1, series.save_mic), std::string(1, series.save_dis)},
                     options);

  copy_over(control, in_folder(base + "_final.pcr"));
  copy_over(in_folder(base + "_save.pcr"), control);

  if (series.save_hkl == 'y') write_reflection_list(pcr_name, width, existing);
  if (series.plot_results == 'y') {
    const std::string seq = pvu_paths::existing_file_any_case(pv.file_type.SEQ);
    if (!seq.empty()) {
      pv.file_type.SEQ = seq;
      lecture_seq_file();
    }
  }
}

bool series_command(int command) {
  switch (command) {
    case 95:
      log("> Run PRAVON (console version) in cyclic mode");
      reinitialisation();
      run_pn_cyc();
      return true;
    case 96:
      log("> Display refined parameters during PRAVON cyclic mode");
      plot_seq();
      return true;
    case 97:
      log("> Display hkl features from cyclic refinement with PRAVON");
      select_pncyc_hkl_file();
      return true;
    default: return false;
  }
}
