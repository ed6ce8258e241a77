// libFuzzer target of the Fourier program's readers: the input is cut at the
// first two lines "%%" into a control file, a reflection file and an atom
// file, which are read and checked as a run reads them (the map itself is
// not computed). Every input must be refused through the program's error
// flag and listing, never crash, hang or read out of bounds.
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
  const auto parts = fuzz_job::parts_of<3>(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_job::in_scratch here("fuzz_fourier");
  fuzz_job::put("job.inp", parts[0]);
  fuzz_job::put("job.fou", parts[1]);
  fuzz_job::put("job.atm", parts[2]);
  fortio::capture_output out;  // the console messages
  const std::vector<std::string> args{"job"};
  four_parametros::fourier_state fs;
  four_operations::init_var(fs);
  four_operations::getinfo_command(fs, args);
  four_operations::open_files(fs);
  if (!fs.err) four_operations::load_data(fs);
  if (!fs.err) four_operations::testing_data(fs);
  four_operations::close_files(fs);
  return 0;
}
