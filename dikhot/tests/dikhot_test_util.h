// Helpers of the indexing tests: the fixtures of tests/data/dikhot, a
// recorder of the window lines, the shared blocks set up from a job, and the
// scratch folder each test program runs in.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dikhot_core.h"
#include "dikhot_driver.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot_test {

// The runs of the tests write their listings and summaries (.ind, .ucp) and
// the jobs they copy into the current folder: each test program runs in a
// folder of its own, "<temp>/dikhot_tests_XXXXXX", made when its tests start
// and removed with everything in it when they end (a program that crashes
// keeps it). The folder it was started from comes back at the end.
class scratch_folder : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::error_code ec;
    home_ = fs::current_path(ec);
    const fs::path temp = fs::temp_directory_path(ec);
    std::string name = ((ec ? fs::path("/tmp") : temp) / "dikhot_tests_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr) << "cannot make a scratch folder " << name;
    dir_ = name;
    fs::current_path(dir_, ec);
    ASSERT_FALSE(ec) << "cannot enter " << dir_ << ": " << ec.message();
  }
  void TearDown() override {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::current_path(home_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
  // The folder the tests run in (empty before they start).
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path home_, dir_;
};

inline scratch_folder* const test_scratch =
    static_cast<scratch_folder*>(::testing::AddGlobalTestEnvironment(new scratch_folder));

inline std::string data_path(const std::string& name) { return std::string(TESS_DATA_DIR) + "/dikhot/" + name; }

inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

inline dikhot::job load_job(const std::string& name) {
  dikhot::job j;
  std::string message;
  EXPECT_TRUE(dikhot::read_job(data_path(name + ".job"), j, message)) << message;
  return j;
}

// Collects the window lines while it lives.
class window_recorder {
 public:
  window_recorder() {
    old_ = windows_module::set_line_sink([this](std::string_view s) { lines.emplace_back(s); });
  }
  ~window_recorder() { windows_module::set_line_sink(old_); }
  bool contains(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  windows_module::line_sink old_;
};

// The listing (unit 8) and the summary (unit 22) written to memory.
struct listing_capture {
  fortio::capture_output listing{8};
  fortio::capture_output summary{22};
  bool contains(const std::string& text) const { return listing.text().find(text) != std::string::npos; }
};

// One summary row, read as its readers do (the first nine values).
struct solution_row {
  float a, b, c, alpha, beta, gamma, volume, zero, m, f;
  std::string system;
  int n_ind, imp;
};


inline solution_row parse_row(const std::string& s) {
  solution_row r{};
  std::istringstream in(s);
  in >> r.a >> r.b >> r.c >> r.alpha >> r.beta >> r.gamma >> r.system >> r.volume >> r.zero >> r.m >> r.f >> r.n_ind >> r.imp;
  return r;
}

// The blocks of a job, as the driver fills them, with the listing on unit 8.
inline void prepare(const dikhot::job& j) {
  std::string message;
  float v_est = 0;
  ASSERT_TRUE(dikhot::prepare_run(j, message, v_est)) << message;
}

}  // namespace dikhot_test
