// Loading a binary map file into map_data and building the extended grid.
#include "gmapsyn_operations.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_io_mess.h"
#include "TSLB_symmetry.h"
#include "fortio_binary.h"
#include "gmapsyn_initialize.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_resources.h"
#include "gmapsyn_text.h"
#include "winteracter.h"

namespace gmapsyn_parametros {
// The one map in memory: the header reader fills its limits, steps and symmetry, memory_maps sizes
// its arrays, and proc_carga derives rhonew and the density range.
map_data_type map_data;
molecule_data_type molecule_data;
iso_data_type iso_data;
}  // namespace gmapsyn_parametros

namespace gmapsyn_operations {

// Empty until the program assigns it; prep_plotting tests it before the call, because calling an
// empty std::function throws.
std::function<void()> run_fourier;

namespace {

using namespace gmapsyn_parametros;
using record = std::vector<std::uint8_t>;

namespace res = gmapsyn_resources;

// Width in bytes of each of the four file names in the header's files record. It sets the offsets
// of all the fields after them, so it must agree with the program that writes the map.
constexpr std::size_t name_width = 150;

// An empty message sets the flag silently, for failures the user has already been told about. It
// returns void so that callers can write "return fail(...)".
void fail(const std::string& message) {
  gmapsyn_state.error_flag = true;
  if (!message.empty()) io_messages::error_message(message);
}

// Fixed-width text fields are padded at the end with blanks or zero bytes; both are removed, and
// blanks inside the text stay.
std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// What is left of an open file after its read position.
std::uint64_t bytes_left(std::istream& in) {
  // The read position is put back after the end is measured, so the next record is read from where
  // it was. A failed stream gives 0, which makes the size checks refuse.
  const auto here = in.tellg();
  if (!in || here < 0) return 0;
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(here);
  return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

// The next record when it holds at least the given number of bytes.
bool next_record(std::istream& in, record& r, std::uint64_t at_least) {
  // Longer records are accepted and their extra bytes ignored; only a short or unreadable one
  // fails. Callers may then decode the requested bytes without further checks.
  return fortio::read_sequential_record(in, r) && r.size() >= at_least;
}

std::string error_reading(const char* what) { return std::string("Error reading the binary file...(") + what + ")"; }

// The n atom images of a record into a list allocated afresh.
void read_atoms(const record& r, int n, atom_module::atom_list_type& list) {
  // The record must already be known to hold n images, as no length is tested here. Atoms count
  // from 1 and bytes from 0, so atom k starts at (k - 1) images.
  atom_module::allocate_atom_list(n, list);
  for (int k = 1; k <= n; ++k)
    atom_module::read_image(std::span<const std::uint8_t, atom_module::atom_image_size>(
                                r.data() + static_cast<std::size_t>(k - 1) * atom_module::atom_image_size,
                                atom_module::atom_image_size),
                            list.atom(k));
}

}  // namespace

// The search for the dot starts after the last slash, so a dot in a folder name is not taken for
// the stem's end: "maps.d/run.x.asc" gives "maps.d/run.bin", and "run" gives "run.bin".
std::string ascii_map_binary_name(const std::string& ascii_file) {
  const std::string name = gmapsyn_text::trim(ascii_file);
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find('.', start);
  return (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "bin";
}

// ---------------------------------------------------------------- loading --

void prep_plotting(bool fourier_run) {
  auto& s = gmapsyn_state;
  s.error_flag = false;
  switch (s.file_kind) {
    case 0:
      // When the caller has just run fourier, a second run is skipped, but the result flags are
      // still tested below.
      if (!fourier_run) {
        if (!run_fourier) return fail("Fourier cannot be run from here");
        run_fourier();
        if (s.error_flag) return;
      }
      // Only the map this run wrote is the new one; the run has told why
      // there is none.
      if (!s.fourier_done || !s.map_written) return fail("");
      break;
    case 1:
      break;
    case 2:
      // The name must be set before asc2bin, which writes to binary_file; load_binary_map then
      // reads that same file.
      s.binary_file = ascii_map_binary_name(s.ascii_file);
      asc2bin();
      if (s.error_flag) return;
      break;
    default:
      return fail("Unknown kind of file");
  }
  load_binary_map();
  if (s.error_flag) return;
  // A converted map is remembered under its ASCII name, not under that of the binary made from it.
  // This happens only after a successful load, so a failed one leaves map_file alone.
  s.map_file = s.file_kind == 2 ? s.ascii_file : s.binary_file;
  // Fourier is enabled for binary and ASCII maps and disabled for an input file, which has been
  // run by this point.
  winteracter::set_menu_enabled(res::cmd_fourier, s.file_kind != 0);
  for (int id : {res::cmd_plot, res::popup_calc, res::popup_edit, res::cmd_save, res::cmd_printfile})
    winteracter::set_menu_enabled(id, true);
}

void load_binary_map() {
  auto& s = gmapsyn_state;
  s.error_flag = false;
  std::ifstream in(gmapsyn_text::trim(s.binary_file), std::ios::binary);
  if (!in) return fail("Error opening the binary file");
  // Reached only once the file is open, so a name that cannot be opened leaves the current view as
  // it was.
  gmapsyn_initialize::init_var_graf();
  read_filebin_head(in);
  // The order is fixed: memory_maps needs the grid from the header, and the density reader needs
  // the arrays. The peaks come last because their record follows the density.
  if (!s.error_flag) memory_maps();
  if (!s.error_flag) read_filebin_rho(in);
  if (!s.error_flag) read_filebin_atm_pks(in);
}

// Records are read strictly in file order, and the first bad one stops the reading. Fields from
// earlier records have by then replaced the old ones, so the state is whole only when error_flag
// is clear.
void read_filebin_head(std::istream& in) {
  auto& s = gmapsyn_state;
  auto& f = fourier_input;
  auto& m = map_data;
  s.error_flag = false;
  record r;

  if (!next_record(in, r, 80)) return fail(error_reading("Title"));
  f.title = rtrim(fortio::le_reader(r).text(80));

  if (!next_record(in, r, 4)) return fail("Incompatible version Fourier-Gmapsyn - rerun Fourier with *.inp file");

  if (!next_record(in, r, crystal_types::crystal_cell_image_size)) return fail(error_reading("Cell..."));
  crystal_types::read_image(
      std::span<const std::uint8_t, crystal_types::crystal_cell_image_size>(r.data(), crystal_types::crystal_cell_image_size),
      f.cell);

  constexpr std::size_t group_size = crystallographic_symmetry::spacegroup_image_size;
  if (!next_record(in, r, 20 + group_size)) return fail(error_reading("Symmetry..."));
  f.spgr_symbol = rtrim(fortio::le_reader(r).text(20));
  crystallographic_symmetry::read_image(std::span<const std::uint8_t, group_size>(r.data() + 20, group_size),
                                        m.space_group);

  if (!next_record(in, r, 4)) return fail(error_reading("Number of Atoms ..."));
  // The 8 added to the size in the test below covers the two 4-byte length markers around a
  // sequential record. A negative count is refused first, since the cast would turn it into a huge
  // one.
  const std::int32_t n = fortio::le_reader(r).i32();
  // The atoms' record must be in the file before their storage is taken.
  if (n < 0 || static_cast<std::uint64_t>(n) * atom_module::atom_image_size + 8 > bytes_left(in))
    return fail(error_reading("Number of Atoms ..."));

  if (!next_record(in, r, static_cast<std::uint64_t>(n) * atom_module::atom_image_size))
    return fail(error_reading("Atoms information..."));
  read_atoms(r, n, f.atoms);

  // Four names, nine columns, one option and two reals make 600 + 36 + 4 + 8 = 648 bytes.
  if (!next_record(in, r, 4 * name_width + 9 * 4 + 4 + 8)) return fail(error_reading("Files..."));
  {
    fortio::le_reader rd(r);
    s.input_file = rtrim(rd.text(name_width));
    s.binary_file = rtrim(rd.text(name_width));
    f.reflection_file = rtrim(rd.text(name_width));
    f.atom_file = rtrim(rd.text(name_width));
    rd.ints(f.columns);
    f.list_option = rd.i32();
    f.d_min = rd.f32();
    f.d_max = rd.f32();
  }

  if (!next_record(in, r, 28)) return fail(error_reading("Variables..."));
  {
    fortio::le_reader rd(r);
    f.f000 = rd.f32();
    f.scale = rd.f32();
    f.synthesis = rd.i32();
    f.s_min = rd.f32();
    f.s_max = rd.f32();
    f.sigma_cut = rd.f32();
    f.n_peaks = rd.i32();
  }

  // Three integers, two density bounds, six limits and three steps, at four bytes each, make 56.
  if (!next_record(in, r, 56)) return fail(error_reading("Grid size of FFT..."));
  std::array<int, 3> grid{};
  {
    fortio::le_reader rd(r);
    rd.ints(grid);
    m.rho_min = rd.f32();
    m.rho_max = rd.f32();
    rd.reals(m.map_limits);
    rd.reals(m.map_steps);
  }

  if (!next_record(in, r, 8)) return fail(error_reading("Statistics..."));
  {
    fortio::le_reader rd(r);
    m.rho_average = rd.f32();
    m.rho_sigma = rd.f32();
  }
  // A grid whose density records the rest of the file cannot hold is
  // refused before any storage is taken for it.
  const std::uint64_t left = bytes_left(in);
  // The signs are tested first because the casts to unsigned below would turn a negative size into
  // a huge one.
  bool fits = grid[0] > 0 && grid[1] > 0 && grid[2] > 0;
  if (fits) {
    const std::uint64_t records = static_cast<std::uint64_t>(grid[0]) * static_cast<std::uint64_t>(grid[1]);
    // One record holds a row along the third axis: four bytes a value plus 8 for its markers. A 10
    // x 20 x 30 grid needs 200 records of 128 bytes, 25600 in all. Dividing left by each, rather
    // than multiplying, cannot overflow.
    const std::uint64_t each = 4 * static_cast<std::uint64_t>(grid[2]) + 8;
    fits = records <= left / each;
  }
  if (!fits) return fail(error_reading("Grid size of FFT..."));
  // Stored only after the check, because memory_maps and the density reader size their work from
  // it.
  f.grid = grid;
}

// Arrays of the right shape are reused with their old values, which the density reader and
// proc_carga then overwrite. Others are released before the new ones are taken, so the old and new
// versions of an array are not held together.
void memory_maps() {
  auto& m = map_data;
  const auto& g = fourier_input.grid;
  gmapsyn_state.error_flag = false;
  try {
    if (m.rho.allocated() && m.rho.n != g) m.rho.release();
    if (!m.rho.allocated()) {
      m.rho.v.assign(static_cast<std::size_t>(g[0]) * static_cast<std::size_t>(g[1]) * static_cast<std::size_t>(g[2]),
                     0.0f);
      // The shape is recorded after the storage is obtained, so a failed allocation does not leave
      // the new shape on an array without values.
      m.rho.n = g;
    }
    // One more point on each axis than rho, so that the extended grid includes both ends of the
    // range.
    const std::array<int, 3> g1{g[0] + 1, g[1] + 1, g[2] + 1};
    if (m.rhonew.allocated() && m.rhonew.n != g1) m.rhonew.release();
    if (!m.rhonew.allocated()) {
      m.rhonew.v.assign(
          static_cast<std::size_t>(g1[0]) * static_cast<std::size_t>(g1[1]) * static_cast<std::size_t>(g1[2]), 0.0f);
      m.rhonew.n = g1;
    }
  } catch (const std::bad_alloc&) {
    // Both arrays go, even if only the second failed, so that no half-built pair remains.
    m.rho.release();
    m.rhonew.release();
    fail("Not enough memory for the density map");
  } catch (const std::length_error&) {
    m.rho.release();
    m.rhonew.release();
    fail("Not enough memory for the density map");
  }
}

// The third index runs fastest, within a record; the second changes from record to record and the
// first slowest. proc_carga runs only after every row has been read, as it needs the complete
// grid.
void read_filebin_rho(std::istream& in) {
  auto& m = map_data;
  const auto& g = fourier_input.grid;
  gmapsyn_state.error_flag = false;
  record r;
  for (int i = 1; i <= g[0]; ++i)
    for (int j = 1; j <= g[1]; ++j) {
      if (!next_record(in, r, 4 * static_cast<std::uint64_t>(g[2]))) return fail(error_reading("Density Map..."));
      fortio::le_reader rd(r);
      for (int k = 1; k <= g[2]; ++k) m.rho(i, j, k) = rd.f32();
    }
  proc_carga();
}

void read_filebin_atm_pks(std::istream& in) {
  auto& f = fourier_input;
  gmapsyn_state.error_flag = false;
  // Without a peak search the atoms from the header stay in the list; otherwise the peaks take
  // their place.
  if (f.n_peaks <= 0) return;
  record r;
  if (!next_record(in, r, 4)) return fail(error_reading("Number of Peaks ..."));
  const std::int32_t n = fortio::le_reader(r).i32();
  if (n < 0 || static_cast<std::uint64_t>(n) * atom_module::atom_image_size + 8 > bytes_left(in))
    return fail(error_reading("Number of Peaks ..."));
  if (!next_record(in, r, static_cast<std::uint64_t>(n) * atom_module::atom_image_size))
    return fail(error_reading("Peaks information..."));
  atom_module::deallocate_atom_list(f.atoms);
  read_atoms(r, n, f.atoms);
}

// ------------------------------------------------------- the extended grid --

namespace {

// The literal predicate of the interval search on the points (m - 1)/n.
bool in_interval(float x, int m, int n) {
  // The division is done in float, and the outcome at a grid point depends on that rounding, so a
  // change of precision can move a point to the neighbouring interval.
  const float a = static_cast<float>(m - 1) / static_cast<float>(n);
  const float b = static_cast<float>(m) / static_cast<float>(n);
  return std::fabs(a - x) <= tolerance || (a < x && x <= b);
}

// A coordinate brought into the cell: the snaps to 0 and 1, then a periodic
// reduction of whatever lies outside 0..1.
float into_cell(float x) {
  // The snaps come before the reduction so that 1.00005 becomes 1 and stays at the upper end,
  // rather than wrapping to nearly 0.
  if (std::fabs(x) <= tolerance) return 0.0f;
  if (std::fabs(x - 1.0f) <= tolerance) return 1.0f;
  if (x >= 0.0f && x <= 1.0f) return x;
  // floor also handles negative values: -0.25 gives -0.25 + 1 = 0.75, and 1.25 gives 0.25. The
  // result can again lie within the tolerance of an end, hence the second pair of snaps.
  float r = x - std::floor(x);
  if (std::fabs(r) <= tolerance) return 0.0f;
  if (std::fabs(r - 1.0f) <= tolerance) return 1.0f;
  return r;
}

// The value on an axis is (1 - t) times that at i0 plus t times that at i1; both indices count
// from 1.
struct axis_weights {
  int i0 = 1, i1 = 1;
  float t = 0.0f;
};

// Indices (1..n, n + 1 wrapped to 1) and fraction of x on an axis of n points.
axis_weights axis_at(float x, int n) {
  axis_weights w;
  int m = grid_interval(x, n);
  int lo = m, hi = m + 1;
  // When no interval is found, both indices end up as 1. The weights 1 - t and t then fall on the
  // same point, so t has no effect beyond rounding.
  if (m == 0) lo = hi = n + 1;
  const int n1 = n + 1;
  lo %= n1;
  hi %= n1;
  if (lo == 0) lo = 1;
  if (hi == 0) hi = 1;
  w.i0 = lo;
  w.i1 = hi;
  w.t = static_cast<float>(n) * (x - static_cast<float>(lo - 1) / static_cast<float>(n));
  if (std::fabs(w.t) <= tolerance) w.t = 0.0f;
  return w;
}

// Each of the eight corners is weighted by the product of its three axis weights, which add up to
// 1, so a constant density is returned unchanged apart from rounding.
float trilinear(const real_grid3& rho, const axis_weights& wx, const axis_weights& wy, const axis_weights& wz) {
  const float x0 = 1.0f - wx.t, y0 = 1.0f - wy.t, z0 = 1.0f - wz.t;
  return rho(wx.i0, wy.i0, wz.i0) * x0 * y0 * z0 + rho(wx.i1, wy.i0, wz.i0) * wx.t * y0 * z0 +
         rho(wx.i0, wy.i1, wz.i0) * x0 * wy.t * z0 + rho(wx.i1, wy.i1, wz.i0) * wx.t * wy.t * z0 +
         rho(wx.i0, wy.i0, wz.i1) * x0 * y0 * wz.t + rho(wx.i1, wy.i0, wz.i1) * wx.t * y0 * wz.t +
         rho(wx.i0, wy.i1, wz.i1) * x0 * wy.t * wz.t + rho(wx.i1, wy.i1, wz.i1) * wx.t * wy.t * wz.t;
}

}  // namespace

// An exact grid point belongs to the interval it closes: x = 0.25 with n = 4 gives 1, because 0 <
// x <= 0.25 is met before the point's own interval is tried.
int grid_interval(float x, int n) {
  if (n < 1) return 0;
  // Only points within the larger of the step and the tolerance below x, or
  // within the tolerance above it, can qualify; the first of those in order
  // is the first of the whole search.
  const double reach = std::max(1.0, static_cast<double>(tolerance) * n) + 2.0;
  const double centre = static_cast<double>(x) * n;
  // Written as a negated condition so that a NaN is refused too. It also keeps very large values
  // away from the conversions to int below.
  if (!(centre > -reach - 1.0 && centre < n + reach + 1.0)) return 0;
  // For x = 0.305 and n = 100 the centre is about 30.5 and reach is 3, so only 27 to 35 are tried
  // and 31 is returned. The extra steps in reach leave room for float rounding in in_interval.
  const int lo = std::max(1, static_cast<int>(std::floor(centre - reach)));
  const int hi = std::min(n, static_cast<int>(std::ceil(centre + reach)) + 1);
  for (int m = lo; m <= hi; ++m)
    if (in_interval(x, m, n)) return m;
  return 0;
}

// Does not reduce its argument: a coordinate well outside 0..1 finds no interval and is read at
// the first grid point of that axis. proc_carga applies into_cell first for this reason.
float density_at(const vec3& f) {
  const auto& g = fourier_input.grid;
  return trilinear(map_data.rho, axis_at(f[0], g[0]), axis_at(f[1], g[1]), axis_at(f[2], g[2]));
}

void proc_carga() {
  auto& m = map_data;
  auto& f = fourier_input;
  gmapsyn_state.error_flag = false;
  const auto& g = f.grid;
  const int n1 = g[0] + 1, n2 = g[1] + 1, n3 = g[2] + 1;
  // Counted in double because the product of three axis lengths can exceed the range of int.
  const double total = static_cast<double>(n1) * n2 * n3;

  winteracter::set_cursor(winteracter::cursor_wait);
  winteracter::load_dialog(res::loading_dialog());
  winteracter::show_dialog(winteracter::show_mode::semi_modeless);
  winteracter::set_progress_range(res::fld_loading_bar, 0, 100);

  const std::array<float, 6> whole{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  // All six limits must agree within the tolerance for the plain copy; one differing limit sends
  // the whole grid through interpolation.
  bool whole_cell = true;
  for (int k = 0; k < 6; ++k) whole_cell = whole_cell && std::fabs(m.map_limits[k] - whole[k]) <= tolerance;

  int shown = -1;
  double done = 0;
  const auto progress = [&] {
    ++done;
    const int percent = static_cast<int>(std::lround(100.0 * done / total));
    // The bar is updated only when the whole percentage changes, not at every grid point. Starting
    // shown at -1 lets the first value through even when it is 0.
    if (percent != shown) {
      shown = percent;
      winteracter::set_progress(res::fld_loading_bar, percent);
    }
  };
  // Here n is the extended length: with 32 stored points it is 33, so 1 to 32 map to themselves
  // and 33 maps to 1, repeating the first plane at the far face.
  const auto wrap = [](int i, int n) { return i % n == 0 ? 1 : i % n; };

  if (whole_cell) {
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j)
        for (int k = 1; k <= n3; ++k) {
          m.rhonew(i, j, k) = m.rho(wrap(i, n1), wrap(j, n2), wrap(k, n3));
          progress();
        }
  } else {
    // Weights along y and z do not depend on the other axes, so they are worked out once; the x
    // weights are computed once for each i.
    std::vector<axis_weights> wy(static_cast<std::size_t>(n2)), wz(static_cast<std::size_t>(n3));
    for (int j = 1; j <= n2; ++j)
      wy[j - 1] = axis_at(into_cell(m.map_limits[2] + static_cast<float>(j - 1) * m.map_steps[1]), g[1]);
    for (int k = 1; k <= n3; ++k)
      wz[k - 1] = axis_at(into_cell(m.map_limits[4] + static_cast<float>(k - 1) * m.map_steps[2]), g[2]);
    for (int i = 1; i <= n1; ++i) {
      const axis_weights wx = axis_at(into_cell(m.map_limits[0] + static_cast<float>(i - 1) * m.map_steps[0]), g[0]);
      for (int j = 1; j <= n2; ++j)
        for (int k = 1; k <= n3; ++k) {
          m.rhonew(i, j, k) = trilinear(m.rho, wx, wy[j - 1], wz[k - 1]);
          progress();
        }
    }
  }

  // The range from the header is replaced by that of the extended grid, since interpolation in a
  // window can give other extremes than the stored points.
  m.rho_min = std::numeric_limits<float>::max();
  m.rho_max = std::numeric_limits<float>::lowest();
  for (float v : m.rhonew.v) {
    m.rho_min = std::min(m.rho_min, v);
    m.rho_max = std::max(m.rho_max, v);
  }

  winteracter::unload_dialog(res::dlg_loading);
  winteracter::set_cursor(winteracter::cursor_arrow);

  const auto& ang = f.cell.ang;
  // The angles are shifted against the views: view 1 shows x and y, which enclose the third angle,
  // view 2 y and z with the first, view 3 z and x with the second. Flags are only switched on
  // here, never cleared.
  if (std::fabs(ang[2] - 90.0f) > tolerance) view_settings.true_shape[0] = true;
  if (std::fabs(ang[0] - 90.0f) > tolerance) view_settings.true_shape[1] = true;
  if (std::fabs(ang[1] - 90.0f) > tolerance) view_settings.true_shape[2] = true;
}

}  // namespace gmapsyn_operations
