// Helpers shared by the molecular_crystals tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_cryst_types.h"
#include "TSLB_molecules.h"
#include "fortio.h"

namespace mol_test {

namespace mc = molecular_crystals;
using rvec3 = std::array<float, 3>;

// A molecule of the given kind, one atom per position, labels A1, A2, ...
inline mc::molecule_type make_molecule(char kind, const std::vector<rvec3>& x,
                                       const std::vector<std::string>& symbols = {}) {
  // Conn, Placed and Conn_Given are left as init_molecule sets them; tests that need a
  // connectivity or a place in the crystal fill these in afterwards.
  mc::molecule_type m;
  mc::init_molecule(m, static_cast<int>(x.size()));
  fortio::assign_fixed(m.Molecule_Name, "test");
  m.Coordinates_Type = kind;
  for (std::size_t i = 0; i < x.size(); ++i) {
    m.I_coor[i] = x[i];
    // The label keeps the original number of the atom, so a test can find it again after a
    // reordering: "A3" was x[2].
    fortio::assign_fixed(m.AtName[i], "A" + std::to_string(i + 1));
    // Missing symbols become carbon, which keeps the special rule for hydrogen pairs out of tests
    // that do not ask for it.
    fortio::assign_fixed(m.AtSymb[i], i < symbols.size() ? symbols[i] : std::string("C"));
    m.biso[i] = 0.5f;
    m.occ[i] = 1.0f;
  }
  return m;
}

inline double dist(const rvec3& a, const rvec3& b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline crystal_types::crystal_cell_type make_cell(rvec3 abc, rvec3 angles) {
  crystal_types::crystal_cell_type c;
  crystal_types::set_crystal_cell(abc, angles, c);
  return c;
}

inline std::string mess() { return fortio::trim(mc::err_molec_mess); }

// The do/while form makes the three checks one statement, so the macro can be the body of a loop
// without braces. The argument v is evaluated three times and must have no side effects.
#define EXPECT_VEC3_NEAR(v, a, b, c, tol) \
  do {                                    \
    EXPECT_NEAR((v)[0], (a), (tol));      \
    EXPECT_NEAR((v)[1], (b), (tol));      \
    EXPECT_NEAR((v)[2], (c), (tol));      \
  } while (0)

}  // namespace mol_test
