// Test support for the magnetic structure factors: the reference cases of
// tests/data/magnetic/interaction_vector.txt (tools/make_magnetic_structure_
// factors.py: physical structures summed over supercells, and the
// description the refinement program is given for each), set up as phase 1
// of pattern 1, and the routine of a case called for one reflection.
// Compiled once (magnetic_support.cpp, library pravon_test_support).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_components_fixture.h"
#include "fout2.h"
#include "pn_mag.h"
#include "pnform.h"
#include "refinement_support.h"
#include "structure_factors_mod.h"

namespace magnetic_test {

namespace pp = pravon_params;
using refinement_test::rs;
using rvec3 = std::array<float, 3>;

struct op_row {
  int num = 1;
  rvec3 tr{};
  std::vector<std::pair<int, float>> sets;  // matrix code and phase per set
};
struct atom_row {
  std::string label;
  rvec3 x{};
  float biso = 0, occ = 1;
  int mag = 1, vek = 0, n_t = 1;
  std::array<float, 7> cols{};  // columns 6..12
  std::vector<float> beta;      // 13..18 when given
};
struct refl_row {
  rvec3 H{};
  int ihkl = 0;
  float s2 = 0;
  double value = 0;
  bool opposite = false;
  std::array<int, 3> hkl{};
};
struct mag_case {
  std::string what, routine;
  std::array<float, 6> cell{};
  int Jbt = 1, Cen = 1, K = 1, Nvk = 0, Hel = 0, MagMat = 1, centre_tr = 1;
  char kminus = 'N';
  std::vector<op_row> ops;
  std::vector<rvec3> kvecs;
  std::array<float, 7> ff{};
  std::vector<std::array<float, 2>> table;
  std::vector<atom_row> atoms;
  std::vector<refl_row> refl;
  // Further lines of a fixture, by their first word ("solution", "start").
  std::vector<std::pair<std::string, std::vector<double>>> more;
};

inline void PrintTo(const mag_case& c, std::ostream* os) { *os << c.what; }

std::vector<mag_case> load_cases(const std::string& fixture = "magnetic/interaction_vector.txt");

// The case as phase 1 of pattern 1 of a fresh run: the operator table and
// magnetic matrices as the control-file reader leaves them, the cell in the
// reader's Cartesian frame, the propagation vectors with the set-up's
// k_equiv_minus_k, species 1 the atoms' magnetic entry (tabulated: Nsc = -1),
// IHKL of reflection r = the case's r-th row.
void set_up(const mag_case& c);

// The case's routine for reflection r (1-based row), with the opposite flag
// of the row.
float evaluate(const mag_case& c, int r);

// The basis-function form (Isy = -2) of a commensurate structure given by
// components: per operator and set, six basis functions (BASR, BASI) that
// make C1..C3 the real and C4..C6 the imaginary components, the magnetic
// phase of the operator folded in.
// With imaginary_mi the coefficients C4..C6 are flagged imaginary and their
// basis functions divided by i (for the satellites of +k, sigma = -1).
void to_basis(bool imaginary_mi = false);

// The case of the given name.
mag_case find_case(const std::string& what, const std::string& fixture = "magnetic/interaction_vector.txt");

}  // namespace magnetic_test
