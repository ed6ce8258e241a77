// Tesslib module maps_calculations: statistics, peak search and resampling of
// a three-dimensional map held on a periodic grid over one unit cell.
//
// Conventions of this module
// - A map is a span of Nx*Ny*Nz single-precision values with its grid
//   (Nx, Ny, Nz), first index fastest: the value with indices (i, j, k),
//   counted from 1, is rho[(i-1) + Nx*((j-1) + Ny*(k-1))] and belongs to the
//   fractional point ((i-1)/Nx, (j-1)/Ny, (k-1)/Nz). The map is periodic:
//   index 0 means N and N + 1 means 1 on every axis. A span whose size is not
//   the product of the grid is refused through the error pair.
// - A peak is atom_module::peak_type: x, y, z (fractional) and the map value.
// - All map arithmetic is single precision.
// - Error pair err_maps / err_maps_mess (150 characters, blank-padded),
//   cleared by init_err_maps and on entry to statistic_map and search_peaks.
//   Nothing is printed.
// - Single-threaded: the error pair and the scaled map of the search are
//   module data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_symmetry.h"

namespace maps_calculations {

using grid3 = std::array<int, 3>;
using atom_module::peak_type;

// ---------------------------------------------------------------- error pair
extern bool err_maps;
extern std::string err_maps_mess;  // 150 characters, blank-padded
inline constexpr std::size_t err_maps_mess_len = 150;

void init_err_maps();

// ---------------------------------------------------------------- statistics
// Largest and smallest value, average and sigma (square root of the variance
// when it exceeds 1.0E-4, else 0), with single-precision sums. A grid with a
// zero dimension sets "Any dimension on Rho is zero" and leaves the results.
void statistic_map(std::span<const float> rho, const grid3& grid, float& rmax, float& rmin,
                   float& average, float& sigma);

// ---------------------------------------------------------------- peak search
// The highest maxima of the map in the asymmetric-unit box of the group.
// count: on entry the number wanted (at most peaks.size()), on return the
// number found; the list is zeroed first. The map is scaled to integers of
// magnitude up to 1000 (of |rho| when absolute is given and not 0); the peaks
// come in bands of falling height (10/1000 of the largest magnitude each) and
// in the scan order z, y, x within a band. Each keeps the signed map value at
// its grid point and its position refined by a log-quadratic fit, moved into
// the asymmetric unit; a maximum within 0.25 angstrom of a listed peak (under
// any operator, modulo lattice translations) is not listed again.
void search_peaks(std::span<const float> rho, const grid3& grid,
                  const crystallographic_symmetry::spacegroup_type& spg,
                  const crystal_types::crystal_cell_type& cell, int& count,
                  std::span<peak_type> peaks, std::optional<int> absolute = std::nullopt);

// The refined fractional position, in [0, 1), of the maximum at (i, j, k)
// (counted from 1) of an integer map: the 19-point log-quadratic fit, its
// offset dropped when it exceeds one grid step on an axis or when the fit has
// no solution (zero determinant).
std::array<float, 3> peak_position(std::span<const int> map, const grid3& grid, int i, int j,
                                   int k);

// Offers a peak to the list peaks(1..count): its image in the asymmetric unit
// is appended (count + 1) unless some operator brings a listed peak within
// 0.25 angstrom of it, lattice translations included; a full list is left as
// it is.
void peak_list(const peak_type& peak, const crystallographic_symmetry::spacegroup_type& spg,
               const crystal_types::crystal_cell_type& cell, int& count,
               std::span<peak_type> peaks);

// ---------------------------------------------------------------- resampling
// The map over the box (xmin, xmax, ymin, ymax, zmin, zmax), interpolated
// trilinearly on (Nx+1) x (Ny+1) x (Nz+1) points, first index fastest; for the
// unit cell itself the map closed by its periodic face. ext must hold
// (Nx+1)*(Ny+1)*(Nz+1) values.
void load_extendedmap(std::span<const float> rho, const grid3& grid,
                      const std::array<float, 6>& box, std::span<float> ext);

// The section of np1 x np2 points (first index fastest) on a lattice plane:
// plane 1 u along x, v along y, layer along z; plane 2 u along y, v along z,
// layer along x; plane 3 u along z, v along x, layer along y. The layer
// counts from 1 and is periodic (0 means N, N + 1 means 1). limits are umin,
// vmin, umax, vmax; an axis of one point takes its lower limit. The section
// must hold np1*np2 values; another plane code leaves it zero.
void load_section(std::span<const float> rho, const grid3& grid, int plane, int layer,
                  const std::array<float, 4>& limits, int np1, int np2,
                  std::span<float> section);

// ---------------------------------------------------------- binary map file
// A binary map file is a sequence of unformatted sequential records: the
// title (title_width characters), the release text, the cell image, the
// group's symbol (20 characters) with the group image, the atom count, the
// atom images, the names record (four file names of 150 characters, nine
// column numbers, the list option, dmin, dmax), the synthesis record (F000,
// scale, kind, smin, smax, nsig, peaks found), the grid record (grid, map
// minimum and maximum, box, steps) and the statistics (average, sigma), then
// one record per (i, j) column of the map. The defaults are those of a map
// that no Fourier synthesis made.
struct map_file_names {
  std::array<std::string_view, 4> files{};  // input, binary, reflections, atoms
  std::array<int, 9> columns{};
  int list_option = 0;
  float dmin = 2.0f, dmax = 2.0f;
};

struct map_file_synthesis {
  float f000 = 0.0f, scale = 0.0f;
  int kind = 1;
  float smin = 0.0f, smax = 1.0f, nsig = 2.0f;
  int peaks_found = 0;
};

struct map_file_grid {
  grid3 grid{};
  float rho_min = 0.0f, rho_max = 0.0f;
  std::array<float, 6> box{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};  // x lower, x upper, y lower, ...
  std::array<float, 3> step{};
  float average = 0.0f, sigma = 0.0f;
};

// The images of atoms 1..natoms of a list, one after the other.
std::vector<std::uint8_t> atom_images(const atom_module::atom_list_type& list);

// Writes the records of a binary map file up to its columns; the atom record
// holds atom_images as given (its count need not be atom_count).
void write_map_head(std::ostream& out, std::string_view title, std::size_t title_width,
                    std::string_view release, const crystal_types::crystal_cell_type& cell,
                    std::string_view group_symbol,
                    const crystallographic_symmetry::spacegroup_type& group, int atom_count,
                    std::span<const std::uint8_t> atom_images, const map_file_names& names,
                    const map_file_synthesis& synthesis, const map_file_grid& grid);

}  // namespace maps_calculations
