// libFuzzer target of the data-reduction program's readers: the input is cut
// at the first line "%%" into the keyword lines of a control file and a
// reflection file, and a whole run is made on them (the file names of the
// control file are fixed, so the run writes only job.out, job.int and
// job.rej in its scratch folder). Every input must end in the final report
// or in a stop with a message, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "sxr_run.h"

namespace {

void put(const char* name, std::string_view text) {
  std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The run works in a scratch folder of its own, entered for each input and
// left afterwards so that the fuzzer's own relative paths keep working.
std::filesystem::path scratch_folder() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/fuzz_sxredux_XXXXXX";
    return std::filesystem::path(mkdtemp(name) ? name : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view keywords = in, reflections;
  const std::size_t cut = in.find("\n%%\n");
  if (cut != std::string_view::npos) {
    keywords = in.substr(0, cut);
    reflections = in.substr(cut + 4);
  }
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch_folder());
  put("job.red", "fuzz\nFILE  job.hkl\nCODE  job\n" + std::string(keywords) + "\n");
  put("job.hkl", reflections);
  {
    fortio::capture_output out;  // the console
    fortio::feed_input answers("");
    const std::vector<std::string> args{"job"};
    sxredux::sxredux_main(args);
  }
  std::filesystem::current_path(home);
  return 0;
}
