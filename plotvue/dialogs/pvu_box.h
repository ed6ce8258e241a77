// pvu_box - the plot-settings dialogs: what they share (the style record a pattern
// draws with, the label that names a pattern) and the dialogs the Text menu and the
// pattern tools call beside those of plotvue_services.h.
#pragma once

#include <string>
#include <string_view>

#include "plotvue_params.h"

namespace pvu_box {

// The style record pattern i draws with: the refinement-profile styles for its first
// four curves, the profile-fit styles for the first five curves of a fit file, the data
// styles when no microstructure plot is shown, else the microstructure styles.
plotvue_params::pattern_style_type& style_of(int i);

// A pattern as dialogs name it: its number in two columns, "- " and its trimmed file name.
std::string pattern_label(int i);

// The text left-justified in a field of width characters (cut when longer).
std::string field(std::string_view text, std::size_t width);

// The names of the marker kinds 1-8 (16 characters) and of the line styles 0-5
// (24 characters); blank for a code outside them.
std::string marker_name(int kind);
std::string style_name(int style);

}  // namespace pvu_box

// ---- legends (Text menu)
// The twelve positions and rotations of the four plot texts; rebuilds their fonts.
void select_legends_positions();

#include <span>

#include "realwin.h"
// The callback of the scroll bars of the frame-feature and graduation dialogs: shows the
// bar's new value in the item after it.
int horiz_scroll_proc(std::span<realwin::dialog_item> items, int index);

#include <vector>
// ---- pattern lists
// The columns of a multi-column file just read (the reader's check list).
void dialog_box_select_files();
// The X and Y columns of a multi-column export: 1 per chosen column, one entry per
// pattern; click_on_ok 0 when cancelled or when nothing was chosen.
void save_colonnes_dialog_box(std::vector<int>& save_x, std::vector<int>& save_y);

// ---- X space and conversion constants
// The native X kind of the data (2theta, time of flight, energy) and the X legend.
void dialog_box_x_space();
// The wavelength of one pattern: wl and click_on_ok 1 when a value above 0.1 was stored.
void select_longueurdonde(int pattern);
// The constant p1 of one pattern: coef_p1 1 when the value read exceeds eps.
void coefficient_passage(int pattern);
// ---- search settings and data questions
void dialog_box_peak_thresholds();
void dialog_box_background_threshold();
// The kind of a GSAS file's data; clears Lecture_ok when it cannot be mixed with the
// patterns held.
void dialog_box_2theta_tof();
namespace pvu_box {
// The Ka1 wavelength a doublet search mode (2 Cu, 3 Mo, 4 Co) gives the pattern.
float doublet_wavelength(int jobtyp);
}

// ---- single-crystal scans
#include <functional>
// One step through the scans (of one file, or of a numbered series of files); end is set
// when there is no further scan.
void plot_another_hkl(int& step, bool& end);
// The scan on screen becomes the work pattern of the single-pattern tools.
void get_num_file_on_screen_features();
void select_hkl_dialog_box(int& chosen);
// The animated run: "rewind", "forward" (one step a second until the end or the Stop
// button) or "stop".
void hklrama(std::string_view action);
int proc_stop_hklrama(std::span<realwin::dialog_item> items, int index);
namespace pvu_box {
// How a scan file of a series is read (the format-57 reader); tests put a stand-in here.
extern std::function<void()> read_scan_file;
// The pause between two steps of the animated run.
extern float hklrama_pause_seconds;
// The name of scan number of a series: the extension on three digits.
std::string scan_file_name(const std::string& name, int number);
}  // namespace pvu_box

// ---- export ranges and count units
// The range, step and layout (1 free layout, 0 Checkcell) of the INSTRM=0 export.
void dialog_box_2theta_limits(int& layout);
// The range of the XY export.
void dialog_box_2theta_limits_xy();
// The count unit of a .UXD file: 0 counts, 1 counts per second.
void dialog_box_cps(int& per_second);
