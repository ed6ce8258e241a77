// libFuzzer target of the data-reduction program's readers: the input is cut
// at the first line "%%" into the keyword lines of a control file and a
// reflection file, and a whole run is made on them (the file names of the
// control file are fixed, so the run writes only job.out, job.int and
// job.rej in its scratch folder). Every input must end in the final report
// or in a stop with a message, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "fuzz_job.h"
#include "sxr_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz_job::parts_of<2>(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_job::in_scratch here("fuzz_sxredux");
  fuzz_job::put("job.red", "fuzz\nFILE  job.hkl\nCODE  job\n" + std::string(parts[0]) + "\n");
  fuzz_job::put("job.hkl", parts[1]);
  fortio::capture_output out;  // the console
  fortio::feed_input answers("");
  const std::vector<std::string> args{"job"};
  sxredux::sxredux_main(args);
  return 0;
}
