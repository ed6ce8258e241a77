// libFuzzer target of gmapsyn's settings reader: every input is read as the
// settings file of a home folder of its own and written back; a bad file keeps
// the values it does not reach, never a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path home = [] {
    const auto dir = fuzz_scratch::folder("fuzz_gmapsyn_settings");
    setenv("HOME", dir.c_str(), 1);
    return dir;
  }();
  std::ofstream(home / ".gmapsyn_set", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  gmapsyn_initialize::init_var_prog();
  gmapsyn_initialize::load_settings_file("GMAPSYN");
  gmapsyn_initialize::save_settings_file("GMAPSYN");
  return 0;
}
