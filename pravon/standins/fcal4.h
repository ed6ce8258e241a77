// TEMPORARY stand-in header of the energy-dispersive reflection set-up and point
// sum (fcal4; the energy-dispersive issue builds them), with the interfaces of
// the constant-wavelength pair: (calcul_en: reflection, pattern, hg_negative,
// hl_negative; summat_en: point, pattern, X of the point).
#pragma once

// Stand-in: sets nothing up.
void calcul_en(int reflection, int pattern, int& hg_negative, int& hl_negative);
// Stand-in: YC of the point is 0.
void summat_en(int point, int pattern, float x);
