// The driver of the pattern readers' fuzz targets: the input is the data file
// of two patterns that name it (so the second reads on where the first
// stopped), read in one layout. A stop of the run is the reader's refusal;
// anything else (a crash, an out-of-bounds access, a hang) is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fortio.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace fuzz_read_intens {

// The scratch folder of this process (the current folder stays: libFuzzer
// reads its corpus folders by relative names).
inline const std::string& folder() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("fuzz_read_intens_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string() + "/";
  }();
  return dir;
}

inline void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  static std::ofstream quiet(folder() + "messages.txt");
  fortio::redirect_unit(6, quiet);
  auto& rs = pravon_params::refinement_state;
  rs.MaxPOINT = 2000;
  rs.MaxREFLT = 10;
  rs.MaxPARAM = 10;
  rs.MaxOVERL = 10;
  rs.NPATT = 2;
  pravon_params::allocate_arrays();
}

inline int read(const std::uint8_t* data, std::size_t size, int ins, const char* ext) {
  prepare();
  {
    std::ofstream out(folder() + "d1" + ext, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int unit : {7, 8, 2})
    fortio::open(unit, folder() + "unit" + std::to_string(unit) + ".txt", fortio::file_status::replace);
  auto& rs = pravon_params::refinement_state;
  read_intens::reset_reader_state();
  pravon_init::init_val();
  rs.Rpa = 1;
  for (int p = 1; p <= 2; ++p) {
    pravon_inout::pattern_data_file[p] = folder() + "d1";
    pravon_inout::pattern_data_ext[p] = ext;
    rs.pattern[p].Ins = ins;
    rs.pattern[p].Ste = p;  // the second pattern also reduces its points
  }
  for (int p = 1; p <= 2; ++p) {
    try {
      read_intens::readint(p);
    } catch (const pravon_inout::program_stop&) {
      break;
    }
  }
  for (int unit : {4, 7, 8, 2}) fortio::close(unit);
  return 0;
}

}  // namespace fuzz_read_intens

#define READ_INTENS_FUZZER(ins, ext)                                                  \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return fuzz_read_intens::read(data, size, ins, ext);                              \
  }
