// Tesslib module propagation_vectors: equivalence of propagation vectors
// (modulo the reciprocal lattice of a centred lattice), the group of k (the
// operators that leave k invariant), its star and the coset decomposition of
// the space group, equivalence of reflections under the group of k, and the
// listing of the result.
//
// Conventions of this module
// - Vectors are std::array<float,3> in reciprocal-lattice units; rotations
//   act on them as row vectors (k' = k * rot), as on reflections.
// - Operator numbers are those of the space group's full list, counted from
//   1. The group of k is searched among the reduced set and, for a centric
//   group (centre_kind 0 or 2), the reduced set times the inversion: at most
//   48 operators, the capacity of the record's tables (a record claiming
//   more is read up to its 48th operator).
// - Optional arguments are std::optional (std::nullopt when absent).
// - Nothing here fails or keeps state; the listing prints on fortio units.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "TSLB_symmetry.h"

namespace propagation_vectors {

using rvec3 = std::array<float, 3>;
using crystallographic_symmetry::spacegroup_type;

inline constexpr int max_gk_ops = 192;
inline constexpr int max_arms = 48;

// The group of a propagation vector.
struct group_k_type {
  spacegroup_type space_group;               // copy of G
  int num_gk = 0;                            // operators of G_k
  bool minus_k_equiv = false;                // k equivalent to -k
  std::array<int, max_gk_ops> gk_ops{};      // their numbers in G; entry 1 is 1
  // cosets[m-1][j-1]: member m of coset j, the operators carrying k onto arm
  // j in the order found (member 1 produced the arm; column 1 is G_k); 0
  // after the last member.
  std::array<std::array<int, max_arms>, max_arms> cosets{};
  int num_arms = 0;                          // arms of the star
  std::array<rvec3, max_arms> arms{};        // arm 1 is k
};

// k1 and k2 differ by a vector of the reciprocal lattice of the lattice
// (first character of the left-adjusted text, any case: P A B C I R F; any
// other letter makes every pair inequivalent).
bool k_equiv(const rvec3& k1, const rvec3& k2, std::string_view lattice);
bool k_equiv_minus_k(const rvec3& k, std::string_view lattice);

// Builds the group of k, its star and the coset decomposition.
void k_star(const rvec3& k, const spacegroup_type& sg, group_k_type& gk);

// k is an image h * R of h under G_k (or, with friedel in a group that is
// not centric at the origin and k equivalent to -k, its opposite).
bool hk_equiv(const rvec3& h, const rvec3& k, const group_k_type& gk,
              std::optional<bool> friedel = std::nullopt);

// Lists the record on unit (6 when absent).
void write_group_k(const group_k_type& gk, std::optional<int> unit = std::nullopt);

}  // namespace propagation_vectors
