// Helpers of the data-reduction program's tests: whole runs with the console
// captured (and answered), the phases of a run, and the lines of the files a
// run leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio.h"
#include "fortio_stop.h"
#include "sxr_run.h"
#include "sxr_state.h"
#include "test_fixture.h"

namespace sxredux_test {

// The run state the tests read and set.
inline sxredux::reduction_state rs;

using test_fixture::file_lines;
using test_fixture::read_file;
using test_fixture::scratch;
using test_fixture::text_lines;
using test_fixture::write_file;

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A whole run on the given arguments; the console (unit 6) captured, unit 5
// answering from the given text.
struct run_result {
  int status = 0;
  std::string console;
};
inline run_result run(const std::vector<std::string>& args, const std::string& answers = "") {
  fortio::capture_output out;
  fortio::feed_input in(answers);
  run_result r;
  r.status = sxredux::sxredux_main(rs, args);
  r.console = out.text();
  return r;
}

// The run of job.red (with the reflection file job.hkl, output code job) up
// to the sorted observation table; the state stays in rs. Returns
// the console and whether the run stopped.
struct read_result {
  bool stopped = false;
  std::string console;
};
inline read_result read_written_job() {
  fortio::capture_output out;
  read_result r;
  try {
    const std::vector<std::string> args{"job"};
    sxredux::setup_run(rs, args);
    sxredux::read_and_sort(rs);
  } catch (const fortio::program_stop&) {
    r.stopped = true;
  }
  sxredux::finish_run();
  r.console = out.text();
  return r;
}
inline read_result read_job(const std::string& keywords, const std::string& reflections,
                            const std::string& title = "test job") {
  write_file("job.red", title + "\nFILE  job.hkl\nCODE  job\n" + keywords);
  write_file("job.hkl", reflections);
  return read_written_job();
}

// A whole run of job.red with job.hkl.
inline run_result run_job(const std::string& keywords, const std::string& reflections,
                          const std::string& title = "test job") {
  write_file("job.red", title + "\nFILE  job.hkl\nCODE  job\n" + keywords);
  write_file("job.hkl", reflections);
  return run({"job"});
}

// Lines of a layout: the fields as fixed columns.
inline std::string shelx_line(int h, int k, int l, double i, double s) {
  return fortio::write_str("(3i4,2f8.2)", h, k, l, i, s) + "\n";
}
// Layout 4: run number, h k l, intensity, sigma, four angles (the first is
// the sort key without cell and wavelength).
inline std::string coll5_line(int numor, int h, int k, int l, double i, double s, double key, double a2 = 0.0,
                              double a3 = 0.0, double a4 = 0.0) {
  return fortio::write_str("(i6,3i4,2f10.2,4f8.2)", numor, h, k, l, i, s, key, a2, a3, a4) + "\n";
}

// Three observations of layout 4 (no cell needed), for the tests of settings.
inline std::string three_observations() {
  return coll5_line(1, 1, 0, 0, 10, 1, 10.0) + coll5_line(2, 0, 1, 0, 10, 1, 11.0) + coll5_line(3, 0, 0, 1, 10, 1, 12.0);
}

// The observation lines and group summary lines of the detailed listing.
inline std::vector<std::string> summary_lines(const std::string& listing_file) {
  std::vector<std::string> out;
  for (const std::string& l : file_lines(listing_file))
    if (l.rfind("   =>", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace sxredux_test
