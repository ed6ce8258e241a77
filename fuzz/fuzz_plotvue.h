// What the plotting program's fuzz targets share: a scratch folder of their own, a fresh
// state with small arrays, and the input written to a file of that folder.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "plotvue_params.h"
#include "pvu_ini.h"

namespace fuzz_plotvue {

// A new folder <temp>/<prefix>_XXXXXX (made once per target by its caller), removed when the
// process ends.
inline std::string scratch_folder(const std::string& prefix) { return fuzz_scratch::folder(prefix).string(); }

// A fresh state: room for max_courbes patterns of 64 points and 16 reflections, the
// sigma arrays, the default parameters.  True, for a static once-only start.
inline bool start(int max_courbes) {
  using plotvue_params::pv;
  pv = plotvue_params::state_type{};
  pv.MaxCourbes = max_courbes, pv.MaxPoints = 64, pv.MaxRefl = 16;
  plotvue_params::allocate_arrays();
  plotvue_params::allocate_sigma_arrays();
  init_param();
  return true;
}

// The bytes written to file, replacing what it held.
inline void write_input(const std::string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz_plotvue
