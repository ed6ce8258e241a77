// The windowed entry of the refinement program.
#include "wfxpc.h"

#include <cstdlib>
#include <filesystem>

#include "fortio.h"
#include "pn_cyc.h"
#include "pn_wdialogs.h"
#include "pravon.h"
#include "pravon_2k.h"
#include "pravon_inout.h"
#include "pravon_inout_win.h"
#include "pravon_params.h"
#include "realwin.h"

namespace wfxpc {

namespace {

namespace fs = std::filesystem;
namespace io = pravon_inout;
using io::mess_cons;

constexpr int folder_unit = 72;
constexpr int peek_unit = 73;

// The program's own state between the steps of the entry.
struct entry_state {
  std::string command;         // the command text (512 characters at most)
  std::string working_folder;  // ends with a separator, or blank
  std::string folder_file;     // pravon.dir as found or created
  bool folder_file_connected = false;
  char continue_answer = 's';
  int use_new_file = 0;
};

bool is_cyc(std::string_view word) { return word == "cyc" || word == "CYC" || word == "Cyc"; }

// Whether the command's first word is exactly the word of sequential mode
// (a job code that merely begins with it is a job code).
bool starts_sequential(const std::string& command) {
  return is_cyc(std::string_view(command).substr(0, 3)) && (command.size() == 3 || command[3] == ' ');
}

// Splits at the dot that starts the extension: the name before it, the
// extension (6 characters at most) from it.
void split_at_dot(const std::string& text, std::string& name, std::string& ext) {
  const std::size_t dot = io::extension_dot(text);
  if (dot == std::string::npos) {
    name = text;
    ext.clear();
  } else {
    name = text.substr(0, dot);
    ext = text.substr(dot, 6);
  }
}

void set_data_file(const std::string& name, const std::string& ext) {
  io::set_name(io::pattern_data_file[1], name);
  io::set_ext(io::pattern_data_ext[1], ext);
}

// Start-up step 4: the folder file and the working folder it holds.
void find_folder_file(entry_state& e) {
  std::error_code ec;
  if (fs::exists("pravon.dir", ec)) {
    e.folder_file = "pravon.dir";
  } else {
    const char* env = std::getenv("PRAVON");
    const std::string folder = env ? fortio::trim(fortio::adjustl(env)) : std::string();
    e.folder_file = folder.empty() ? "pravon.dir" : realwin::join_path(folder, "pravon.dir");
  }
  // The file stays the one found, wherever the current folder moves.
  e.folder_file = fs::absolute(e.folder_file, ec).string();
  const bool exists = fs::exists(e.folder_file, ec);
  if (!fortio::open(folder_unit, e.folder_file, fortio::file_status::unknown).ok()) return;
  e.folder_file_connected = true;
  if (!exists) return;
  std::string line;
  if (fortio::read_record(folder_unit, line).ok()) {
    const std::string folder = fortio::trim(fortio::adjustl(line));
    if (!folder.empty()) e.working_folder = realwin::with_trailing_separator(folder);
  }
}

void write_folder_file(entry_state& e) {
  if (!e.folder_file_connected) return;
  fortio::close(folder_unit);
  if (fortio::open(folder_unit, e.folder_file, fortio::file_status::replace).ok()) {
    fortio::write_record(folder_unit, fortio::trim(e.working_folder));
    fortio::write_record(folder_unit, fortio::trim(io::job_code));
    fortio::close(folder_unit);
  }
  e.folder_file_connected = false;
}

// The job from a command text that is not blank and not sequential mode.
void job_from_command(entry_state& e) {
  const std::string& t = e.command;
  const std::size_t q1 = t.find('"');
  const std::size_t q2 = q1 == std::string::npos ? std::string::npos : t.find('"', q1 + 1);
  if (q1 != std::string::npos && q2 != std::string::npos) {
    std::string name, folder;
    realwin::split_path(t.substr(q1 + 1, q2 - q1 - 1), name, folder);
    if (!fortio::trim(folder).empty()) {
      e.working_folder = realwin::with_trailing_separator(folder);
      realwin::set_current_directory(realwin::native_path(folder));
    }
    io::set_name(io::job_code, name);
    const std::string after = t.substr(q2 + 1);
    const std::size_t cut = after.find_last_of("/\\");
    if (cut == std::string::npos) {
      set_data_file(fortio::trim(io::job_code), "");
    } else {
      std::string part = fortio::trim(after.substr(cut + 1));
      if (!part.empty() && part.back() == '"') part.pop_back();
      std::string dname, ext;
      split_at_dot(part, dname, ext);
      set_data_file(dname, ext);
    }
    return;
  }
  const std::string s = fortio::trim(fortio::adjustl(t));
  const std::size_t blank = s.find(' ');
  io::set_name(io::job_code, s.substr(0, blank));
  const std::string rest = blank == std::string::npos ? std::string() : fortio::trim(fortio::adjustl(s.substr(blank + 1)));
  set_data_file(rest.empty() ? fortio::trim(io::job_code) : rest, "");
}

// Dialog path step 4: the job kind and layout of the control file.
void peek(const std::string& file, int& job, bool& multi) {
  job = 0;
  multi = false;
  if (!fortio::open(peek_unit, file, fortio::file_status::old, fortio::file_position::asis,
                    fortio::file_action::read)
           .ok()) {
    realwin::message_box("! Error opening the " + file + " file !", "Pravon");
    return;
  }
  std::string line;
  bool ok = fortio::read_record(peek_unit, line).ok();
  while (ok) {
    ok = fortio::read_record(peek_unit, line).ok();
    if (!ok) break;
    if (line.rfind("NPATT", 0) == 0) {
      multi = true;
      continue;
    }
    if (line.rfind("!", 0) == 0 || line.rfind("W_PAT", 0) == 0) continue;
    break;
  }
  if (!ok || !fortio::read_list_str(line, job).ok()) {
    job = 0;
    realwin::message_box("! Error reading the " + file + " file !", "Pravon");
  }
  fortio::close(peek_unit);
}

// The job from the two file dialogs; false when the program ends (the data
// file dialog cancelled).
bool job_from_dialogs(entry_state& e) {
  io::job_code.clear();
  io::pattern_data_file[1].clear();
  const realwin::file_filter pcr[] = {{"PCR files", "*.PCR"}};
  std::string chosen;
  if (realwin::get_open_file_name(chosen, "Select input PCR file:", e.working_folder, pcr) != 0) {
    std::string name, folder;
    realwin::split_path(chosen, name, folder);
    if (!fortio::trim(folder).empty()) e.working_folder = realwin::with_trailing_separator(folder);
    io::set_name(io::job_code, name);
  }
  int job = 0;
  bool multi = false;
  peek(fortio::trim(io::job_code), job, multi);
  if (const std::size_t dot = io::extension_dot(io::job_code); dot != std::string::npos) io::job_code.resize(dot);
  const std::string code = fortio::trim(io::job_code);
  if (is_cyc(code)) io::sequential_flag = 1;
  if (job == 2 || std::abs(job) == 3 || multi || io::sequential_flag == 1) {
    set_data_file(code, "");
    return true;
  }
  for (const char* ext : {".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml"}) {
    std::error_code ec;
    if (fs::exists(code + ext, ec)) {
      set_data_file(code, std::string(ext) == "1.int" ? ".int" : ext);
      return true;
    }
  }
  const realwin::file_filter data[] = {{"Data files", "*.dat; *.uxd; *.int; *.acq; *.udf"}};
  chosen.clear();
  if (realwin::get_open_file_name(chosen, "Select data file:", e.working_folder, data) == 0) return false;
  std::string name, folder, dname, ext;
  realwin::split_path(chosen, name, folder);
  if (!fortio::trim(folder).empty()) e.working_folder = realwin::with_trailing_separator(folder);
  split_at_dot(name, dname, ext);
  set_data_file(dname, ext);
  return true;
}

void banner() {
  const std::string frame = "  " + std::string(58, '*');
  const int w = io::message_window != 0 ? io::message_window : realwin::main_window();
  for (const std::string& line :
       {frame, "  " + pravon_2k::program_line(), frame, std::string(18, ' ') + "M U L T I -- P A T T E R N",
        std::string(7, ' ') + "Rietveld, Profile Matching & Integrated Intensity",
        std::string(11, ' ') + "Refinement of X-ray and/or Neutron Data",
        std::string(14, ' ') + "(Multi_Pattern: Windows-version)", std::string()})
    realwin::write_scroll_line(w, line);
}

// The entry from the command text to the end (the end's box included).
void entry(entry_state& e) {
  bool banner_shown = false;
  if (starts_sequential(e.command)) {
    io::sequential_flag = 1;
    pn_cyc::pn_cyc(e.command.size() > 4 ? std::string_view(e.command).substr(4) : std::string_view());
  } else {
    for (;;) {
      if (e.command.empty()) {
        if (!job_from_dialogs(e)) throw io::program_stop{};
      } else {
        job_from_command(e);
      }
      if (is_cyc(fortio::trim(io::job_code))) {
        io::sequential_flag = 1;
        pn_cyc::pn_cyc(e.command);
        break;
      }
      io::sequential_flag = 0;
      pravon_params::refinement_state.processed_files = 0;
      if (fortio::len_trim(io::pattern_data_file[1]) == 0) io::set_name(io::pattern_data_file[1], fortio::trim(io::job_code));
      if (!banner_shown) banner();
      banner_shown = true;
      while (e.continue_answer == 's' || e.continue_answer == 'S') {
        pravon(e.use_new_file);
        realwin::run_finished();  // the stop box goes with the run it stops
        mess_cons("");
        mess_cons(" => Data Files :");
        for (int p = 1; p <= pravon_params::refinement_state.NPATT && p <= io::max_patterns; ++p)
          mess_cons("            - " + fortio::trim(io::pattern_data_file[p]));
        mess_cons(" => PCR  File  : " + fortio::trim(io::job_code));
        dialog_continue(e.continue_answer, e.use_new_file);
      }
      if (e.continue_answer != 'a' && e.continue_answer != 'A') break;
      write_folder_file(e);
      e.folder_file_connected = fortio::open(folder_unit, e.folder_file, fortio::file_status::unknown).ok();
      e.continue_answer = 's';
      // Another job starts from its own control file.
      e.use_new_file = 0;
      e.command.clear();
    }
  }
  write_folder_file(e);
  // The normal end: the box, then status 0.
  io::stop_cond("NORMAL END OF PRAVON", 0);
}

}  // namespace

int run(std::vector<std::string> args) {
  io::message_channel = 6;
  pravon_2k::set_arguments(std::move(args));
  entry_state e;
  pravon_2k::get_command(e.command);
  if (e.command.size() > 512) e.command.resize(512);
  for (int p = 1; p <= io::max_patterns; ++p) io::pattern_data_ext[p].clear();
  find_folder_file(e);
  const int font = realwin::select_font("courier", 10);
  io::message_window = realwin::create_main_window("Pravon.2k_Multi_Pattern", {}, {}, {}, 0.05, 0.05, 0.6, 0.4, 0, 0,
                                                   0, {}, {}, realwin::style_scroll_text, font);
  int status = 0;
  try {
    entry(e);
  } catch (const io::program_stop& stop) {
    status = stop.status;
  }
  io::close_units();
  // A file whose last records or close failed only now still fails the run.
  if (const std::string failed = io::write_failure_line(); status == 0 && !failed.empty()) {
    fortio::write_record(fortio::unit_stderr, failed);
    status = 1;
  }
  return status;
}

}  // namespace wfxpc
