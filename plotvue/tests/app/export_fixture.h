// A started plotting program for the export tests: a data folder in the scratch folder,
// the dispatcher's commands by number, the files written read back line by line.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace export_test {

// One command of the dispatcher.
inline bool command(int number) {
  int window = 0, wparam = 0, lparam = 0;
  return rw_control(number, window, wparam, lparam);
}

inline std::vector<std::string> file_lines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class export_fixture : public plot_test::plot_fixture {
 protected:
  void SetUp() override {
    plot_fixture::SetUp();
    data_ = dir_ / "data";
    std::filesystem::create_directories(data_);
    plotvue_params::pv.eps = 1.0e-6f;
  }
  // The message boxes shown since the transcript was last cleared.
  static std::vector<std::string> boxes() { return plotvue_test::transcript_lines_with("message_box "); }
  std::filesystem::path data_;
};

}  // namespace export_test
