// libFuzzer target of the Fourier program's readers: the input is cut at the
// first two lines "%%" into a control file, a reflection file and an atom
// file, which are read and checked as a run reads them (the map itself is
// not computed). Every input must be refused through the program's error
// flag and listing, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "four_operations.h"
#include "four_parametros.h"

namespace {

void put(const char* name, std::string_view text) {
  std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// The run works in a scratch folder of its own, entered for each input and
// left afterwards so that the fuzzer's own relative paths keep working.
static std::filesystem::path scratch_folder() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/fuzz_fourier_XXXXXX";
    return std::filesystem::path(mkdtemp(name) ? name : "/tmp");
  }();
  return dir;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  std::string_view rest = in;
  int n = 0;
  for (; n < 2; ++n) {
    const std::size_t cut = rest.find("\n%%\n");
    if (cut == std::string_view::npos) break;
    parts[n] = rest.substr(0, cut);
    rest = rest.substr(cut + 4);
  }
  parts[n] = rest;
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch_folder());
  put("job.inp", parts[0]);
  put("job.fou", parts[1]);
  put("job.atm", parts[2]);
  {
    fortio::capture_output out;  // the console messages
    const std::vector<std::string> args{"job"};
    four_parametros::fourier_state fs;
    four_operations::init_var(fs);
    four_operations::getinfo_command(fs, args);
    four_operations::open_files(fs);
    if (!fs.err) four_operations::load_data(fs);
    if (!fs.err) four_operations::testing_data(fs);
    four_operations::close_files(fs);
  }
  std::filesystem::current_path(home);
  return 0;
}
