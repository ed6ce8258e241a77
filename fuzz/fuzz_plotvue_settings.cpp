// libFuzzer target of the plotting program's settings reader (plotvue.set): any bytes give
// the maxima and every section's values or defaults, never a crash, hang or read out of
// bounds.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_plotvue.h"
#include "plotvue_params.h"
#include "pvu_ini.h"
#include "pvu_set.h"

using plotvue_params::pv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = (fuzz_scratch::folder("fuzz_plotvue_settings") / "plotvue.set").string();
  fuzz_plotvue::write_input(file, data, size);
  pv = plotvue_params::state_type{};
  pv.plotvue_file_setup = file;
  get_dimensions_arrays();
  if (pv.MaxCourbes < 1 || pv.MaxPoints < 1 || pv.MaxRefl < 1) __builtin_trap();
  // The reader on arrays of a fixed size (the maxima read may be any size).
  pv.MaxCourbes = 20, pv.MaxPoints = 100, pv.MaxRefl = 50;
  plotvue_params::allocate_arrays();
  init_param();
  read_plotvue_set(false);
  definition_couleurs();
  if (pv.nb_user_progr < 0 || pv.nb_user_progr > plotvue_params::max_user_programs ||
      pv.nb_web_sites < 0 || pv.nb_web_sites > plotvue_params::max_web_sites)
    __builtin_trap();
  return 0;
}
