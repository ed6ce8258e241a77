// Starting other programs: program records, console programs' file arguments, the start
// from an argument vector in the working folder.
#include "pvu_process.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fortio.h"
#include "macros.h"
#include "plotvue_services.h"

using plotvue_params::program_type;
using plotvue_params::pv;

namespace pvu_process {

namespace {

namespace fs = std::filesystem;

bool runnable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The folders of a ":"-separated list that are absolute (an empty or relative entry
// would name the current folder, whose programs are never started by a bare name).
std::vector<fs::path> absolute_folders(std::string_view list) {
  std::vector<fs::path> out;
  while (true) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') out.emplace_back(std::string(entry));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return out;
}

// The command as the argument dialogs show it: the program path and each argument given
// so far between double quotes.
std::string command_text(const program_type& program, const std::vector<std::string>& arguments) {
  std::string text = "\"" + fortio::trim(program.path) + "\"";
  for (const std::string& a : arguments) text += " \"" + a + "\"";
  return text;
}

}  // namespace

program_kind kind_of(const program_type& program) {
  const std::string kind = fortio::trim(fortio::adjustl(program.version));
  return !kind.empty() && (kind.front() == 'D' || kind.front() == 'd') ? program_kind::console
                                                                       : program_kind::windowed;
}

std::string program_file(std::string_view name) {
  const std::string n = fortio::trim(fortio::adjustl(name));
  if (n.empty() || n.find('/') != std::string::npos) return n;
  std::vector<fs::path> folders = absolute_folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(exe.parent_path());
#ifdef PLOTVUE_PROGRAM_FOLDERS
  for (const fs::path& f : absolute_folders(PLOTVUE_PROGRAM_FOLDERS)) folders.push_back(f);
#endif
  for (const fs::path& f : folders)
    if (runnable(f / n)) return (f / n).string();
  return n;
}

bool get_dos_arguments(const program_type& program, std::vector<std::string>& arguments,
                       std::string_view user_name) {
  const int count = std::clamp(program.nb_dos_arg, 0, 3);
  pv.click_on_ok = true;
  if (count == 0) return true;
  const std::string command = command_text(program, arguments);
  const bool inel_program = fortio::trim(program.path) == "inel";
  const std::string user = fortio::trim(user_name);
  const bool cut_at_point = user.starts_with("INEL") || user.starts_with("MCMAILLE");
  std::vector<std::string> chosen;
  for (int i = 1; i <= count; ++i) {
    std::vector<realwin::file_filter> filters;
    if (inel_program && i == 1) filters.push_back({"Raw INEL data file", "*.dat"});
    if (inel_program && i == 2) filters.push_back({"INEL calibration file", "*.cal"});
    std::string file;
    const std::string title = "Select argument " + std::to_string(i) + " for " + command + ": ";
    if (realwin::get_open_file_name(file, title, pv.data_directory, filters) == 0) {
      pv.click_on_ok = false;
      return false;
    }
    std::string name;
    macros::get_name_directory(file, name, pv.data_directory);
    // The bare name without its extension; a name without one stays whole.
    if (cut_at_point && name.find('.') != std::string::npos) name.erase(name.find('.'));
    chosen.push_back(name);
  }
  arguments.insert(arguments.end(), chosen.begin(), chosen.end());
  return true;
}

realwin::spawn_result start(const program_type& program, std::vector<std::string> arguments,
                            const start_options& options) {
  const std::string file = program_file(program.path);
  if (kind_of(program) == program_kind::console) {
    if (options.ask_arguments && !get_dos_arguments(program, arguments, options.user_name) &&
        !options.start_when_cancelled)
      return {};
    // The folder after the dialogs: each choice moves the working folder.
    const std::string folder = options.folder.empty() ? fortio::trim(pv.data_directory) : options.folder;
    return realwin::spawn_console(file, arguments, options.wait, folder);
  }
  const std::string folder = options.folder.empty() ? fortio::trim(pv.data_directory) : options.folder;
  realwin::spawn_result r = realwin::spawn(file, arguments, false, folder);
  if (options.wait && r.started) r.exit_status = realwin::wait_for_child(r.pid);
  return r;
}

void execute(const program_type& program, std::string_view file) {
  std::vector<std::string> arguments;
  if (!fortio::trim(file).empty()) arguments.push_back(fortio::trim(file));
  start(program, arguments);
}

void open_dos_window() {
  realwin::spawn(program_file("x-terminal-emulator"), {}, false, fortio::trim(pv.data_directory));
}

}  // namespace pvu_process

// The indexing and supercell dialogs name their program by its number in the settings'
// program table: 3 ITO, 5 TREOR, 6 the dichotomy indexing program, 9 SuperCell.
void execute(int program, std::string_view path, std::string_view file) {
  program_type record;
  switch (program) {
    case 3: record = pv.ito; break;
    case 5: record = pv.treor; break;
    case 6: record = pv.dikhot; break;
    case 9: record = pv.supercell; break;
    default: break;
  }
  record.path = std::string(path);
  pvu_process::execute(record, file);
}
