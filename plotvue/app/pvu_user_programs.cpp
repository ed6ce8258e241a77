// The indexing programs on their input files (98, 99, 910), the supercell program (911),
// any program (915) and the user programs of the settings (9901-9912), some of which are
// waited for and their results loaded.
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "fortio.h"
#include "macros.h"
#include "plotvue_params.h"
#include "plotvue_services.h"
#include "pvu_file.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_paths.h"
#include "pvu_process.h"
#include "pvu_run_refinement.h"
#include "pvu_safe_write.h"
#include "pvu_tools_cmd.h"
#include "realwin.h"

using plotvue_params::program_type;
using plotvue_params::pv;

namespace {

std::string lower(std::string_view text) { return macros::l_case(fortio::trim(text)); }

// An open-file dialog in data_directory on the buffer; the working folder follows the
// choice.  False when cancelled.
bool choose(std::string& buffer, const char* title, const char* description, const char* pattern,
            int flags = realwin::ofn_file_must_exist) {
  const std::array<realwin::file_filter, 1> filters{{{description, pattern}}};
  std::string file = fortio::trim(buffer);
  if (realwin::get_open_file_name(file, title, fortio::trim(pv.data_directory), filters, flags) == 0) return false;
  buffer = fortio::trim(file);
  std::string name;
  macros::get_name_directory(buffer, name, pv.data_directory);
  return true;
}

void input_file_program(const program_type& program, std::string& buffer, const char* title,
                        const char* description, const char* pattern) {
  if (!choose(buffer, title, description, pattern)) return;
  pvu_process::execute(program, buffer);
}

// A file a user program produced, read in place of the patterns loaded before.
void load_produced(const std::string& file, int format) {
  reinitialisation();
  pv.Num_file_format = format;
  pv.file_name = file;
  lecture_fichier();
  if (!pv.Lecture_ok) return;
  pv.zoom = pv.focus = false;
  pv.powder_toolbar_enabled = true;
  dessin();
}

// The name and format a joining tool leaves in sum_dat.tmp (the format on the second
// record for w_bankjoin); false when the file is missing or unreadable.
bool read_sum_dat(bool with_format, std::string& file, int& format) {
  const std::string folder = fortio::trim(pv.plotvue_path_name);
  if (folder.empty()) return false;
  const std::string name = pvu_paths::join(folder, "sum_dat.tmp");
  std::ifstream in(name);
  if (!in) return false;
  if (!std::getline(in, file) || fortio::trim(file).empty()) {
    macros::gestion_des_erreurs(name);
    return false;
  }
  file = fortio::trim(file);
  if (!file.empty() && file.back() == '\r') file.pop_back();
  if (!with_format) return true;
  std::string record;
  if (!std::getline(in, record) || fortio::read_list_str(record, format).iostat != 0) {
    macros::gestion_des_erreurs(name);
    return false;
  }
  return true;
}

// EXPO's configuration names the working folder and its input and output files.
void rewrite_sirware(const std::string& folder) {
  const std::string cfg = pvu_paths::join(folder, "sirware.cfg");
  if (!pvu_paths::file_exists(cfg)) return;
  std::ifstream in(cfg);
  std::vector<std::string> old;
  for (std::string line; old.size() < 6 && std::getline(in, line);) old.push_back(line);
  old.resize(6);  // missing lines are written blank
  const std::string text = old[0] + "\n" + fortio::trim(pv.data_directory) + "\nexpo.in\nexpo.out\n" + old[4] + "\n" +
                           old[5] + "\n";
  pvu_safe_write::write_whole_file(cfg, text);
}

std::string first_argument(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : fortio::trim(arguments.front());
}


}  // namespace

void calcul_dikhot() {
  input_file_program(pv.dikhot, pv.file_type.ZUZ, "Select DIKHOT input file:", "DIKHOT input files",
                     "*.ZUZ;*.ZUZ04;*.in");
}

void calcul_treor() {
  input_file_program(pv.treor, pv.file_type.TREOR, "Select TREOR input file:", "TREOR input files", "*.INP");
}

void calcul_ito() {
  if (!choose(pv.file_type.ITO, "Select ITO input file:", "ITO input files", "*.ITO")) return;
  // ITO reads its input under a fixed name in its working folder.
  const std::string target = pvu_paths::join(fortio::trim(pv.data_directory), "ito_inp.dat");
  if (!realwin::copy_file(pv.file_type.ITO, target, true)) {
    realwin::message_box("! " + pv.file_type.ITO + " could not be copied to " + target + " !", "Plotvue",
                         realwin::mb_icon_warning);
    return;
  }
  pvu_process::execute(pv.ito, "");
}

void calcul_supercell() { pvu_process::execute(pv.supercell, ""); }

void select_exe_file_to_run() {
  static std::string chosen_file_name;
  if (!choose(chosen_file_name, "Select an EXE file to run:", "executable file", "*")) return;
  pvu_process::start({chosen_file_name, "Windows version", 0}, {});
  if (pv.log_file) {
    write_log_file("> Select EXE file to run:");
    write_log_file(chosen_file_name);
  }
}

bool test_mcmaille_files() {
  pv.Lecture_ok = false;
  const std::string folder = fortio::trim(pv.data_directory);
  if (folder.empty()) return false;
  for (const char* lattice : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
    if (!pvu_paths::file_exists(pvu_paths::join(folder, lattice))) {
      realwin::message_box(std::string("! ") + lattice + " file is missing in the current directory!",
                           "Plotvue: launching McMaille");
      return false;
    }
  }
  pv.Lecture_ok = true;
  return true;
}

void run_progr(int n) {
  if (n < 1 || n > pv.user_programs.size()) return;
  auto& user = pv.user_programs(n);
  const std::string command = fortio::trim(user.path);
  if (command.empty()) return;
  // 1. rawjoinw is told the multidetector file it works on.
  const std::string plotvue_folder = fortio::trim(pv.plotvue_path_name);
  if (lower(command).starts_with("rawjoinw") && !plotvue_folder.empty()) {
    const std::string text = pv.file_.MPD ? fortio::trim(pv.file_name) + "\n" : std::string();
    if (!pvu_safe_write::write_whole_file(pvu_paths::join(plotvue_folder, "m4b_mpd.tmp"), text)) return;
  }
  // 2. The program's bare name decides the special cases.
  std::string program_name, program_folder;
  macros::get_name_directory(command, program_name, program_folder);
  const std::string name = lower(program_name);
  // 3. EXPO: its configuration names the working folder; it runs in its own folder.
  if (name.starts_with("expo")) {
    rewrite_sirware(program_folder.empty() ? std::string(".") : program_folder);
    if (program_folder.empty()) return;
    pvu_process::start_options in_its_folder;
    in_its_folder.ask_arguments = false;
    in_its_folder.folder = program_folder;
    pvu_process::start(user.run, {}, in_its_folder);
    return;
  }
  // 4-5. A console program's file arguments; McMaille needs its lattice files.
  static std::vector<std::string> dos_args;
  std::vector<std::string> arguments;
  pv.click_on_ok = true;
  const bool console = pvu_process::kind_of(user.run) == pvu_process::program_kind::console;
  if (console) {
    if (!pvu_process::get_dos_arguments(user.run, arguments, user.name)) return;
    dos_args = arguments;
    if (fortio::trim(user.name).starts_with("MCMAILLE") && !test_mcmaille_files()) return;
  }
  pvu_process::start_options no_questions;
  no_questions.ask_arguments = false;
  pvu_process::start_options wait = no_questions;
  wait.wait = true;
  // 6. A build of the refinement program: waited for, its profile plotted.
  if (user.pravon_progr) {
    const pvu_run::run_stamp stamp(fortio::trim(pv.data_directory));
    if (!pvu_process::start(user.run, arguments, wait).started) return;
    if (!console) {
      get_dernier_fichier_pcr();
      if (!pv.Lecture_ok) return;
    } else {
      const std::string job = first_argument(arguments);
      if (job.empty() || !pv.click_on_ok) return;
      pv.file_name = pvu_paths::join(fortio::trim(pv.data_directory), pvu_paths::stem(job) + ".prf");
      if (const auto found = pvu_run::existing_without_case(fortio::trim(pv.data_directory), pvu_paths::stem(job) + ".prf"))
        pv.file_name = *found;
    }
    pvu_run::plot_run_profile(stamp);
    return;
  }
  // 7. The data tools whose result is loaded after their end.
  const bool rawjoin = name.starts_with("rawjoinw"), bankjoin = name.starts_with("w_bankjoin");
  const bool inel = name.starts_with("inel"), pkscout = name.starts_with("pkscout");
  if (!rawjoin && !bankjoin && !inel && !pkscout) {
    pvu_process::start(user.run, arguments, no_questions);
    return;
  }
  if (!pvu_process::start(user.run, arguments, wait).started) return;
  std::string file;
  int format = 0;
  if (rawjoin || bankjoin) {
    format = 7;
    if (!read_sum_dat(bankjoin, file, format)) return;
  } else {
    const std::string job = first_argument(arguments);
    if (job.empty()) return;
    if (inel) {
      file = job + ".uxd", format = 9;
    } else {
      const std::size_t dot = job.find('.');
      file = (dot == std::string::npos ? std::string() : job.substr(0, dot + 1)) + "txt", format = 2;
    }
    file = pvu_paths::join(fortio::trim(pv.data_directory), file);
  }
  load_produced(file, format);
}
