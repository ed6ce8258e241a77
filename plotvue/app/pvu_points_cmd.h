// The Points & Selection and X-space commands of the tools (the automatic searches and
// the picking modes) and the background subtraction of the Calculations menu.
#pragma once

// One of these commands: true when it was one.
bool points_command(int command);

// 615: the background points, by the automatic search or picked with the mouse.
void background_points_selection();
// 616: data minus the background interpolated through the background points.
void remove_background_contribution();
// The two choices of the background tools (1 or 2, kept when no row is chosen); both set
// pv.click_on_ok.
void background_type_box(int& choice);
void interpolation_type_box(int& kind);
// Pattern Npat takes the background interpolated (1 linear, 2 spline) on the grid of the
// shown pattern; the background points are consumed (BG_num = 0).
void interpolate_background_points(int kind);
// The computed pattern Npat + 1: shown pattern minus pattern Npat.
void data_moins_background();
