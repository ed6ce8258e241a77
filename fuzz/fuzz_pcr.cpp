// The control-file reader on any input: a malformed file must end in the
// reader's error state (or a stop of the run), never in a crash, an
// out-of-bounds access or a hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "TSLB_string_util.h"
#include "fortio.h"
#include "fuzz_pravon.h"
#include "pn_irf.h"
#include "pn_pcr.h"
#include "pravon_inout.h"
#include "pravon_params.h"

namespace {

const std::string& folder() {
  static const std::string dir = fuzz_pravon::scratch_folder("fuzz_pcr");
  return dir;
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  fuzz_pravon::quiet_engine(folder(), pravon_params::NPATT, 200);
  static std::istringstream no_reply;
  fortio::redirect_unit(5, no_reply);
  // A resolution file the input may name.
  std::ofstream irf(folder() + "job.irf");
  irf << "title\nWAVE 1.54 1.54 0.5\n0.01 -0.02 0.03 0 0 0\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string pcr = folder() + "job.pcr";
  {
    std::ofstream out(pcr, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  namespace io = pravon_inout;
  io::inout_error_state = io::error_state_type{};
  io::job_code = folder() + "job";
  io::pattern_data_file[1] = folder() + "job";
  io::sequential_flag = 0;
  fortio::open(1, pcr, fortio::file_status::old);
  try {
    read_pcr_mod::read_pcr();
  } catch (const io::program_stop&) {
  }
  fortio::close(1);
  instrumental_resolution::clear_irf_values();
  return 0;
}
