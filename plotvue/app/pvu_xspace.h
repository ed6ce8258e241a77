// The X-space conversions of all patterns between the native axis of the data (2theta,
// time of flight or energy) and the derived spaces (X_space 2 Q, 3 d, 4 sin(theta)/lambda,
// 5 s = 1/d), and the commands of the X space menu that change the space (502-506).
#pragma once

// From the shown X_space back to the native axis (nothing for 1 and the special plots);
// X_space is not changed.  False when a confirmation was refused: the values are then
// as they were (a file is not read then).
bool back_to_native();
// From the native axis to the shown X_space after a file was read, with its X legend.
// A refused confirmation leaves the patterns on the native axis and X_space 1 with the
// native legend, so that the plot stays consistent.
bool native_to_shown();
// 502-506; false for another command.
bool x_space_command(int command);
