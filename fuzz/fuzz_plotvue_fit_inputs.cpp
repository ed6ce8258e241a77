// libFuzzer target of the plotting program's readers of the peak fits' inputs: the
// resolution file (every kind, constant wavelength and time of flight, the bank sections
// of format-14 data) and the peak-fit input files (both kinds, every block put into the
// fit state).  Any bytes are read within the width table and the fit's parameters or
// refused, never a crash, hang or write out of bounds.  The first byte chooses the
// reader, the kind, the data kind and the bank.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_plotvue.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_fit_input.h"
#include "pvu_irf.h"

using plotvue_params::pv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz_plotvue::scratch_folder("fuzz_plotvue_fit_inputs");
  [[maybe_unused]] static const bool ready = fuzz_plotvue::start(4);
  if (size == 0) return 0;
  static constexpr int kinds[] = {-1, 1, 2, 3, 4, 5, 8, 0};
  const unsigned choice = data[0];
  const std::string file = folder + "/input.irf";
  if ((choice & 3) == 3) {
    // The peak-fit input files: every block read must fit the parameter vector.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)pvu_fit_input::read_first_pass(text, (choice & 4) != 0);
    if (choice & 4) {
      for (const auto& b : pvu_fit_input::read_tof_blocks(text).blocks)
        if (b.background.size() > 60 || 6 + b.background.size() + 6 * b.peaks.size() > 500) __builtin_trap();
    } else {
      for (const auto& b : pvu_fit_input::read_cw_blocks(text).blocks) pvu_fit_input::apply_cw_block(b);
    }
    return 0;
  }
  fuzz_plotvue::write_input(file, data + 1, size - 1);
  pv.IRESO = kinds[choice % 8];
  pv.data_tof = (choice & 8) != 0;
  pv.data_2theta = !pv.data_tof;
  pv.file_.INSTRM14 = (choice & 16) != 0;
  pv.selected_BANK = static_cast<int>(choice >> 5);
  cw_peak_fit::n_ba = 4;
  cw_peak_fit::npeakx = static_cast<int>(choice >> 3);
  pv.scroll_name.irf = file;
  pvu_irf::read_irf_file((choice & 4) ? "yes" : "no");
  if (pv.npts_IRF < 0 || pv.npts_IRF > pvu_irf::max_table_rows) __builtin_trap();
  if (pv.npts_IRF > 0 && pv.X_IRESO_4.size() != pvu_irf::max_table_rows) __builtin_trap();
  (void)pvu_irf::irf_info_lines();
  return 0;
}
