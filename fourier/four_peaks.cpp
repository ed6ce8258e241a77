// four_peaks: the peak step and the peaks file.
#include "four_peaks.h"

#include <vector>

#include "fortio.h"
#include "four_info.h"
#include "four_operations.h"
#include "four_parametros.h"
#include "TSLB_io_mess.h"
#include "TSLB_maps.h"
#include "TSLB_symmetry.h"

namespace four_peaks {

using namespace four_parametros;

// Turns the finished density map into a peak table and a peaks file. The search fills a scratch
// list, each row gains its site occupancy from the space group, and the rows go out through a
// staged file that takes the target name once closed. A request below one sets err and ends the
// step, while a failed write sets output_failed and lets the run go on.
void searching_peaks(fourier_state& fs) {
  fs.err = false;
  std::vector<peak_row>().swap(fs.peaks);
  if (fs.npeaks < 1) {
    io_messages::error_message("Number of peaks to found is zero", lun_out);
    fs.err = true;
    return;
  }
  std::vector<maps_calculations::peak_type> found(static_cast<std::size_t>(fs.npeaks));
  // Passed in as the number wanted and read back as the number found, which then replaces npeaks
  // and sizes the table.
  int count = fs.npeaks;
  maps_calculations::search_peaks(fs.rho, fs.grid, fs.spacegroup, fs.cell, count, found, 1);
  fs.npeaks = count;
  fs.npeaks_found = count;
  fs.peaks.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto& p = found[static_cast<std::size_t>(i)];
    fs.peaks[static_cast<std::size_t>(i)] = {
        p[0], p[1], p[2], crystallographic_symmetry::get_occ_site({p[0], p[1], p[2]}, fs.spacegroup), p[3]};
  }
  const std::string target = fortio::trim(fs.peaks_file);
  const std::string temp = four_operations::staging_name(target);
  bool written = fortio::open(lun_pks, temp, fortio::file_status::replace, fortio::file_position::asis,
                              fortio::file_action::write)
                     .ok();
  if (written) {
    four_info::write_peaks_info(fs, lun_pks);
    written = fortio::close(lun_pks).ok() && four_operations::commit_staged(target);
  }
  if (!written) {
    // The listing and the map file are still written; the run ends in error.
    const std::string message = "Opening the Peaks Information File: " + target;
    io_messages::error_message(message);
    io_messages::error_message(message, lun_out);
    fs.output_failed = true;
  }
}

}  // namespace four_peaks
