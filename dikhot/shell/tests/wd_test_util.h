// Helpers of the windowed indexing program's tests: a scratch folder per
// case, the headless kit reset with a script, fixtures and goldens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dikhot_run.h"
#include "realwin_headless.h"

namespace wd_test {

namespace fs = std::filesystem;

inline std::string data_path(const std::string& name) { return std::string(TESS_DATA_DIR) + "/dikhot/" + name; }

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

inline void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A fresh scratch folder as the current folder, PLOTVUE unset, the headless
// kit reset; the folder the test started in comes back at the end.
class scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_name_ = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : dir_name_)
      if (c == '/') c = '_';
    dir_ = home_ / dir_name_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    unsetenv("PLOTVUE");
    realwin::headless::reset();
  }
  void TearDown() override {
    fs::current_path(home_);
    unsetenv("PLOTVUE");
  }
  // Copies a fixture (tests/data/dikhot/<rel>) into the scratch folder.
  void copy_fixture(const std::string& rel, const std::string& as = "") {
    fs::copy_file(data_path(rel), dir_ / (as.empty() ? fs::path(rel).filename().string() : as),
                  fs::copy_options::overwrite_existing);
  }
  void copy_example(const std::string& name) {
    fs::copy_file(fs::path(EXAMPLES_DIR) / name, dir_ / name, fs::copy_options::overwrite_existing);
  }
  int run(const std::string& input) { return dikhot::run_wdikhot04({"wdikhot04", input}); }
  std::string file(const std::string& name) const { return read_file(dir_ / name); }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
  // The lines the program showed in its message window.
  std::vector<std::string> window_lines() const {
    std::vector<std::string> v;
    const std::string prefix = "write_scroll_line 2 \"";
    for (const auto& l : realwin::headless::transcript())
      if (l.rfind(prefix, 0) == 0) v.push_back(l.substr(prefix.size(), l.size() - prefix.size() - 1));
    return v;
  }
  bool shown(const std::string& text) const {
    for (const auto& l : window_lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bool in_transcript(const std::string& text) const {
    return realwin::headless::transcript_text().find(text) != std::string::npos;
  }
  realwin::headless::script_queue& script() { return realwin::headless::script(); }

  fs::path home_, dir_;
  std::string dir_name_;
};

// Replaces what changes from run to run (the scratch folder, dates, clock
// times and run times) by fixed marks.
inline std::string masked(std::string text, const std::string& folder) {
  for (std::size_t p; (p = text.find(folder)) != std::string::npos;) text.replace(p, folder.size(), "<dir>");
  text = std::regex_replace(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)"), "dd/mm/yy hh:mm:ss");
  text = std::regex_replace(text, std::regex(R"((TIME[^:]*:) *[0-9.*]+ SEC)"), "$1 <t> SEC");
  return text;
}

// Compares a file of the run with its golden (tests/data/dikhot/wd_golden).
inline void expect_golden(const std::string& actual, const std::string& golden) {
  const std::string want = read_file(data_path("wd_golden/" + golden));
  if (std::getenv("WD_WRITE_GOLDEN")) write_file(std::getenv("WD_WRITE_GOLDEN") + ("/" + golden), actual);
  const auto a = lines_of(actual), w = lines_of(want);
  ASSERT_FALSE(w.empty()) << "no golden " << golden;
  for (std::size_t i = 0; i < std::max(a.size(), w.size()); ++i) {
    ASSERT_LT(i, a.size()) << golden << ": missing line " << i + 1 << ": " << w[i];
    ASSERT_LT(i, w.size()) << golden << ": extra line " << i + 1 << ": " << a[i];
    ASSERT_EQ(a[i], w[i]) << golden << " line " << i + 1;
  }
}

}  // namespace wd_test
