// Two jobs in one process through the console's own loop (the second taken
// with "a: another problem"): the second job writes the files that a fresh
// process writes for it alone. Nothing of the first job (its parameter
// values, its chi-squared, the arrays only it needed, its observed points)
// shows in them.
#include <gtest/gtest.h>

#include <algorithm>

#include "pravon_test_support.h"

namespace {

using namespace pravon_test;

const fs::path data = fs::path(TESS_DATA_DIR) / "pravon";
const fs::path example = fs::path(TESS_DATA_DIR) / ".." / ".." / "examples" / "corundum";

struct job_pair {
  const char* what;
  const char* first;   // a job of the bundled example or of the test jobs
  const char* second;  // the job whose files are compared
};

// Where the first job leaves something that the second used to pick up:
// corundum's refined scale as integ_job's initial value of parameter 1;
// corundum's chi-squared in the control file of acc_x, a calculated pattern;
// the reflection arrays of integrated intensities in ed_job's memory count;
// ed_job's observed points in the intensity range of acc_n's .prf.
const job_pair pairs[] = {
    {"initial values", "corundum", "integ_job"},
    {"chi2 line", "corundum", "acc_x"},
    {"array memory", "integ_job", "ed_job"},
    {"observed points", "ed_job", "acc_n"},
};

class JobsInOneProcess : public scratch_test, public ::testing::WithParamInterface<job_pair> {
 protected:
  // A folder with the jobs' inputs.
  static void lay_out(const fs::path& folder) {
    fs::create_directories(folder);
    for (const fs::path& from : {example, data / "jobs", data / "acceptance"})
      for (const auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  // Runs the console in folder, typing the replies; each job asks for its
  // data file, and the empty reply takes the job code.
  static void console(const fs::path& folder, const std::vector<std::string>& jobs) {
    std::string typed;
    for (const std::string& job : jobs) typed += (typed.empty() ? "" : "a\n") + job + "\n\n";
    write_file(folder / "in.txt", typed + "\n");
    const fs::path in = folder / "in.txt", out = folder / "out.txt", err = folder / "err.txt";
    const fs::path home = fs::current_path();
    fs::current_path(folder);
    const int status = run_program({PRAVON_BINARY}, in.string(), out.string(), err.string());
    fs::current_path(home);
    ASSERT_EQ(status, 0) << read_file(err);
  }
};

TEST_P(JobsInOneProcess, SecondJobWritesWhatAFreshProcessWrites) {
  const job_pair& p = GetParam();
  lay_out(dir_ / "both");
  lay_out(dir_ / "alone");
  console(dir_ / "both", {p.first, p.second});
  console(dir_ / "alone", {p.second});
  if (HasFatalFailure()) return;
  int compared = 0;
  for (const char* ext : {".out", ".sum", ".pcr", ".prf"}) {
    const fs::path alone = dir_ / "alone" / (std::string(p.second) + ext);
    if (!fs::exists(alone)) continue;
    ++compared;
    const auto later = normalised(file_lines(dir_ / "both" / alone.filename()));
    const auto fresh = normalised(file_lines(alone));
    // The first line that differs, rather than both files whole.
    const auto [l, f] = std::mismatch(later.begin(), later.end(), fresh.begin(), fresh.end());
    if (l != later.end() || f != fresh.end())
      ADD_FAILURE() << alone.filename() << " line " << (l - later.begin()) + 1 << ": after "
                    << p.first << " \"" << (l != later.end() ? *l : "(end)") << "\", alone \""
                    << (f != fresh.end() ? *f : "(end)") << "\"";
  }
  EXPECT_GE(compared, 3);  // .out, .sum and .pcr at least
}

INSTANTIATE_TEST_SUITE_P(Pairs, JobsInOneProcess, ::testing::ValuesIn(pairs), case_name());

}  // namespace
