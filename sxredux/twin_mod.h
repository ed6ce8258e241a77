// twin_mod: one twin law of a crystal made of several domains: the matrices
// that carry the indices of an observation into those of each domain, an
// optional UB matrix for the diffraction angles, and an optional space group
// that forbids reflections in the domains.
//
// Conventions: matrices are rows of 3 reals ([i][j] is row i+1, column j+1)
// and act on index columns, hd = P h. Errors are reported on the console
// through io_messages::error_message and the run goes on. The law is module
// data, read by read_twinlaw, listed and prepared by write_twinlaw, then only
// consulted.
#pragma once

#include <array>
#include <string>

#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace twin_mod {

using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

inline constexpr int max_domains = 24;
inline constexpr float eps_3d = 0.001f;         // tolerance of the 3-D geometry module
inline constexpr float angle_tolerance = 0.5f;  // degrees
inline constexpr float min_vector = 0.00001f;   // shortest scattering vector

struct twin_law_type {
  int type = 0;
  int n_domains = 0;
  std::string name = std::string(80, ' ');
  std::string spg = std::string(20, ' ');
  std::string mac = std::string(6, ' ');
  std::array<rmat3, max_domains> P{};     // as read, then the final matrices
  std::array<rmat3, max_domains> Pinv{};  // inverses of the final matrices
  rmat3 ub{};
  rmat3 ubinv{};
  rmat3 trf{};
  float wavelength = 0.0f;
};

extern twin_law_type twin;
extern bool trf_given;
extern bool ub_given;
extern bool spg_given;
extern bool law_complete;

// Forgets every law (a fresh run).
void reset_twinlaw();

// Reads the lines that follow a "TWIN " line from the unit, up to
// "TWIN_end" or the end of the file; line_number counts the lines read.
// Each call starts the domain count again. False (with the error written)
// when an item cannot be read or is refused.
bool read_twinlaw(int unit, int& line_number);

// Lists the law on the unit and computes the final domain matrices (only for
// a complete law); cell is needed by type 3 (nullptr when none).
void write_twinlaw(int unit, const crystal_types::crystal_cell_type* cell);

// For the real indices h of an observation: the indices hd[n] in every
// domain and contrib[n] = 1 (the domain contributes), 0 (it does not) or -1
// (forbidden by the twin space group). angles: observed two-theta, omega,
// chi, phi (nullptr when none); group: the twin space group (nullptr when
// none). The integer tests use the tolerance of math_gen (the run's).
void get_domain_contrib(const rvec3& h, std::array<rvec3, max_domains>& hd,
                        std::array<int, max_domains>& contrib, const std::array<float, 4>* angles,
                        const crystallographic_symmetry::spacegroup_type* group);

// Bisecting-geometry angles of the reflection h: two-theta, omega, chi, phi
// (degrees), all 0 when UB h is shorter than min_vector or beyond the
// resolution sphere (reported).
std::array<float, 4> get_angles(const rmat3& ub, const rvec3& h, float wavelength);

}  // namespace twin_mod
