// The X-space conversions of all patterns between the native axis of the data (2theta,
// time of flight or energy) and the derived spaces (X_space 2 Q, 3 d, 4 sin(theta)/lambda,
// 5 s = 1/d).
#pragma once

// From the shown X_space back to the native axis (nothing for 1 and the special plots).
void back_to_native();
// From the native axis to the shown X_space after a file was read, with its X legend.
void native_to_shown();
