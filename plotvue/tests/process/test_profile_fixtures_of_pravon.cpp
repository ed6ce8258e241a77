// The profile fixtures of the reader tests are what the built refinement program writes
// today: each job of tools/make_plotvue_profile_fixtures.sh is run again on a fresh copy
// and its profile file compared with the committed one (the IGOR text up to its drawing
// commands, which carry the date of the run).  A difference means the writers changed:
// run the script again and check the readers' tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plotvue_test_support.h"

namespace {

class PravonProfiles : public plotvue_test::scratch_test {
 protected:
  // Copies files of a folder into the job's folder.
  void copy(const std::string& job, const std::string& from, const std::vector<std::string>& files) {
    for (const auto& f : files) write_file(job + "/" + f, read_file(from + "/" + f));
  }
  // The tenth field of the line under "!Ipr Ppl" (the profile switch) set to value.
  void prf_switch(const std::string& job, const std::string& code, int value) {
    std::string text = read_file(job + "/" + code + ".pcr");
    const std::size_t header = text.find("!Ipr Ppl");
    ASSERT_NE(header, std::string::npos);
    const std::size_t line = text.find('\n', header) + 1;
    const std::string field = std::string(3 - std::to_string(value).size() + 1, ' ') + std::to_string(value);
    text.replace(line + 36, 4, field);
    write_file(job + "/" + code + ".pcr", text);
  }
  std::string run(const std::string& job, const std::string& code) {
    const std::string command = "cd '" + (dir_ / job).string() + "' && '" PRAVON_BINARY "' " + code +
                                " < /dev/null > pravon.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(job + "/pravon.txt");
    return read_file(job + "/" + code + ".prf");
  }
};

std::string before_commands(const std::string& igor) {
  const std::size_t at = igor.find("\nX ");
  return at == std::string::npos ? igor : igor.substr(0, at + 1);
}

TEST_F(PravonProfiles, FixturesAreWhatTheRefinementProgramWrites) {
  const std::string example = std::string(SUITE_DIR) + "/examples/corundum";
  const std::string jobs = std::string(SUITE_DIR) + "/tests/data/pravon/jobs";
  const std::string fixtures = std::string(PLOTVUE_DATA) + "/readers/prf/";
  struct row {
    const char* fixture;
    const char* code;
    int prf;  // profile switch set, 0 to keep the job's
  } rows[] = {{"corundum_tab", "corundum", 0}, {"corundum_3111", "corundum", 0}, {"corundum_igor", "corundum", 2},
              {"corundum_body_a", "corundum", 3}, {"tof_job", "tof_job", 0}, {"ed_job", "ed_job", 0},
              {"integ_job", "integ_job", 1}, {"flip_job", "flip_job", 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.fixture);
    const std::string job = r.fixture, code = r.code;
    if (code == "corundum") {
      copy(job, example, {"corundum.pcr", "corundum.dat"});
    } else if (code == "tof_job" || code == "ed_job") {
      copy(job, jobs, {code + ".pcr", code + "1.hkl"});
    } else {
      copy(job, jobs, {code + ".pcr", code + ".int"});
    }
    if (job == "corundum_3111") {
      std::string data = read_file(job + "/corundum.dat");
      const std::string inter = "INTER    1.00    1.00    0   0.0000";
      ASSERT_NE(data.find(inter), std::string::npos);
      data.replace(data.find(inter), inter.size(), "INTER    1.00    1.00    2   0.0500");
      write_file(job + "/corundum.dat", data);
    }
    if (r.prf != 0) prf_switch(job, code, r.prf);
    const std::string written = run(job, code);
    const std::string committed = read_file(fixtures + r.fixture + ".prf");
    ASSERT_FALSE(written.empty());
    if (job == "corundum_igor") {
      EXPECT_EQ(before_commands(written), before_commands(committed));
    } else {
      EXPECT_EQ(written, committed);
    }
  }
}

}  // namespace
