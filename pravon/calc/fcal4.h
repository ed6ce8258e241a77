// The energy-dispersive profile procedures (outside modules): the set-up of
// one reflection (calcul_en) and the sum of one profile point with its
// derivatives and normal-equation terms (summat_en). The pattern driver calls
// them as it calls the time-of-flight pair (fcal3.h), whose point tail the sum
// shares.
//
// The widths follow the constant-wavelength polynomials with the energy E0 =
// D1/d in place of the angular terms; the peak shape is the phase's profile
// function through profil. Profile 7 is the pseudo-Voigt of the total width H
// and eta = GAM (there is no axial divergence on an energy scale).
#pragma once

// Sets up reflection r of energy-dispersive pattern p (nothing at all when
// its phase does not contribute to the pattern). Sets hg_negative /
// hl_negative to 1 when the squared Gaussian or the Lorentzian width comes
// out negative. A phase kind without a structure factor here stops the run.
void calcul_en(int r, int p, int& hg_negative, int& hl_negative);

// Sums point i (energy x) of energy-dispersive pattern p over the reflections
// point_first_refl .. point_last_refl of the pattern.
void summat_en(int i, int p, float x);
