// Test support for the calculation core of the refinement program: a run
// state set up directly (no control file), phases from a space-group symbol
// and a cell, atoms, and refined parameters attached to slots. Compiled once
// (refinement_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "pravon_init.h"
#include "pravon_params.h"
#include "pravon_test_support.h"

namespace refinement_test {

namespace pp = pravon_params;
inline pp::refinement_state_type& rs = pp::refinement_state;

// A run of npatt patterns and nph phases with the defaults of a run, every
// pattern in use and every phase contributing to every pattern, and the work
// arrays sized for maxparam parameters and maxreflt reflections.
void fresh_run(int npatt, int nph, int maxparam = 500, int maxreflt = 64);

// The phase's space group as the control-file reader leaves it: the
// operator table phase_symop of the group's full list (each operator the
// signed number of its rotation and its translation), centring copies left
// out and, with Cen = 2 (max(1, the centring code)), the inversion-related
// half; m = lattice points x Cen and m^2; its crystal cell and the cell of
// every pattern.
void set_phase(int ph, const std::string& symbol, const std::array<float, 6>& cell);

// Appends an atom to phase ph (the last phase that has atoms, as atoms are
// numbered over the phases in order); returns its number.
int add_atom(int ph, const std::string& label, const std::string& typ, const std::array<float, 3>& xyz,
             float biso, float occ, int n_t = 0);

// Sets the six beta coefficients of an atom (and N_t 2).
void set_betas(int a, const std::array<float, 6>& b);

// Attaches a slot to refined parameter n with multiplier m, the codes being
// treated; n_refined follows the highest number.
void refine(pp::coded_value& slot, int n, float m);

// A species of pattern p with four-Gaussian coefficients (a1 b1 ... c) and
// f', f''.
void set_species(int p, int s, const std::string& name, const std::array<float, 9>& coef, float fp,
                 float fpp);

// Four-Gaussian coefficients a1 b1 ... a4 b4 c of the test species
// (International Tables 1992, as the library holds them).
inline constexpr std::array<float, 9> coef_fe = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f,
                                                 15.3535f, 2.3045f, 76.8805f, 1.0369f};
inline constexpr std::array<float, 9> coef_o = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f,
                                                0.3239f, 0.867f, 32.9089f, 0.2508f};
inline constexpr std::array<float, 9> coef_s = {6.9053f, 1.4679f, 5.2034f, 22.2151f, 1.4379f,
                                                0.2536f, 1.5863f, 56.172f, 0.8669f};

// A tabulated scattering curve of species s of pattern p: (x, f) points,
// x = 2000 sin(theta)/lambda.
void set_tabulated(int p, int s, const std::vector<std::array<float, 2>>& points);

// Phase ph modulated by one structural vector k = (kx, 0, 0) and one
// displacement set whose matrix under each operator is the operator's
// rotation, shifted by dep_phase (cycles) under the operators after the
// first.
void set_modulation(int ph, float kx, float dep_phase);

// Gives atom a its displacement wave w: set 1 on vector 1, the amplitudes
// Rx Ry Rz Ix Iy Iz (angstrom) and the phase Ph (cycles).
void add_wave(int a, int w, const std::array<float, 7>& v);

// The modulated structure of the tests in phase 1 of pattern 1: Fe (species
// 1) with one wave, anisotropic O (species 2) with two.
void two_modulated_atoms();

// s2 = (sin(theta)/lambda)^2 of the indices h in the cell of phase ph.
float s2_of(const std::array<float, 3>& h, int ph = 1);

// Appends a harmonic set for "SASH" atoms ("ylmp": (l, m, p) per harmonic,
// "klj ": (l, j, 0)); returns its number (an atom's Spc).
int add_harmonic_set(const std::string& type, const std::vector<std::array<int, 3>>& terms);

}  // namespace refinement_test
