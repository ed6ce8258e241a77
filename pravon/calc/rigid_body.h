// rigid_body: phases described by rigid groups of atoms (phase type Jbt 4).
//
// The atoms of such a phase are free atoms (a label without digits) or
// members of groups: a label "C1" starts group "C", "C2", "C3", ... follow.
// The first atom of a group carries the group code P6 = +-kind.option in slot
// 6 (the kind is its integer part, the option its rounded hundredths; a
// negative code lists the group), the orientation theta, phi in slots 7, 8
// and chi in slot 15 (radians), the origin in slots 12-14 (fractional) and,
// for satellites, the reference atoms in slot 16 (integer part: reference
// atom 1, rounded hundredths: reference atom 2, numbered over all phases).
// Every group atom holds its internal coordinates in slots 9-11 by its KIND
// (Mag(0) of the atom record): 0 spherical (r, theta, phi), 1 Cartesian, 2
// cylindrical (rho, phi, z). Kinds: 1 standard, 2 satellite of an earlier
// main group (option: its number), 3 given by fractional coordinates (turned
// into kind 1 at its first set-up), 4 Z-matrix molecule (slots 9-11 distance,
// bond angle, torsion; slots 6-8 of the further atoms the three reference
// atoms), 5 standard with a TLS thermal model (21 phase slots from 98 on per
// TLS group: T11 T22 T33 T12 T13 T23, L11 .. L23, S11 S22 S33 S12 S13 S23 S21
// S31 S32; S22 is held at -(S11 + S33)). Option 1 asks for the centre of
// mass. Free atoms of the phase hold beta11 .. beta23 in slots 9-14 (U values
// when slot 15 is 1, converted once by the set-up).
//
// The set-up (first, first_nd, init_rgb) runs once per phase and value of
// current_cycle; strmod and strmod_nd call it. It rewrites slots 1-3 of the
// group atoms (and the derived slots of kind 3 and satellite groups).
//
// strmod returns F^2 like structure_factors_mod::stfac (times m^2, m A and m
// B in ASFA, BSFA, the phase in PHASEN with Fou) and, when n_refined > 0 and
// |Cry| < 2, adds into DERIV the exact derivative of the value returned with
// respect to every refined slot that it depends on (positions through the
// group models, angles, origins, internal coordinates, TLS elements, Biso,
// Occ, the betas of free atoms), times the slot's multiplier, as the other
// structure factors do. strmod_nd is the same sum without TLS factors and
// derivatives.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_cryst_types.h"
#include "fortio_arrays.h"

namespace rigid_body {

using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;

inline constexpr int max_groups = 50;
inline constexpr int max_phase_atoms = 530;

// ------------------------------------------------------------- molecules
struct rigid_molecule_type {
  std::string name;  // 80 characters
  int natoms = 0;
  bool in_crystal = false;
  bool conn_built = false;
  char coor_type = ' ';  // C, F, S, Z
  char T_flag = ' ', L_flag = ' ', S_flag = ' ';
  rvec3 centre{};       // fractional origin of the molecule
  rvec3 orientation{};  // PHI, THE, CHI in degrees
  std::array<float, 6> T_tensor{}, L_tensor{};
  rmat3 S_tensor{};
  rmat3 euler_matrix{};  // molecule frame -> Cartesian frame of the crystal
  std::vector<std::string> AtName;  // 6 characters
  std::vector<std::string> AtSymb;  // 4 characters; "ZE" a dummy atom
  std::vector<rvec3> I_coor;
  std::vector<float> biso, occ;
  std::vector<std::array<int, 3>> Conn;  // N1 N2 N3 (1-based; 0 none)
};

// Error state of the reverse conversions (set on failure, never cleared).
extern bool rgb_error;
extern std::string rgb_error_message;  // 132 characters

void init_molecule(rigid_molecule_type& m, int natoms);
void allocate_molecule(rigid_molecule_type& m, int natoms);
// One atom from its Z-matrix triple (distance, bond angle, torsion in
// degrees) and the positions of its references N1, N2, N3.
void get_cartesian_from_z(const rvec3& zt, rvec3& x, const rvec3& a, const rvec3& b, const rvec3& c);
// The triple of atom x from the positions of its references (the torsion
// positive when x lies on the side of (B - A) x (C - B); -180 comes back as
// 180).
void get_z_from_cartesian(rvec3& zt, const rvec3& x, const rvec3& a, const rvec3& b, const rvec3& c);
void zmatrix_to_cartesian(rigid_molecule_type& m);
void cartesian_to_fractional(rigid_molecule_type& m, const crystal_types::crystal_cell_type& cell);
void write_molecule(const rigid_molecule_type& m, int unit = 6);
void create_connectivity_cartesian(rigid_molecule_type& m, float dmin = 0.6f, float dmax = 3.0f);
void cartesian_to_zmatrix(rigid_molecule_type& m, const crystal_types::crystal_cell_type& cell,
                          float dmin = 0.6f, float dmax = 3.0f);

// ----------------------------------------------------------- group table
struct group_type {
  int kind = 0;    // signed kind
  int option = 0;  // 1: centre of mass; satellites: the main group's number
  std::string tag;  // 2 characters
  int ref_atom1 = 0, ref_atom2 = 0;
  float theta = 0, phi = 0, chi = 0;
  rvec3 origin{};
  rvec3 ref_point1{}, ref_point2{};
  float mass = 0;
  rvec3 centre_of_mass{};  // Cartesian, relative to the origin
  rmat3 rot_matrix{}, chi_matrix{}, full_rotation{};
  rmat3 drot_dtheta{}, drot_dphi{}, drot_dchi{};
  std::array<float, 6> tls_T{}, tls_L{};
  std::array<float, 9> tls_S{};
  int tls_flag = 0;
  int tls_first_slot = 0;  // first phase slot of its 21 TLS values
  int first_atom = 0;      // its first atom (numbered over all phases)
};
extern fortio::one_based<group_type, max_groups> groups;
extern std::array<int, 17> group_count_cum, zmat_count_cum;  // per phase (0: before phase 1)
extern fortio::one_based<int, max_groups> zmat_ref_atom, zmat_n_atoms;
extern fortio::one_based<rigid_molecule_type, max_groups> rgb_molecules;
extern std::array<int, 17> phase_setup_done;

// Per atom (numbered over all phases).
struct atom_info {
  std::string label_tag;  // 2 characters
  int label_number = 0;
  int group = 0;  // 0: free
  rvec3 xc{};     // Cartesian: free atoms from fractional, group atoms relative to the origin
  float r = 0, theta = 0, phi = 0;  // spherical internal coordinates
  int u_converted = 0;  // 1 once its U values were turned into betas
};
extern fortio::one_based<atom_info, max_phase_atoms> atoms;

extern int banner_done, last_cycle_seen, ort_written, tls_slot_cursor;

// ------------------------------------------------------------------- set-up
void first(int pattern, int phase, int nat, int offset);
void first_nd(int phase, int nat, int offset);
void init_rgb(int phase);
// Tag (2 characters) and number of a label: the part before its first digit
// and the digits that follow it (0 and the first two characters without a
// digit).
void get_info(std::string_view label, std::string& tag, int& number);
// Mass of a two-letter symbol (upper-cased in place); ier 0 found, 1 not.
void get_atomic_mass(std::string& symbol, float& mass, int& ier);
// Eigen-analysis of T (x 100) and L (degrees^2) of a TLS group: to the
// listing and, on the last cycle, to the summary.
void diag_tl(std::string_view tag, const std::array<float, 6>& T, const std::array<float, 6>& L, int group,
             int listing_unit, int summary_unit, int cycle, int last_cycle);
// Forgets every set-up and run flag (defaults of a run).
void reset_run();

// ------------------------------------------------- structure factors
void strmod(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
            const std::array<float, 3>& h, float s2, float& f2);
void strmod_nd(int pattern, int reflection, int phase, int nops, int nat, int offset, int cen,
               const std::array<float, 3>& h, float s2, float& f2);

// D(p, j) = dXc_j/dp of group atom a for p = theta, phi, chi of the group and
// its three internal coordinates (by its KIND).
void get_der_rbg(int group, int atom, std::array<rvec3, 6>& D);
// The same for spherical internal coordinates in closed form.
void get_der_rbg_old(float theta_g, float phi_g, float chi_g, float r, float theta_a, float phi_a,
                     std::array<rvec3, 6>& D);
// d(-2 pi^2 h' N U N^T h')/dt_k for the 21 TLS elements of an atom at
// Cartesian (x, y, z) from the TLS centre (N upper triangular).
void get_tls_derivatives(const rvec3& hp, const rmat3& N, float x, float y, float z, std::array<float, 21>& d);
// The Cartesian TLS tensor U (11 22 33 12 13 23) at r.
std::array<double, 6> tls_u(const std::array<float, 6>& T, const std::array<float, 6>& L,
                            const std::array<float, 9>& S, const std::array<double, 3>& r);

}  // namespace rigid_body
