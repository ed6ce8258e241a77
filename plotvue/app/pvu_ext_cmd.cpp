// The External applications commands that start programs: 91 a terminal, 92 the file
// browser, 94 the refinement run, 912-914 the suite's front ends, 922 the calculator.
#include "pvu_ext_cmd.h"

#include <string>
#include <string_view>

#include "fortio.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_log.h"
#include "pvu_process.h"
#include "pvu_run_refinement.h"
#include "realwin.h"

using plotvue_params::pv;

namespace {

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

// The desktop's calculators, in the order they are looked for on PATH.
constexpr const char* calculators[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk",
                                       "xcalc"};

void calculator() {
  for (const char* name : calculators) {
    const std::string file = pvu_process::program_file(name);
    if (file.find('/') == std::string::npos) continue;
    realwin::spawn(file, {});
    return;
  }
  realwin::message_box("! No calculator program found on this system !", "Plotvue");
}

// The folder the file browser and the terminal open in: the working folder, else ours.
std::string working_folder() {
  const std::string folder = fortio::trim(pv.data_directory);
  return folder.empty() ? realwin::get_current_directory() : folder;
}

}  // namespace

bool ext_command(int number) {
  switch (number) {
    case 91:
      log(" Open a DOS window: ");
      pvu_process::open_dos_window();
      return true;
    case 92:
      log(" Run Windows Explorer in the current directory");
      // The folder is one argument, blanks and all.
      realwin::spawn(pvu_process::program_file("xdg-open"), {working_folder()});
      return true;
    case 94: {
      log("> Run Rietveld Pravon program");
      const std::string kept = pv.file_type.PCR;
      reinitialisation();
      pv.file_type.PCR = kept;
      run_pravon();
      return true;
    }
    case 912:
      log("> Run Tabedit program");
      pvu_process::start(pv.tabedit, {});
      return true;
    case 913:
      log("> Run GValenzo program");
      pvu_process::start(pv.gvalenzo, {});
      return true;
    case 914:
      log("> Run GMapsyn program");
      pvu_process::start(pv.gmapsyn, {});
      return true;
    case 922:
      calculator();
      return true;
    default: return false;
  }
}
