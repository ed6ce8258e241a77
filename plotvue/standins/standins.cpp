// Temporary bodies of the calls the shell makes into the plotting subsystems not built
// yet: each records its call in standin_calls() (with its arguments).  The
// library that builds a subsystem takes its calls out of this file.
#include "plotvue_services.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "plotvue_params.h"
#include "pvu_paths.h"
#include "fortio.h"

using plotvue_params::pv;

namespace plotvue_standins {
std::vector<std::string>& standin_calls() {
  static std::vector<std::string> calls;
  return calls;
}
bool echo = false;
std::function<void(const std::string& call)> on_call;
}  // namespace plotvue_standins

namespace {
void record(std::string call) {
  if (plotvue_standins::echo) std::cout << "plotvue: " << call << std::endl;
  plotvue_standins::standin_calls().push_back(std::move(call));
}
void tell(const std::string& call) {
  if (plotvue_standins::on_call) plotvue_standins::on_call(call);
}
void note(std::string call) {
  record(call);
  tell(call);
}
}  // namespace

std::string last_pgf_path() {
  const std::string folder = fortio::trim(pv.plotvue_path_name);
  return folder.empty() ? std::string("last.pgf") : pvu_paths::join(folder, "last.pgf");
}


































void other_command(int command) {
  note(std::string("other_command") + " " + std::to_string(command));
}




void dialog_box_diffractometer() { note("dialog_box_diffractometer"); }
void select_irf_file() { note("select_irf_file"); }

