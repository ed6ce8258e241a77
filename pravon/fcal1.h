// The constant-wavelength profile procedures outside modules: here the
// background of a profile point (backa) and the Fourier filtering of the
// background after each cycle (bac_filter).
#pragma once

// The background of point i of pattern p. For a background read from a file
// (Nba 1) the stored BK is read through the transformation
// a BK[(1 + c) x + d] + b of the coefficients B1..B4, by linear
// interpolation (extrapolated from the first or last pair of points);
// otherwise BK(i, p).
float backa(int i, int p);

// Adds to BK of pattern p twice the low-pass filtered residual Y - YC - BK,
// with the points of the excluded regions set to zero; n is the length of
// the work array (4 (nint(fourier window) + NPTS)).
void bac_filter(int p, int n);
