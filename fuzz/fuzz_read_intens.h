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
#include "fuzz_pravon.h"
#include "pravon_init.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "read_intens.h"

namespace fuzz_read_intens {

inline const std::string& folder() {
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_read_intens");
  return dir;
}

inline void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  fuzz_pravon::quiet_engine(folder(), 2, 2000);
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
