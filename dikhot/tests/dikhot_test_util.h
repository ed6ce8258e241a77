// Helpers of the indexing tests: the fixtures of tests/data/dikhot, a
// recorder of the window lines, and the shared blocks set up from a job.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dikhot_core.h"
#include "dikhot_driver.h"
#include "fortio.h"
#include "windows_module.h"

namespace dikhot_test {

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
