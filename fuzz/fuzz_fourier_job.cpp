// libFuzzer target of a whole Fourier job: the input is cut at the first two
// lines "%%" into a control file, a reflection file and an atom file (as the
// readers' target cuts it), and the program runs on them as from its command
// line: the checks, the map, its statistics and peaks, the listing, the
// peaks file and the binary map file, in a scratch folder of its own. Jobs
// whose grid passes the checks but would take more than a moment (above
// 2^18 points) are read and checked only. Every input must end in a refusal
// with a message or in a finished run, never crash, hang or read out of
// bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fortio.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "fuzz_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const auto parts = fuzz_job::parts_of<3>(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_job::in_scratch here("fuzz_fourier_job");
  fuzz_job::put("job.inp", parts[0]);
  fuzz_job::put("job.fou", parts[1]);
  fuzz_job::put("job.atm", parts[2]);
  fortio::capture_output out;  // the console messages
  const std::vector<std::string> args{"job"};
  namespace fo = four_operations;
  bool small = false;
  {
    four_parametros::fourier_state fs;
    fo::init_var(fs);
    fo::getinfo_command(fs, args);
    fo::open_files(fs);
    if (!fs.err) fo::load_data(fs);
    if (!fs.err) fo::testing_data(fs);
    // The distance list prints every neighbour up to the distance asked: a
    // job asking for hundreds of angstroms writes gigabytes, as it should,
    // but is no input worth a run of the fuzzer.
    const bool lists_distances = fs.list_option == 2 || fs.list_option == 3;
    small = !fs.err && static_cast<long long>(fs.grid[0]) * fs.grid[1] * fs.grid[2] <= (1LL << 18) &&
            !(lists_distances && fs.dmax > 8.0f);
    fo::close_files(fs);
  }
  if (small) fo::fourier_main(args);
  return 0;
}
