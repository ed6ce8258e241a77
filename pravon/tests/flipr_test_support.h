// Test support for the magnetic form-factor models, flipping ratios and
// spin-density maps: model atoms with their parameter rows, exponents and
// local frame, magnetic species from the library's tables, and the direction
// of a reflection in an atom's local frame.
// Compiled once (flipr_test_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TSLB_chem_scatt.h"
#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "flipr_mod.h"
#include "refinement_support.h"

namespace flipr_test {

namespace pp = pravon_params;
using refinement_test::rs;
using rvec3 = std::array<float, 3>;

// A model atom of phase ph: its keyword, position, site occupancy, the
// parameters at the given positions, the six exponent integers and the
// rotation of its local frame (angle in degrees about an axis in crystal
// components, built as the set-up builds it); returns its number.
int add_model_atom(int ph, const std::string& typ, const rvec3& xyz, float occ,
                   const std::vector<std::pair<int, float>>& params, const std::array<int, 6>& exponents,
                   float angle = 0.0f, const rvec3& axis = {0, 0, 1});

// Species s of pattern p as the look-up fills a magnetic ion: <j0> in 1-7,
// <j2> 8-14, <j4> 15-21, <j6> 22-28 from the library's tables.
void set_magnetic_species(int p, int s, const std::string& symbol);

// The unit vector of the reciprocal vector h (crystal components) in the
// Cartesian frame of the phase's cell, turned into the local frame of atom a.
rvec3 local_direction(int ph, int a, const rvec3& h);

// Q = 4 pi sqrt(s2).
inline float q_of(float s2) { return 4.0f * 3.14159265f * std::sqrt(s2); }

}  // namespace flipr_test
