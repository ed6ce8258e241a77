// dikhot_console JOB: runs the indexing searches of the job file JOB as the
// indexing program does, writing JOB's name without its extension + ".ind"
// (the listing) and + ".ucp" (the solution summary) beside it, and showing
// the progress and the table of solutions on standard output.
#include <cstdio>
#include <filesystem>
#include <string>

#include "dikhot_driver.h"
#include "fortio.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fortio::write_record(fortio::unit_stderr, " => Usage: dikhot_console <job file>");
    return 2;
  }
  dikhot::job j;
  std::string message;
  if (!dikhot::read_job(argv[1], j, message)) {
    fortio::write_record(fortio::unit_stderr, " => " + message);
    return 1;
  }
  std::filesystem::path base(argv[1]);
  base.replace_extension();
  const dikhot::run_result r = dikhot::run_job(j, base.string());
  if (!r.message.empty()) {
    fortio::write_record(fortio::unit_stderr, " => " + r.message);
    return 1;
  }
  return 0;
}
