// The map model of gmapsyn's viewer: loading binary and ASCII maps into
// map_data, the extended density grid, the ASCII section file, lattice and
// plane sections, point values, rotations, the molecule of the ".enl" file
// and the main-menu states kept across plot mode. Every procedure clears
// error_flag on entry and sets it, with its message, on failure.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "gmapsyn_map_data.h"

namespace gmapsyn_operations {

using gmapsyn_parametros::mat3;
using gmapsyn_parametros::vec3;

// The geometry's tolerance: limits against 0 and 1, coordinates and weights
// snapped to 0, angles against 90 degrees.
inline constexpr float tolerance = 0.0001f;

// ------------------------------------------------------------ map loading --

// The program's run of fourier on input_file (it waits and sets error_flag,
// fourier_done, map_written and binary_file); the loader calls it for an
// input file that has not just been run.
extern std::function<void()> run_fourier;

// Loads the current file (file_kind) for viewing; fourier_run tells that
// fourier has just been run on the current input file. An input file is first
// run through fourier; only a map of that run (map_written) is loaded. An
// ASCII map is first converted into <stem>.bin. Failure sets error_flag.
void prep_plotting(bool fourier_run = false);

// Opens binary_file, resets the view, reads the header, makes the arrays,
// reads the density (building the extended grid) and the peaks, closes it.
void load_binary_map();

// The records of an open binary map file, in this order, each only when the
// one before left error_flag clear.
void read_filebin_head(std::istream& in);
void memory_maps();
void read_filebin_rho(std::istream& in);
void read_filebin_atm_pks(std::istream& in);

// Builds rhonew from rho over map_limits and map_steps (the whole cell is
// copied, a window is resampled), with rho_min, rho_max and true_shape.
void proc_carga();

// The interval of x among the grid points a(m) = (m - 1)/n, m = 1..n: the
// first m with |a - x| <= tolerance or a < x <= m/n; 0 when there is none.
// Computed directly, with the indices of the literal search.
int grid_interval(float x, int n);

// The stored density at a fractional point of the cell (0..1 on each axis):
// trilinear between the grid points around it.
float density_at(const vec3& f);

// The binary map beside an ASCII map: the stem up to its first "." (of the
// file name, not of its folder) followed by ".bin".
std::string ascii_map_binary_name(const std::string& ascii_file);

// -------------------------------------------------------------- ASCII files --

// Writes the ASCII section file ascii_file for the current lattice section.
void fourier_masciisave();
// Converts the ASCII map ascii_file into the binary map binary_file (written
// beside it as a temporary file and renamed over it only when complete).
void asc2bin();

// ------------------------------------------------- sections and point values --

// The cell axes (0 x, 1 y, 2 z) along a section's first, second and third axis for a
// view axis: 1 x, y and z; 2 y, z and x; 3 z, x and y.
std::array<int, 3> section_axes(int view_axis);

vec3 frac2orth(const vec3& f);
vec3 orth2frac(const vec3& o);
void frac2orth(float x, float y, float z, float& X, float& Y, float& Z);
void orth2frac(float X, float Y, float Z, float& x, float& y, float& z);

// Adds layer L (1..N3 + 1) of the current lattice section, resampled on the
// true-shape grid, to dmap; M1 and M2 receive the size of that grid.
void carga_seccion_rec(int L, int& M1, int& M2);

// The density at the point (u, v) of the section or plane grid; nothing when
// the point lies outside that grid.
std::optional<float> calc_point_val(float u, float v);
void calc_point_val(float u, float v, float& value);

// ---------------------------------------------------------------- rotations --

vec3 rota_ox(const vec3& v, float t);
vec3 rota_oy(const vec3& v, float t);
vec3 rota_oz(const vec3& v, float t);
// Into the frame of the plane (its normal along z) and back.
vec3 rotad(const vec3& v);
vec3 rotai(const vec3& v);

// Adds the plane section (one plane, or the stack of a layer sum) to dmap.
void oriented_section();
// Turns the molecule and the mesh vertices by iso_rotation.
void oriented_view();
// The depth colour: 95 at vmin falling to 83 at vmax (89 when vmax = vmin).
int icol(float v, float vmin, float vmax);

// ------------------------------------------------------ molecule and menus --

// Reads the molecule file <codefile>.enl and turns the molecule view on.
void calculate_bonds();
// The molecule's orthogonal coordinates, centred, and the frame around them.
void init_molecular_coord();
// The enabled states of the Edit popup, Plot, Save, Print File and Fourier
// Program, kept across plot mode.
void save_menu_options();
void load_menu_options();

}  // namespace gmapsyn_operations
