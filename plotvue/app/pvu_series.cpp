// The commands of a sequential refinement: the series run (95), the plot of its results
// file (96) and the reflection following (97).
#include "pvu_series.h"

#include <string_view>

#include "plotvue_params.h"
#include "pvu_log.h"

using plotvue_params::pv;

namespace {

void log(std::string_view line) {
  if (pv.log_file) write_log_file(line);
}

}  // namespace

bool series_command(int command) {
  switch (command) {
    case 96:
      log("> Display refined parameters during PRAVON cyclic mode");
      plot_seq();
      return true;
    case 97:
      log("> Display hkl features from cyclic refinement with PRAVON");
      select_pncyc_hkl_file();
      return true;
    default: return false;
  }
}
