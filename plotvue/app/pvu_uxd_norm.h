// The constant-time normalisation of the scans of a multi-scan UXD file (Calculations).
#pragma once

// Writes <base>_INSTRM10.dat beside pattern 1's file (the scans at their mean counting
// time, merged) and loads it in place of the scans.
void constant_time_normalization();
