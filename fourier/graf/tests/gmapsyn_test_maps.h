// Binary maps of analytic densities for gmapsyn's tests, written through the
// suite's map writer as fourier writes them, and a fresh start of the viewer.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_maps.h"
#include "TSLB_symmetry.h"
#include "fortio_binary.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "winteracter.h"
#include "winteracter_headless.h"

namespace gmapsyn_test {

// The density of tools/make_gmapsyn_reference.py.
inline float analytic(double x, double y, double z) {
  // Integer multiples of x, y and z give the density period 1 along each axis, so a node at 1
  // repeats the node at 0. At the origin the terms are 1, 0, 0.3 cos 0.4 and 0.2, about 1.476 in
  // total.
  const double tau = 2 * std::numbers::pi;
  return static_cast<float>(std::cos(tau * x) + 0.5 * std::sin(tau * (y + 2 * z)) +
                            0.3 * std::cos(tau * (x - y) + 0.4) + 0.2 * std::cos(tau * (x + y + z)));
}

// The three default grid numbers differ, so an exchange of axes changes the shape of the map and
// shows in a comparison.
struct map_spec {
  std::array<int, 3> grid{8, 6, 5};
  std::array<float, 6> cell{5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
  std::string group = "P 1";
  std::vector<std::string> atom_labels{"O1"};
  std::vector<std::string> peak_labels;  // merged list written when not empty
  std::string title = "Analytic test map";
};

// Gives one oxygen atom per label at made-up positions that differ in x alone: the third atom lies
// at (0.3, 0.2, 0.3).
inline atom_module::atom_list_type atom_list(const std::vector<std::string>& labels) {
  atom_module::atom_list_type list;
  atom_module::allocate_atom_list(static_cast<int>(labels.size()), list);
  for (int k = 1; k <= list.natoms; ++k) {
    auto& a = list.atom(k);
    // Atoms count from 1 and labels from 0, hence the shift by one.
    a.lab = labels[static_cast<std::size_t>(k - 1)];
    a.chem_symb = "O";
    a.x = {0.1f * static_cast<float>(k), 0.2f, 0.3f};
    a.occ = 1.0f;
    a.biso = 0.5f;
  }
  return list;
}

// The bytes of a map file of the analytic density.
inline std::string map_bytes(const map_spec& s) {
  std::ostringstream out;
  crystal_types::crystal_cell_type cell;
  crystal_types::set_crystal_cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, cell);
  crystallographic_symmetry::spacegroup_type group;
  crystallographic_symmetry::set_spacegroup(s.group, group);
  const auto atoms = atom_list(s.atom_labels);
  maps_calculations::map_file_names names;
  names.files = {"job.inp", "job.bin", "job.fou", ""};
  // The same column numbers as the reader gives for the line "form h k l fo fc phase"; 0 stands
  // for a column that is not there.
  names.columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  // The last value is the number of merged peaks, so it has to agree with the list written after
  // the density; it is 0 when no such list follows.
  maps_calculations::map_file_synthesis syn{0.0f, 1.0f, 1, 0.0f, 2.0f, 0.0f,
                                            static_cast<int>(s.peak_labels.size())};
  maps_calculations::map_file_grid grid;
  grid.grid = s.grid;
  grid.step = {1.0f / s.grid[0], 1.0f / s.grid[1], 1.0f / s.grid[2]};
  // These four statistics are fixed numbers, not taken from the nodes. The density itself stays
  // within -2 and 2, the sum of its amplitudes, so a test that needs the true range must compute
  // it from the loaded values.
  grid.rho_min = -9.0f;
  grid.rho_max = 9.0f;
  grid.average = 0.25f;
  grid.sigma = 0.75f;
  maps_calculations::write_map_head(out, s.title, 80, "04.04", cell, s.group, group, atoms.natoms,
                                    maps_calculations::atom_images(atoms), names, syn, grid);
  // One record holds a whole column along z, 4 bytes a value: 20 bytes for the default 5 nodes.
  // The buffer is used again for each column.
  std::vector<std::uint8_t> r(4 * static_cast<std::size_t>(s.grid[2]));
  // x is the outer loop, y the inner one and z runs within the record, so the default grid gives 8
  // x 6 = 48 records. Another order would put values at the wrong nodes.
  for (int i = 0; i < s.grid[0]; ++i)
    for (int j = 0; j < s.grid[1]; ++j) {
      fortio::le_writer w(r);
      for (int k = 0; k < s.grid[2]; ++k)
        w.f32(analytic(static_cast<double>(i) / s.grid[0], static_cast<double>(j) / s.grid[1],
                       static_cast<double>(k) / s.grid[2]));
      fortio::write_sequential_record(out, r);
    }
  // The merged list comes after the last density record, as a record with its count and then one
  // with its atoms.
  if (!s.peak_labels.empty()) {
    const auto merged = atom_list(s.peak_labels);
    std::vector<std::uint8_t> c(4);
    fortio::le_writer(c).i32(merged.natoms);
    fortio::write_sequential_record(out, c);
    fortio::write_sequential_record(out, maps_calculations::atom_images(merged));
  }
  return out.str();
}

inline void write_map(const std::string& path, const map_spec& s) {
  // Binary mode keeps bytes equal to a newline as they are. The unnamed stream closes at the end
  // of the statement, so the file can be read as soon as this returns.
  std::ofstream(path, std::ios::binary) << map_bytes(s);
}

// The viewer as at start, with the kit's headless backend afresh and the
// program's main window and menu.
inline void fresh_viewer() {
  // The reset comes before the window is opened, so that the window and its menu belong to the new
  // backend state.
  winteracter::headless::reset();
  winteracter::main_window_options options;
  options.title = "gmapsyn test";
  options.menu = &gmapsyn_resources::main_menu();
  winteracter::open_main_window(options);
  gmapsyn_parametros::gmapsyn_state = {};
  gmapsyn_parametros::fourier_input = {};
  gmapsyn_parametros::view_settings = {};
  gmapsyn_parametros::map_data.map_limits = {};
  gmapsyn_parametros::map_data.map_steps = {};
  gmapsyn_parametros::map_data.rho.release();
  gmapsyn_parametros::map_data.rhonew.release();
  gmapsyn_parametros::molecule_data = {};
  gmapsyn_parametros::iso_data = {};
}

// Loads the map file path as a binary map (file kind 1).
inline void load(const std::string& path) {
  // prep_plotting takes no arguments and finds the file through this state, so both values are set
  // before the call. Callers look at error_flag for the outcome.
  gmapsyn_parametros::gmapsyn_state.file_kind = 1;
  gmapsyn_parametros::gmapsyn_state.binary_file = path;
  gmapsyn_operations::prep_plotting();
}

}  // namespace gmapsyn_test
