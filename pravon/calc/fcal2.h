// The two fast constant-wavelength paths, chosen by the pattern's calculation
// mode (calc_mode_table):
// - modes 1 and 5: plain nuclear or intensity phases (Jbt 0, |Jbt| 2 or 3)
//   with profile 5, 7 or 12 and no size, strain or shift model: calcul_a,
//   summat_a and the shape profil_a; no microstructure, satellite, special
//   reflection, layer or phase zero terms, the structure factor by stfac_a;
// - modes 10 and above: every phase with profile 7 (TCH pseudo-Voigt through
//   the axial-divergence profile): calcul_pv, summat_pv; every kind of phase
//   and the microstructure, but no special reflection, layer or phase zero
//   terms.
// They take the arguments of calcul and summat and share their ring of
// reflection slots, derivative seeds and normal-equation steps, so that
// within their modes they give what the general path gives.
#pragma once

void calcul_a(int reflection, int pattern, int& hg_negative, int& hl_negative);
void summat_a(int point, int pattern, float x);
// The profile value of function 5, 7 or 12 at t = (delta/H)^2 with the shape
// value of the record's phase (another function stops the run).
float profil_a(int pattern, int function, float t);

void calcul_pv(int reflection, int pattern, int& hg_negative, int& hl_negative);
void summat_pv(int point, int pattern, float x);

// The structure-drawing file <job><phase>.sch (unit 18) of one phase: the
// Schakal layout for Jvi = 1, the STRUPLO layout for Jvi = 2 (another Jvi
// leaves the file empty).
void viewdis(int phase);
