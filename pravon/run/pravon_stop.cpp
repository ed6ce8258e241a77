// The stop-request file pravon.tmp: one short line through which another
// program asks a running refinement to stop at once or to finish early.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fortio.h"
#include "pravon_hooks.h"
#include "pravon_inout.h"

namespace pravon_stop_file {

std::string name() {
  const char* env = std::getenv("PRAVON");
  const std::string folder = env ? fortio::trim(env) : std::string();
  if (folder.empty()) return "pravon.tmp";
  return (std::filesystem::path(folder) / "pravon.tmp").string();
}

request read() {
  std::ifstream in(name());
  if (!in) return request::none;
  std::string line;
  if (!std::getline(in, line)) return request::none;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = fortio::trim(fortio::adjustl(line.substr(0, 256)));
  if (line == "PRAVON STOP REQUIRED") return request::stop;
  if (line == "PRAVON FINISH REQUIRED") return request::finish;
  return request::none;
}

}  // namespace pravon_stop_file

void write_pravon_tmp(std::string_view text) {
  std::ofstream out(pravon_stop_file::name(), std::ios::trunc);
  out << fortio::trim_view(text) << '\n';
}

// The two cycle hooks pass to the host.
void plot_patterns(int cycle) { pravon_inout::current_host().plot_patterns(cycle); }
void pravon_stop(int& cycle) { pravon_inout::current_host().pravon_stop(cycle); }
