// libFuzzer target of a whole indexing job: the input is a job file of the
// console driver, read and then searched as dikhot_console searches it, in a
// scratch folder of its own (the run writes job.ind and job.ucp there). The
// search limits are held to a small box (cell edges, volume, no triclinic
// search) so that each input ends in well under a second; everything else is
// taken as read. Every input must end in a refusal with a message or in a
// search that ends, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dikhot_driver.h"
#include "fortio.h"
#include "fuzz_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // a job of a few dozen lines
  fuzz_job::in_scratch here("fuzz_dikhot_job");
  fuzz_job::put("job.job", std::string_view(reinterpret_cast<const char*>(data), size));
  fortio::capture_output window;  // the progress lines
  dikhot::job j;
  std::string message;
  if (!dikhot::read_job("job.job", j, message)) return 0;
  auto hold = [](float& v, float top) {
    if (!(v <= top)) v = top;
  };
  hold(j.a_max, 12.0f);
  hold(j.b_max, 12.0f);
  hold(j.c_max, 12.0f);
  hold(j.vol_max, 600.0f);
  j.systems[5] = false;
  dikhot::run_job(j, "job");
  return 0;
}
