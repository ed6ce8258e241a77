// pvu_export - the writers that save patterns and picked points as text files: the peak
// list (.APS, .PRN), the background points (.BGR), the selected points (.PIC), the
// calculated curve, the multi-column (.XYN), XY, INSTRM=0 and single-scan files, and the
// peak-fit start files (.pik).
//
// Every file goes through pvu_safe_write: a file that cannot be written leaves no half file
// under its name and says so.  The point and peak files append to an existing file, every
// other export replaces its file.  A bare-named export goes to the folder of its pattern
// (data_directory, just set to it); a name typed without "." gets the writer's extension.
// The entries are declared in plotvue_services.h; save_as_peakmod_cwl_file and
// save_as_peakmod_tof_file write pvu_pik::cw_start_values and tof_start_values, the start
// values the fit-parameter dialogs have just accepted.
#pragma once

#include <string>
#include <string_view>

namespace pvu_export {

// The caption line of a points file by X space and raw axis ("" when there is none).
std::string pic_caption(int x_space, bool tof, bool energy, bool full);

// The multi-column file's name proposed from a data file's path: the name up to its last
// "." followed by ".xyn".  The XY export's name: "sample.dat" gives "sample_dat.XY".
std::string xyn_default_name(std::string_view data_name);
std::string xy_export_name(std::string_view data_name);

}  // namespace pvu_export
