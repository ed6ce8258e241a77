// Shared set-up of the refinement program's fuzz targets: a scratch folder of
// the process (the current folder stays: libFuzzer reads its corpus folders
// by relative names), messages sent to a file there, and the work arrays
// sized small once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fortio.h"
#include "fuzz_scratch.h"
#include "pravon_params.h"

namespace fuzz_pravon {

// "<temp>/<name>_XXXXXX/", made for the process and removed when it ends.
inline std::string scratch_folder(const std::string& name) { return fuzz_scratch::folder(name).string() + "/"; }

// The input after its first (mode) byte as the file path.
inline void write_input(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
}

// Messages (unit 6) to folder/messages.txt; the work arrays sized for npatt
// patterns of max_point points.
inline void quiet_engine(const std::string& folder, int npatt, int max_point) {
  static std::ofstream quiet(folder + "messages.txt");
  fortio::redirect_unit(6, quiet);
  auto& rs = pravon_params::refinement_state;
  rs.MaxPOINT = max_point;
  rs.MaxREFLT = 10;
  rs.MaxPARAM = 20;
  rs.MaxOVERL = 10;
  rs.NPATT = npatt;
  pravon_params::allocate_arrays();
}

}  // namespace fuzz_pravon
