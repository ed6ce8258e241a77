// Binary map files of the maps_calculations module: the records before the
// columns, shared by every program that writes such a map.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "TSLB_maps.h"
#include "fortio_binary.h"

namespace maps_calculations {

namespace {

using record = std::vector<std::uint8_t>;

// Record framing is left to fortio, so each call here produces one sequential record and the
// builders below deal only in payload bytes.
void put(std::ostream& out, const record& r) { fortio::write_sequential_record(out, r); }

}  // namespace

// A negative natoms counts as zero and gives an empty buffer. Atoms are numbered from 1 while the
// buffer starts at 0, so atom i fills the slot at (i - 1) * atom_image_size; atom 1 lands at
// offset 0.
std::vector<std::uint8_t> atom_images(const atom_module::atom_list_type& list) {
  const int n = std::max(0, list.natoms);
  record r(static_cast<std::size_t>(n) * atom_module::atom_image_size);
  for (int i = 1; i <= n; ++i)
    atom_module::write_image(list.atom(i), std::span<std::uint8_t, atom_module::atom_image_size>(
                                               r.data() + static_cast<std::size_t>(i - 1) * atom_module::atom_image_size,
                                               atom_module::atom_image_size));
  return r;
}

// Ten records go out in a fixed order: title, release, cell, space group, atom count, atom images,
// names, synthesis, grid and statistics. Sequential records carry no tag saying which is which, so
// a reader depends on this order and on the sizes below. atom_count is written as passed, not
// derived from the size of atoms.
void write_map_head(std::ostream& out, std::string_view title, std::size_t title_width,
                    std::string_view release, const crystal_types::crystal_cell_type& cell,
                    std::string_view group_symbol,
                    const crystallographic_symmetry::spacegroup_type& group, int atom_count,
                    std::span<const std::uint8_t> atoms, const map_file_names& names,
                    const map_file_synthesis& synthesis, const map_file_grid& grid) {
  put(out, fortio::text_record(title, title_width));
  put(out, fortio::text_record(release, release.size()));
  {
    const auto img = crystal_types::write_image(cell);
    put(out, record(img.begin(), img.end()));
  }
  {
    // One record holds both parts: the symbol takes bytes 0 to 19, and the group image starts at
    // byte 20.
    record r(20 + crystallographic_symmetry::spacegroup_image_size);
    fortio::le_writer(std::span<std::uint8_t>(r.data(), 20)).text(group_symbol, 20);
    crystallographic_symmetry::write_image(
        group, std::span<std::uint8_t, crystallographic_symmetry::spacegroup_image_size>(
                   r.data() + 20, crystallographic_symmetry::spacegroup_image_size));
    put(out, r);
  }
  {
    record r(4);
    fortio::le_writer(r).i32(atom_count);
    put(out, r);
  }
  fortio::write_sequential_record(out, atoms);
  {
    constexpr std::size_t name_width = 150;
    // The size is 600 bytes of names, 36 for nine 32-bit columns, 4 for the option and 8 for two
    // floats, 648 in total. A new field needs the sum changed with it.
    record r(4 * name_width + 9 * 4 + 4 + 8);
    fortio::le_writer w(r);
    for (std::string_view f : names.files) w.text(f, name_width);
    w.ints(names.columns);
    w.i32(names.list_option);
    w.f32(names.dmin);
    w.f32(names.dmax);
    put(out, r);
  }
  {
    // Seven four-byte fields make the 28 bytes.
    record r(28);
    fortio::le_writer w(r);
    w.f32(synthesis.f000);
    w.f32(synthesis.scale);
    w.i32(synthesis.kind);
    w.f32(synthesis.smin);
    w.f32(synthesis.smax);
    w.f32(synthesis.nsig);
    w.i32(synthesis.peaks_found);
    put(out, r);
  }
  {
    // The two density limits take 8 of the 56 bytes, leaving 48 for the grid, box and step arrays.
    record r(56);
    fortio::le_writer w(r);
    w.ints(grid.grid);
    w.f32(grid.rho_min);
    w.f32(grid.rho_max);
    w.reals(grid.box);
    w.reals(grid.step);
    put(out, r);
  }
  {
    record r(8);
    fortio::le_writer w(r);
    w.f32(grid.average);
    w.f32(grid.sigma);
    put(out, r);
  }
}

}  // namespace maps_calculations
