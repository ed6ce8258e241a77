// Tesslib module geom_calculations: angles (between vectors in any metric,
// dihedral), principal ranges of angles and coordinates, distances in
// fractional, Cartesian and spherical coordinates and with their standard
// uncertainties, rotation matrices and the angles of a frame; the coordination
// table and the distance searches of a structure (with listings, standard
// uncertainties and restraint files); point lists, orbits, the transformation
// of a point list to another cell and the distances of the atoms of a cell.
//
// Conventions of this module
// - Reals are float; vectors are std::array<float, 3> (or math_gen views for
//   vectors of any length); a 3x3 matrix is rmat3, m[i][j] being element
//   (i+1, j+1), acting on column vectors (y = M x).
// - Angles are in degrees unless a routine says otherwise. Of an angle-unit or
//   coordinate-kind code only the first character is looked at.
// - Optional inputs are std::optional (std::nullopt when absent); optional
//   outputs are pointers (nullptr when absent).
// - Indices at the interface count from 1 (atoms of a list, neighbours of an
//   atom, operators of a group); 0 means none. The 1-based accessors of the
//   coordination table and of point lists throw std::out_of_range for an index
//   outside their arrays (a caller's fault).
// - Printing goes to numbered units of the I/O layer (fortio).
// - Error pair err_geom / err_geom_mess (150 characters, blank-padded),
//   cleared by init_err_geom and on entry to the distance searches. No array
//   is ever written past its extent: a structure that needs more room than a
//   table or a list was given is reported through the pair.
// - Nothing here is re-entrant: the error pair and the coordination table are
//   module data, used from one thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_arrays.h"
#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_math_gen.h"
#include "TSLB_symmetry.h"

namespace geom_calculations {

using rvec3 = std::array<float, 3>;
using rmat3 = std::array<std::array<float, 3>, 3>;
using code_arg = std::optional<std::string_view>;

// ---------------------------------------------------------------- error pair
extern bool err_geom;
extern std::string err_geom_mess;  // 150 characters, blank-padded
inline constexpr std::size_t err_geom_mess_len = 150;

void init_err_geom();

// ------------------------------------------------------------------ angles
// Dihedral angle of three consecutive bond vectors, in degrees: with
// a = u x v and b = v x w, -s acosd(a.b / (|a||b|)) where s = +1 when
// v.(a x b) >= 0 and -1 otherwise (negative when u.(v x w) > 0; -180 for a
// planar trans arrangement). |a| or |b| below 1.0E-5 gives 0.
float angle_dihedral_uvw(const rvec3& u, const rvec3& v, const rvec3& w);
// Torsion angle of four Cartesian points: angle_dihedral_uvw of tj-ti,
// tk-tj, tn-tk.
float angle_dihedral_ijkn(const rvec3& ti, const rvec3& tj, const rvec3& tk, const rvec3& tn);

// Angle in degrees between u and v, in the metric g when given (the direct
// metric GD for lattice directions, the reciprocal GR for reciprocal
// vectors). A vector shorter than 1.0E-5 gives 0. The sums over u's terms run
// over u's length, those over v's terms over v's length (limited to g's
// extent).
float angle_uvi(math_gen::vec_view<const int> u, math_gen::vec_view<const int> v,
                std::optional<math_gen::mat_view<const float>> g = std::nullopt);
float angle_uvr(math_gen::vec_view<const float> u, math_gen::vec_view<const float> v,
                std::optional<math_gen::mat_view<const float>> g = std::nullopt);

// Angle in radians reduced to (-pi, pi] (for angles above -6 pi).
float angle_modn(float angle);
std::vector<float> angle_modv(math_gen::vec_view<const float> v);
// Fractional part: (x + 10) - trunc(x + 10), in [0, 1) for x >= -10.
float coord_modn(float x);
std::vector<float> coord_modv(math_gen::vec_view<const float> v);

// --------------------------------------------------------------- distances
// |Cr_Orth_cel (x1 - x0)| in angstrom; no lattice translation is tried.
float distance_fr(const rvec3& x0, const rvec3& x1, const crystal_types::crystal_cell_type& cell);
// Distance of two points: Cartesian with no code or "C"/"c"; spherical
// (r, theta, phi, angles in degrees) with "S"/"s"; any other code gives 0.
float distance_sc(const rvec3& x0, const rvec3& x1, code_arg code = std::nullopt);
// Distance of two fractional points and its standard uncertainty from the
// uncertainties of the cell (cell_std, ang_std) and of the coordinates (s0,
// s1). derm holds the derivatives of the cell's Cr_Orth_cel with respect to
// a, b, c, alpha, beta, gamma (per radian), from get_deriv_orth_cell for the
// cell's own Cartesian frame. Coincident points give s = 0.
void distance_and_sigma(const crystal_types::crystal_cell_type& cell,
                        const crystal_types::rmat3_deriv& derm, const rvec3& x0, const rvec3& x1,
                        const rvec3& s0, const rvec3& s1, float& dis, float& s);

// -------------------------------------------------------- rotation matrices
// Rotations about the Cartesian axes; the angle in degrees with code "D"/"d",
// otherwise in radians.
rmat3 matrix_rx(float ang, code_arg code = std::nullopt);
rmat3 matrix_ry(float ang, code_arg code = std::nullopt);
rmat3 matrix_rz(float ang, code_arg code = std::nullopt);
// Rz(phi) Ry(theta) Rz(chi); angles in degrees with code "D"/"d".
rmat3 matrix_phithechi(float phi, float theta, float chi, code_arg code = std::nullopt);
// The angles of an orthogonal matrix (the inverse of matrix_phithechi for
// 0 < theta < pi; for theta = 0 or pi the sum or difference goes to chi), in
// degrees with code "D"/"d", otherwise radians. A matrix that is not
// orthogonal sets the error pair and leaves the angles untouched.
void get_phithechi(const rmat3& mt, float& phi, float& theta, float& chi,
                   code_arg code = std::nullopt);
// The frame of three fractional points: z from xo towards x1, y normal to
// the plane of the three points, x in that plane on the side of x2; its
// columns go to eum when given, its angles (get_phithechi) to phi, theta,
// chi. mt is the crystal-to-Cartesian matrix.
void get_euler_from_fract(const rvec3& x1, const rvec3& x2, const rvec3& xo, const rmat3& mt,
                          float& phi, float& theta, float& chi, rmat3* eum = nullptr,
                          code_arg code = std::nullopt);

// ------------------------------------------------------ coordination table
// The one-index array of the coordination table, counting from 1 (cols 1).
template <class T>
using coord_array = fortio::allocatable_matrix<T>;
// Its two-index arrays, counting from 1: row i holds the entries of atom i.
// A row stores only the entries written (those of the neighbours found);
// every other entry up to Max_Coord reads as zero.
template <class T>
using coord_rows = fortio::ragged_matrix<T>;

// The coordination table: for atom i of the caller's list (1..Num_Atoms) and
// its neighbour n (1..Max_Coord), in the order the search finds them.
struct coordination_type {
  int Num_Atoms = 0;                 // atoms the table was sized for
  int Max_Coord = 0;                 // neighbours it holds per atom
  coord_array<int> Coord_Num;        // (i): neighbours found
  coord_rows<int> N_Cooatm;          // (i, n): list number of the neighbour's atom
  coord_rows<int> N_Sym;             // (i, n): operator that produced it
  coord_rows<float> Dist;            // (i, n): distance, angstrom
  coord_rows<float> S_Dist;          // (i, n): its standard uncertainty
  coord_rows<rvec3> Tr_coo;          // (i, n): translation slot (reads as zero)
};

extern coordination_type coord_info;

// Sizes coord_info for num_atoms atoms and returns its neighbour capacity:
// num_atoms * num_ops, or trunc((2.5 dmax)^3) when that is larger. Every
// element reads as zero; none is stored until a search writes it, so the
// table costs what the search finds, not its capacity. A capacity beyond the
// range of an index sets the error pair and leaves coord_info unallocated
// (max_coord 0).
void allocate_coordination_type(int num_atoms, int num_ops, float dmax, int& max_coord);
void deallocate_coordination_type();

// The distance search. For every atom i of the list and every atom k (i
// included) the images of k by the operators and lattice translations (and,
// where said, the centring vectors) at 0.001 <= d <= dmax from i are the
// neighbours of i, each image counted once (images within 0.001, as a sum of
// fractional differences, of one already found are the same image). Every
// lattice translation that can bring an image within dmax is tried (those
// that pass |dx_m| / a*_m <= dmax on each axis). A list whose natoms is above
// the atoms it holds sets the error pair and nothing is searched.
//
// calc_dist_angle: operators 1..num_reduced_ops, with the centrosymmetric
// ones after them (centre_kind 0 or 2), and the centring vectors. Clears the
// error pair, sizes coord_info (allocate_coordination_type with the general
// multiplicity) and fills Coord_Num, N_Cooatm and Dist. With a positive lun
// it prints the distances of each atom and, when dangl > 0.001, the angles
// between its neighbours closer than dangl. More than Max_Coord neighbours
// around an atom set the error pair (" => Too many distances around atom: ")
// and stop the search, that atom's count being Max_Coord + 1.
void calc_dist_angle(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                     const crystallographic_symmetry::spacegroup_type& spg,
                     const atom_module::atom_list_type& atoms, std::optional<int> lun = std::nullopt);
// The distance listing of calc_dist_angle on unit lun, every image listed;
// coord_info and the error pair are untouched.
void print_distances(int lun, float dmax, const crystal_types::crystal_cell_type& cell,
                     const crystallographic_symmetry::spacegroup_type& spg,
                     const atom_module::atom_list_type& atoms);
// Fills Coord_Num, N_Cooatm, N_Sym and Dist of coord_info, allocated
// beforehand, with operators 1..multiplicity and no centring loop; prints
// nothing. Clears the error pair. A table sized for fewer atoms than the
// list, or an atom with more neighbours than Max_Coord or than max_coor,
// sets the error pair and stops the search; the atom's count is then the
// number stored.
void set_tdist_coordination(int max_coor, float dmax, const crystal_types::crystal_cell_type& cell,
                            const crystallographic_symmetry::spacegroup_type& spg,
                            const atom_module::atom_list_type& atoms);

// The search with standard uncertainties: operators 1..multiplicity, no
// centring loop. Clears the error pair and sizes coord_info as
// calc_dist_angle does; fills Coord_Num, N_Cooatm, N_Sym, Dist and S_Dist,
// the uncertainties from those of the cell and of the coordinates
// (distance_and_sigma with the derivatives of the cell's own Cartesian
// frame). With a positive lun it prints distances and, when dangl > 0.001,
// angles with their uncertainties. With lun_cons it writes the candidate
// distance and angle restraints to the file "TSLB_Restraints.tpcr" on that
// unit (created anew, closed at the end; a file that cannot be opened is
// reported through the error pair after the search). Too many neighbours:
// as calc_dist_angle, the restraint file closed without its summary.
void calc_dist_angle_sigma(float dmax, float dangl, const crystal_types::crystal_cell_type& cell,
                           const crystallographic_symmetry::spacegroup_type& spg,
                           const atom_module::atom_list_type& atoms,
                           std::optional<int> lun = std::nullopt,
                           std::optional<int> lun_cons = std::nullopt);

// ------------------------------------------------------------ point lists
// A one-index array counting from 1 whose capacity is fixed when it is
// allocated.
template <class T>
using point_array = fortio::allocatable_vector<T>;

inline constexpr std::size_t point_name_len = 12;

// A named list of points: num_points in use, for point i (1..num_points) its
// name nam(i) (12 characters), its tag p(i) (the orbit number after
// set_orbits_inlist) and its fractional coordinates x(i).
struct point_list_type {
  int num_points = 0;
  point_array<std::string> nam;
  point_array<int> p;
  point_array<rvec3> x;
};

// Prepares a list for n points: each array not yet allocated gets room for
// n (an allocated one keeps its size); num_points = 0, names blank, tags and
// coordinates zero. ier = 0 on success, 1 for n <= 0 (nothing done), 2 when
// the memory cannot be had.
void allocate_point_list(int n, point_list_type& pl, int& ier);
// Releases the arrays; num_points is left as it is.
void deallocate_point_list(point_list_type& pl);

// Sets the tag of every point to the number of its orbit in the group
// (points whose difference from an image of an earlier point is a lattice
// translation share its number), numbered in order of first appearance. A
// count above the capacity of the list sets the error pair and changes
// nothing.
void set_orbits_inlist(const crystallographic_symmetry::spacegroup_type& spg, point_list_type& pl);

// The distinct points of pl in the cell whose axes are the rows of trans
// (in terms of the old axes) with origin ox (old fractional coordinates),
// reduced into [0, 1), into npl; each named after its point with "_" and its
// number in npl. ifail = 1 for a singular trans (npl untouched); ifail = 2
// when npl has no room for all of them (the error pair set, npl holding
// the points that fitted) or pl counts more points than it holds.
void get_transf_list(const rmat3& trans, const rvec3& ox, const point_list_type& pl,
                     point_list_type& npl, int& ifail);

// ------------------------------------------------- distances in the cell
// The neighbours of every atom of the cell record ac (names noms, positions
// xyz) by lattice and centring translations only, at 0.001 <= d <= dmax:
// neighb, neighb_atom, distance and trans (lattice plus centring
// translation), and the distinct distances (ddist, ddlab, ndist; within
// 0.001 A and for the same pair of names in either order a distance is not
// new). Clears the error pair first. More than 3 nint(0.74048 (dmax/1.1)^3)
// neighbours around an atom, or more than the record has room for (per atom
// or distinct), set the error pair ("Too many connected atoms! in sub.
// P1_dist") and stop the search; what was stored stays. With a positive lun
// the distances of each atom are printed, then the neighbour matrix (the
// number of neighbours of atom i that are images of atom k).
void p1_dist(float dmax, const crystal_types::crystal_cell_type& cell,
             const crystallographic_symmetry::spacegroup_type& spg, atom_module::atoms_cell_type& ac,
             std::optional<int> lun = std::nullopt);

}  // namespace geom_calculations
