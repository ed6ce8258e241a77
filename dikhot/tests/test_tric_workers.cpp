// The triclinic search on several processes writes what it writes alone:
// the listing, the summary and the window lines of a run, byte for byte,
// with workers started at once and stopped and started again where trials
// are accepted.
#include <filesystem>
#include <string>
#include <vector>

#include "dikhot_speculation.h"
#include "dikhot_test_util.h"

namespace {

using namespace dikhot;
using namespace dikhot_test;
namespace fs = std::filesystem;

struct run_output {
  std::vector<std::string> listing, summary, window, solutions;
};

// The run's elapsed time is the one line that may differ.
std::vector<std::string> without_times(std::vector<std::string> v) {
  std::erase_if(v, [](const std::string& s) { return s.find("CALCULATION TIME") != std::string::npos; });
  return v;
}

// One run with the given count of processes (the workers started at once);
// both runs write the same files, whose names the summary shows.
run_output run_with(const std::string& name, int threads) {
  const std::string dir = "workers";
  fs::create_directories(dir);
  set_search_threads(threads, 0.0);
  run_output out;
  {
    window_recorder win;
    const run_result res = run_job(load_job(name), dir + "/" + name);
    EXPECT_EQ(res.status, search_status::done) << res.message;
    out.window = without_times(win.lines);
    out.solutions = res.solutions;
  }
  set_search_threads(0);
  out.listing = without_times(read_lines(dir + "/" + name + ".ind"));
  out.summary = read_lines(dir + "/" + name + ".ucp");
  return out;
}

TEST(triclinic_workers, WriteWhatTheSearchWritesAlone) {
  for (const char* name : {"triclinic", "zno_triclinic"}) {
    SCOPED_TRACE(name);
    const run_output one = run_with(name, 1);
    const detail::speculation_counts before = detail::speculation_totals();
    const run_output four = run_with(name, 4);
    const detail::speculation_counts after = detail::speculation_totals();
    // The workers ran, stopped items for the search and started again.
    EXPECT_GT(after.starts, before.starts);
    EXPECT_GT(after.stopped, before.stopped);
    EXPECT_GT(after.restarts, before.restarts);
    ASSERT_FALSE(one.listing.empty());
    EXPECT_EQ(four.listing, one.listing);
    EXPECT_EQ(four.summary, one.summary);
    EXPECT_EQ(four.window, one.window);
    EXPECT_EQ(four.solutions, one.solutions);
  }
}

}  // namespace
