// pvu_reflwin - the reflections of a plot as numbers: the reflection list "bragg.hkl"
// (liste_hkl, declared in plotvue_services.h, refreshed by every redraw while its window
// is open), the position list "reflections_positions.lst" (display_liste_reflexions), the
// picked-reflection windows and the stepping to the previous or next reflection of the
// plot, which marks it with the one-point curve "selected_(hkl)".
//
// Both files are written to the current folder, one record a line without trailing
// blanks, and replaced each time.
#pragma once

#include <string>
#include <string_view>

namespace pvu_reflwin {

// The file names.
inline constexpr std::string_view reflection_list_file = "bragg.hkl";
inline constexpr std::string_view position_list_file = "reflections_positions.lst";

// Title of the reflection list's window: the column header of the plot kind and X space.
std::string reflection_list_header();
// Title of the picked-reflection window ("" for a plot kind without reflections).
std::string picked_window_header();

}  // namespace pvu_reflwin

// Appends the line to the picked-reflection window (made when missing) and brings the
// window to the front; the _xrf form does the same with the peak-fit window.
void affichage_info_reflexions(std::string_view line);
void affichage_info_reflexions_xrf(std::string_view line);
// Steps to the previous or next reflection inside the plot: lists it (and the ones at
// the same position in a profile plot) and marks it with the curve after the loaded ones.
void affichage_reflexion_precedente();
void affichage_reflexion_suivante();
