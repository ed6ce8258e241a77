// four_parametros: the whole state of one run of the Fourier program, the
// block fourier_state, and its constants. Every step of the program reads and
// writes this one block; the steps take no arguments and report through err.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_reflct_util.h"
#include "TSLB_symmetry.h"

namespace four_parametros {

inline constexpr std::string_view release = "04.04";
inline constexpr std::string_view version_text = "(Version:Windows 9X/NT/2K/XP)   ";  // 32

// Capacities. The reflection list and the atom list are fixed tables; the
// peak count, the grid axes and the map size are bounded so that a control
// file can never ask for more than the arrays and the file records hold.
inline constexpr int max_reflections = 100000;
inline constexpr int max_atoms = 800;
inline constexpr int max_peaks = 10000;
inline constexpr int max_grid_axis = 1 << 20;
inline constexpr long long max_map_points = 1LL << 25;
inline constexpr std::size_t name_len = 150;
inline constexpr std::size_t title_len = 80;

// Units of the text files.
inline constexpr int lun_inp = 21;  // control file
inline constexpr int lun_out = 22;  // listing
inline constexpr int lun_fou = 23;  // reflection file
inline constexpr int lun_atm = 24;  // atom file
inline constexpr int lun_pks = 25;  // peaks file

// Column slots of columns (h, k, l, Fobs, Fcal, sigma, phase, A, B).
enum column_slot { col_h, col_k, col_l, col_fobs, col_fcal, col_sigma, col_phase, col_a, col_b };

// One reflection is the library's reflection_type; the six words that the
// library reserves hold, in this order, the weight, the phase in degrees, A,
// B and the Fourier coefficient (real part, imaginary part).
using reflections_utilities::reflection_type;
inline float& weight(reflection_type& r) { return r.reserved[0]; }
inline float& phase(reflection_type& r) { return r.reserved[1]; }
inline float& part_a(reflection_type& r) { return r.reserved[2]; }
inline float& part_b(reflection_type& r) { return r.reserved[3]; }
inline float& coef_re(reflection_type& r) { return r.reserved[4]; }
inline float& coef_im(reflection_type& r) { return r.reserved[5]; }
inline float weight(const reflection_type& r) { return r.reserved[0]; }
inline float phase(const reflection_type& r) { return r.reserved[1]; }
inline float part_a(const reflection_type& r) { return r.reserved[2]; }
inline float part_b(const reflection_type& r) { return r.reserved[3]; }
inline float coef_re(const reflection_type& r) { return r.reserved[4]; }
inline float coef_im(const reflection_type& r) { return r.reserved[5]; }

// Per peak: x, y, z (fractional), site occupancy, density.
using peak_row = std::array<float, 5>;

struct fourier_state {
  bool err = false;  // error flag of the current step

  std::string input_file = std::string(name_len, ' ');
  std::string listing_file = std::string(name_len, ' ');
  std::string reflection_file = std::string(name_len, ' ');
  std::string atom_file = std::string(name_len, ' ');
  std::string peaks_file = std::string(name_len, ' ');
  std::string binary_file = std::string(name_len, ' ');

  int cell_given = 0;
  int spacegroup_given = 0;
  int grid_given = 0;
  int atoms_given = 0;
  int synthesis_given = 0;
  int limits_given = 0;
  int peaks_requested = 0;
  int data_files = 0;  // 1 reflection file, 2 atom file, 3 both
  int binary_requested = 0;
  int format_given = 0;
  int list_option = 0;  // 1 atoms in the cell, 2 distances, 3 both
  std::array<int, 9> columns{};

  float cpu_start = 0.0f;
  float cpu_end = 0.0f;

  std::string title = std::string(title_len, ' ');
  std::string short_title = std::string(title_len, ' ');

  crystal_types::crystal_cell_type cell;
  std::string spacegroup_symbol = std::string(20, ' ');
  crystallographic_symmetry::spacegroup_type spacegroup;

  int nref = 0;
  std::array<int, 6> hkl_limits{};  // hmin, hmax, kmin, kmax, lmin, lmax
  float smin = 0.0f;
  float smax = 0.0f;
  float nsig = 0.0f;
  int smax_given = 0;  // a refl line set smax
  std::vector<reflection_type> reflections;  // at most max_reflections

  atom_module::atom_list_type atoms;

  int synthesis_type = 1;
  std::array<int, 3> grid{};
  int reflections_used = 0;
  float f000 = 0.0f;
  float scale = 1.0f;
  float rho_min = 0.0f, rho_max = 0.0f, rho_average = 0.0f, rho_sigma = 0.0f;
  std::array<float, 6> map_box{};  // x lower, x upper, y lower, y upper, z lower, z upper
  std::array<float, 3> map_step{};
  std::vector<float> rho;  // Nx*Ny*Nz, first index fastest; empty when not allocated

  crystal_types::rmat3 transform_matrix{};

  int npeaks = 0;
  int npeaks_found = 0;
  float dmin = 1.0f;
  float dmax = 2.5f;
  std::vector<peak_row> peaks;  // empty when not allocated

  // An output that could not be written (the peaks file, or the rename of a
  // finished file): the run goes on, but ends in error.
  bool output_failed = false;
};

// A run's state is a fourier_state object that fourier_main creates and
// passes to each step.

}  // namespace four_parametros
