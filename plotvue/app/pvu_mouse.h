// The mouse modes of the plot window: the default mode (picking, zoom, coordinates and
// the watch of a refinement profile file), the five picking modes of the point tools,
// the drag callback of the result text windows, and the plot <-> window-fraction
// conversions they share.
#pragma once

#include <string_view>

// Plot value of a window fraction on axis "X" (any other axis: Y).
void get_position_curseur(std::string_view axis, float fraction, float& value);
// Window fraction of a plot value on "X" or "Y" (other axes leave fraction unchanged).
void get_coord_pixel(std::string_view axis, float value, float& fraction);
// The plot coordinates of a pointer position (window fractions) in the status bar.
void affichage_coordonnees(float fx, float fy);
// Back to the full view: the zoom window is the data extrema, automatic graduations.
void init_grad();

namespace pvu_mouse {
// The message when a peak would not fit the peak-fit parameter vector or the peak list.
inline constexpr std::string_view too_many_peaks =
    " ! No more peaks: the peak list or the 500 fit parameters are full !";
// Forgets the write time of the watched profile file (a new file is shown).
void forget_profile_time();
}  // namespace pvu_mouse
