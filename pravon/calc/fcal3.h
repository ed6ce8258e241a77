// The time-of-flight profile procedures (outside modules): the set-up of one
// reflection (calcul_tof), the sum of one profile point with its derivatives
// and normal-equation terms (summat_tof), and the derivatives of the
// Thompson-Cox-Hastings width and mixing (der_eta_sg). The pattern driver
// calls calcul_tof once per reflection and cycle, in increasing order, before
// the first point that needs it, then summat_tof for the point.
//
// The tail of a point's sum (background derivatives, YC, residual, weight and
// normal equations) is shared with the energy-dispersive sum (fcal4).
//
// Everything lives in pravon_params (refinement_state and the work arrays).
// A reflection keeps its per-reflection results in REFS, HALFG, HALFL, GAM,
// FF and CORR, and in its ring slot r mod MaxOVERL + 1 (HSS, DERSTO). Not
// re-entrant: the procedures keep work state per pattern and per ring slot.
#pragma once

#include <array>
#include <vector>

// Sets up reflection r of time-of-flight pattern p: d-spacing, position,
// rise and decay constants, widths, F^2 with its corrections and the
// derivative seeds. Sets hg_negative / hl_negative to 1 when sigma^2 / gamma
// comes out negative (both are never cleared). A phase the time-of-flight
// calculation cannot compute stops the run (check_tof_phases).
void calcul_tof(int r, int p, int& hg_negative, int& hl_negative);

// Sums point i (X value x) of time-of-flight pattern p over the reflections
// point_first_refl .. point_last_refl of the pattern.
void summat_tof(int i, int p, float x);

// Without derivatives, the Bragg values of reflections 1..nr of pattern p
// added into sums[i] at every point i whose range[i] (its first and last
// reflection, first 0 for none) holds them, reflection by reflection in
// increasing order: every point adds the values of summat_tof in the order
// of summat_tof, so that sums[i] is its Bragg sum to the bit. Leaves the
// Lorentzian switch as summat_tof would after the last point.
void add_tof_values(int p, int nr, const std::vector<std::array<int, 2>>& range, std::vector<float>& sums);
// The rest of summat_tof for point i of pattern p with the Bragg sum sum.
void finish_tof_point(int i, int p, float sum);

// dH/dHG, dH/dHL, d(eta)/d(sigma^2), d(eta)/dHL and d(eta)/dH of the
// Thompson-Cox-Hastings combination at sigma^2 (HG = sqrt(8 ln 2 sigma^2)),
// gamma = HL and the total width H.
void der_eta_sg(float sig2, float gam, float h, float& dh_dhg, float& dh_dhl, float& deta_dsig2,
                float& deta_dhl, float& deta_dh);

// Stops the run, with a message naming the phase, the pattern and the code,
// when pattern p is a time-of-flight pattern whose profile function is not 9,
// 10 or 13, or one of its contributing phases is of a kind without a
// structure factor there (or, for an energy-dispersive pattern, a kind other
// than 0, 4, +-2 and +-3). The run set-up calls it for every pattern; the
// reflection set-ups check their own reflection's phase as well.
void check_tof_phases(int p);

// The tail shared by the time-of-flight and energy-dispersive point sums:
// the background derivatives, YC(i, p) = sum, and with |Job| < 2 the residual,
// the Iwg = 1 variance and the normal-equation terms. debye_q is Q of the
// amorphous terms at the point (2 pi D1 / x or 2 pi x / D1) and cos_factor
// the factor of the cosine series (180 / Thmax for time of flight, else 1).
void sum_point_tail(int i, int p, float x, float sum, float debye_q, float cos_factor);
