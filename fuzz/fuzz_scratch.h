// The scratch folders of the fuzz targets: "<temp>/<prefix>_XXXXXX", made
// afresh for the process and removed with everything in them when it ends
// normally (a crash keeps them, with the files of the input that caused it).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz_scratch {

// A new folder of this process; the temporary folder itself when none can be
// made (never removed).
inline std::filesystem::path folder(const std::string& prefix) {
  struct made_folders {
    std::vector<std::filesystem::path> paths;
    ~made_folders() {
      for (const auto& p : paths) {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    }
  };
  static made_folders made;
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  const std::filesystem::path base = ec ? std::filesystem::path("/tmp") : temp;
  std::string name = (base / (prefix + "_XXXXXX")).string();
  if (!mkdtemp(name.data())) return base;
  made.paths.emplace_back(name);
  return made.paths.back();
}

}  // namespace fuzz_scratch
