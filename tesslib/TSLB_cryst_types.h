// Tesslib module crystal_types: the crystal cell record and its metrics, the
// crystal-to-Cartesian matrices and their derivatives, Cartesian vectors and
// rotations, the printed cell report, the conversions between the three forms
// of an anisotropic displacement tensor (B_ij, U_ij, beta_ij), the equivalent
// isotropic U, the change of setting of a cell and its crystal family.
//
// Conventions of this module
// - Vectors are std::array<float, 3>; a 3x3 matrix is rmat3, m[i][j] being
//   element (i+1, j+1) (row-major in memory, which math_gen views accept).
//   The byte image of a record stores matrices by columns whatever the
//   in-memory order (see write_image).
// - Displacement tensors are std::array<float, 6> in the order
//   (11, 22, 33, 12, 13, 23).
// - Angles at the interfaces are in degrees, except the derivatives of
//   get_deriv_orth_cell, taken with respect to angles in radians.
// - Optional inputs are std::optional (std::nullopt when absent), except the
//   optional cell of rot_matrix, which is a pointer (nullptr when absent).
//   Of a frame letter or a convention text only the leading characters named
//   below are looked at.
// - Output texts (get_cryst_family) keep the length they have on entry, the
//   result being blank-padded or cut to it; an empty text on entry receives
//   the result at its natural length.
// - Error pair err_crys / err_crys_mess (150 characters, blank-padded),
//   cleared by init_err_crys and on entry to set_crystal_cell.
// - Single-threaded: the error pair is module data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crystal_types {

using rvec3 = std::array<float, 3>;
using rvec6 = std::array<float, 6>;
using rmat3 = std::array<std::array<float, 3>, 3>;
// Derivatives of the crystal-to-Cartesian matrix: d[k][i][j] is the
// derivative of element (i+1, j+1) with respect to parameter k+1 of
// (a, b, c, alpha, beta, gamma).
using rmat3_deriv = std::array<rmat3, 6>;

// ---------------------------------------------------------------- the cell
struct crystal_cell_type {
  rvec3 cell{};         // a, b, c (angstrom)
  rvec3 ang{};          // alpha, beta, gamma (degrees)
  rvec3 cell_std{};     // standard uncertainties of a, b, c
  rvec3 ang_std{};      // standard uncertainties of alpha, beta, gamma
  rvec3 rcell{};        // a*, b*, c* (1/angstrom)
  rvec3 rang{};         // alpha*, beta*, gamma* (degrees)
  rmat3 GD{};           // direct metric tensor (angstrom^2)
  rmat3 GR{};           // reciprocal metric tensor (1/angstrom^2)
  rmat3 Cr_Orth_cel{};  // Cartesian (angstrom) = Cr_Orth_cel x fractional
  rmat3 Orth_Cr_cel{};  // inverse of Cr_Orth_cel
  float cell_vol = 0.0f;   // angstrom^3
  float rcell_vol = 0.0f;  // 1/angstrom^3
  // Cartesian frame: 'A' (x along a, z along c*) or 'C' (z along c, x along
  // a*). Any letter other than A/a stands for the C frame.
  char cart_type = 'C';
};

// Byte image of a cell, as the Fourier program's binary map file stores it:
// 228 bytes, little-endian IEEE single reals, fields in declaration order,
// matrices by columns (element (i, j) at the field's offset + 4*((i-1) +
// 3*(j-1))), cart_type at 224 and three padding bytes (written as zeros,
// ignored on reading).
inline constexpr std::size_t crystal_cell_image_size = 228;
void write_image(const crystal_cell_type& cell, std::span<std::uint8_t, crystal_cell_image_size> out);
std::array<std::uint8_t, crystal_cell_image_size> write_image(const crystal_cell_type& cell);
void read_image(std::span<const std::uint8_t, crystal_cell_image_size> in, crystal_cell_type& cell);

// ---------------------------------------------------------------- error pair
extern bool err_crys;
extern std::string err_crys_mess;  // 150 characters, blank-padded
inline constexpr std::size_t err_crys_mess_len = 150;

void init_err_crys();

// ------------------------------------------------------ cell and metrics
// Builds the cell from lengths and angles. Angles below 1.0E-5 become 90.
// The uncertainties are stored only when both are given (otherwise both are
// zero). cartype: the frame letter, first character only ('A'/'a' selects
// the A frame; absent means 'C'); an empty text counts as a blank. When the
// crystal-to-Cartesian matrix cannot be inverted, err_crys is set
// (" Bad cell parameters") and GD, GR keep their previous contents.
void set_crystal_cell(const rvec3& cellv, const rvec3& angl, crystal_cell_type& celda,
                      std::optional<std::string_view> cartype = std::nullopt,
                      std::optional<rvec3> cell_sig = std::nullopt,
                      std::optional<rvec3> ang_sig = std::nullopt);

// Reciprocal lengths and angles (degrees) and the two volumes.
void recip(const rvec3& a, const rvec3& ang, rvec3& ar, rvec3& angr, float& vol, float& volr);

// Metric tensor of lengths and angles (degrees).
rmat3 metrics(const rvec3& a, const rvec3& ang);

// Crystal-to-Cartesian matrix in the A frame (cartype starting with 'A' or
// 'a') or the C frame (anything else, or absent).
void get_cryst_orthog_matrix(const rvec3& cellv, const rvec3& ang, rmat3& crystort,
                             std::optional<std::string_view> cartype = std::nullopt);

// Derivatives of the crystal-to-Cartesian matrix of the chosen frame, built
// from the cell's lengths and angles, with respect to a, b, c, alpha, beta,
// gamma (angles in radians).
void get_deriv_orth_cell(const crystal_cell_type& cellp, rmat3_deriv& de_orthcell,
                         std::optional<std::string_view> cartype = std::nullopt);

// Cartesian components (angstrom) of a vector given by direct ("D"/"d":
// fractional) or reciprocal ("R"/"r": on a*, b*, c*) components. Any other
// code gives the zero vector.
rvec3 cart_vector(std::string_view code, const rvec3& v, const crystal_cell_type& celda);
// The same divided by its length (a zero vector is returned as it is).
rvec3 cart_u_vector(std::string_view code, const rvec3& v, const crystal_cell_type& celda);

// Right-handed rotation by phi degrees about an axis, in Cartesian
// components. With a cell the axis holds crystal components. An axis of
// length below the smallest normal float stands for z.
rmat3 rot_matrix(const rvec3& u, float phi, const crystal_cell_type* celda = nullptr);

// Prints the cell report on a unit (6, standard output, when absent).
void write_crystal_cell(const crystal_cell_type& celda, std::optional<int> lun = std::nullopt);

// ------------------------------------------------ displacement parameters
// beta_ij = 0.25 B_ij a_i* a_j*, beta_ij = 2 pi^2 U_ij a_i* a_j*, and back;
// U = B / (8 pi^2) and B = 8 pi^2 U need no cell.
rvec6 convert_b_betas(const rvec6& b, const crystal_cell_type& cell);
rvec6 convert_b_u(const rvec6& b);
rvec6 convert_betas_b(const rvec6& beta, const crystal_cell_type& cell);
rvec6 convert_betas_u(const rvec6& beta, const crystal_cell_type& cell);
rvec6 convert_u_b(const rvec6& u);
rvec6 convert_u_betas(const rvec6& u, const crystal_cell_type& cell);

// Equivalent isotropic U (angstrom^2) of a U_ij tensor.
float u_equiv(const crystal_cell_type& cell, const rvec6& th_u);

// ------------------------------------------------- settings and family
// The cell on new axes. With a convention text whose first two characters
// are exactly "it" or "IT", the columns of mat give the new axes in terms of
// the old ((a', b', c') = (a, b, c) mat); otherwise its rows do. The new
// cell is built in the C frame without uncertainties.
void change_setting_cell(const crystal_cell_type& cell, const rmat3& mat, crystal_cell_type& celln,
                         std::optional<std::string_view> matkind = std::nullopt);

// Crystal family, its symbol and the crystal system that the cell's
// parameters suggest in the setting given (tolerance 1.0E-4 on lengths in
// angstrom and angles in degrees):
//   alpha = beta = gamma = 90: "Cubic" (a = b = c), "Tetragonal" (a = b != c)
//     or "Orthorhombic" (any other lengths);
//   alpha = beta = 90, gamma = 120, a = b: "Hexagonal", system "Hexagonal";
//   a = b = c, alpha = beta = gamma != 90: "Hexagonal", system "Trigonal";
//   exactly two angles of 90 (any unique axis): "Monoclinic";
//   anything else: "Triclinic".
// Symbols "c", "t", "o", "h", "m", "a". A set of parameters that is no cell
// (a length not above zero, an angle outside (0, 180), a value that is not a
// number) sets err_crys (" Error obtaining Crystal Familiy") and leaves the
// texts blank. The error pair is not cleared on success.
void get_cryst_family(const crystal_cell_type& cell, std::string& car_family, std::string& car_symbol,
                      std::string& car_system);

// The first thing that keeps six numbers (a, b, c, alpha, beta, gamma) from
// being a cell. The numbers are taken in order, each checked as finite and
// then as a positive edge or an angle below 180 degrees; then the angles
// together: a sum of 360 or more, or one at or above the sum of the other
// two, closes no cell. With the metric check, the angles must also enclose
// a volume (1 - cos2a - cos2b - cos2g + 2 cosa cosb cosg above 1.0E-6) and
// the cell's volume and reciprocal metric must be finite and positive in
// single precision. Each reader words the fault in its own listing.
struct cell_fault_found {
  enum class kind {
    none,
    not_finite,             // number `index` is an infinity or not a number
    not_positive_edge,      // edge `index` is zero or negative
    angle_out_of_range,     // angle `index` is outside the range the rules allow
    angles_reach_360,       // the three angles add up to 360 or more
    angle_not_below_others, // angle `index` is not below the sum of the other two
    no_volume,              // (metric check) the angles enclose no volume
    volume_out_of_range,    // (metric check) `volume` or the reciprocal metric is not finite and positive
  };
  kind what = kind::none;
  int index = -1;       // 0-5: which of the six numbers
  float volume = 0.0f;  // the volume, for volume_out_of_range
  explicit operator bool() const { return what != kind::none; }
};

struct cell_rules {
  // An angle of 0 up to 1.0E-5 stands for 90, as in set_crystal_cell (angles
  // lie in [0, 180)); otherwise every angle lies in (0, 180).
  bool small_angle_is_right = true;
  bool metric_check = false;
};

cell_fault_found find_cell_fault(std::span<const float, 6> p, cell_rules rules = {});

// find_cell_fault with the default rules, worded for the listings of the
// readers of free-format cells ("b = -5.00000 is not a positive cell edge");
// empty when the numbers make a cell.
std::string cell_fault(std::span<const float, 6> p);

}  // namespace crystal_types
