// magdens_mod: the spin-density map of a phase from the refined form-factor
// models of its atoms (the real-space side of flipr_mod), written as a binary
// map file in the layout of the Fourier program's maps.
//
// The grid has nx x ny x nz points over one cell; point (i, j, k), from 1, is
// at ((i-1)/(nx-1), (j-1)/(ny-1), (k-1)/(nz-1)), so the last plane along each
// axis repeats the first. Densities are per cubic angstrom: Slater functions
// are normalised in angstrom, hydrogen-like ones (normalised in bohr) are
// converted. Each model atom adds Occ (site occupancy) times its density, in
// the atom's local frame (local_rotation), at the nearest periodic image; the
// map is then spread by every operator of the phase's space group (centring
// and inversion included), which needs grid divisions that the operators map
// onto themselves: n - 1 a multiple of the translations' denominators and
// equal divisions along axes that an operator exchanges.
//
// Models: "DIPO", "QUAD", "HXAP" one orbital (density Occ19 R^2 |psi|^2),
// "DISP" one sp hybrid, "MULT" the multipole density itself (not squared);
// "OCTU" and "MPOL" atoms are listed in the file but add no density. The
// parameters are those of flipr_mod.h. Warnings go to the listing (unit 7)
// through io_messages::error_message.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "flipr_mod.h"

namespace magdens_mod {

using flipr_mod::fact;

// Limits of the box along one axis (fractional start and end) and the grid.
using box_limits = std::array<float, 2>;
using grid3 = std::array<int, 3>;

// A map on the grid, first index fastest: value (i, j, k) at
// (i-1) + nx ((j-1) + ny (k-1)).
struct density_map {
  grid3 n{};
  std::vector<float> v;
  void allocate(const grid3& g) {
    n = g;
    v.assign(static_cast<std::size_t>(g[0]) * static_cast<std::size_t>(g[1]) * static_cast<std::size_t>(g[2]), 0.0f);
  }
  float& operator()(int i, int j, int k) {
    return v[static_cast<std::size_t>(i - 1) +
             static_cast<std::size_t>(n[0]) * (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(k - 1))];
  }
};

// Writes <job code>_dens_<phase>.bin of the phase, whose atoms are
// atoms_before + 1 .. atoms_before + n_atoms. Without divisions each axis
// takes trunc(5 x its cell length) within 32..61, moved to the nearest count
// that fits the group; given divisions that the operators do not map onto the
// grid are refused (a message, no file).
void densmap(int phase, int atoms_before, int n_atoms, std::optional<grid3> divisions = std::nullopt);

// The default divisions of the phase, and whether the divisions fit its group.
grid3 default_divisions(int phase);
bool divisions_fit(int phase, const grid3& divisions);

// Add the density of atom iat (of the phase) to rhoa, over the grid points
// below the last planes.
void add_dipo(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa);
void add_quad(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa);
void add_hxap(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa);
void add_disp(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa);
void add_mult(int phase, int iat, const box_limits& xlim, const box_limits& ylim, const box_limits& zlim,
              const grid3& divisions, density_map& rhoa);

// The normalised hydrogen-like radial function R_nl at r (angstrom), in
// bohr^(-3/2); 0 when n - l < 1.
float hydrogen(int l, int n, float zeff, float r);

}  // namespace magdens_mod
