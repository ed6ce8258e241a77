// TEMPORARY stand-in header of the time-of-flight reflection set-up and point
// sum (fcal3; the time-of-flight issue builds them), with the interfaces of
// the constant-wavelength pair: (calcul_tof: reflection, pattern, hg_negative,
// hl_negative; summat_tof: point, pattern, X of the point).
#pragma once

// Stand-in: sets nothing up.
void calcul_tof(int reflection, int pattern, int& hg_negative, int& hl_negative);
// Stand-in: YC of the point is 0.
void summat_tof(int point, int pattern, float x);
