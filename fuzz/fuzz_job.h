// Shared set-up of the fuzz targets that run a program's job in process: a
// scratch folder of its own, entered for each input and left afterwards so
// that the fuzzer's relative paths (its corpus folders) keep working; the
// input files written there; an input cut into the files of a job at lines
// "%%".
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"

namespace fuzz_job {

// Enters the scratch folder "<temp>/<name>_XXXXXX" (made once per process) while it lives.
class in_scratch {
 public:
  explicit in_scratch(const std::string& name) : home_(std::filesystem::current_path()) {
    static const std::filesystem::path dir = fuzz_scratch::folder(name);
    std::filesystem::current_path(dir);
  }
  ~in_scratch() { std::filesystem::current_path(home_); }
  in_scratch(const in_scratch&) = delete;
  in_scratch& operator=(const in_scratch&) = delete;

 private:
  std::filesystem::path home_;
};

inline void put(const std::string& name, std::string_view text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The input cut at the first N - 1 lines "%%" into N parts (the later ones
// empty when there are fewer cuts).
template <std::size_t N>
std::array<std::string_view, N> parts_of(std::string_view in) {
  std::array<std::string_view, N> parts{};
  std::size_t n = 0;
  for (; n + 1 < N; ++n) {
    const std::size_t cut = in.find("\n%%\n");
    if (cut == std::string_view::npos) break;
    parts[n] = in.substr(0, cut);
    in = in.substr(cut + 4);
  }
  parts[n] = in;
  return parts;
}

}  // namespace fuzz_job
