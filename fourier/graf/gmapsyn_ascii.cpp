// The viewer's text files: the ASCII section file it writes and the ASCII
// map files it converts into binary map files.
//
// An ASCII map holds the items of a binary map's head and density in the
// order of its records: the title, the release, the space-group symbol and
// each file name are text lines of their own; everything else is numbers in
// free format (blank-separated, over as many lines as wanted), except an
// atom, which is one line of label, symbol, x, y, z, B and occupancy:
//   title / release / a b c alpha beta gamma / space-group symbol /
//   Hall symbol / n / n atom lines / input, map, reflection and atom file /
//   nine columns, listing option, dmin, dmax / F000, scale, synthesis, smin,
//   smax, sigma limit, number of peaks / Nx, Ny, Nz, density min and max,
//   the limits of x, y, z, dx, dy, dz / average, sigma / the Nx Ny Nz
//   densities, z fastest, then y, then x.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TSLB_atom_mod.h"
#include "TSLB_cryst_types.h"
#include "TSLB_io_mess.h"
#include "TSLB_maps.h"
#include "TSLB_symmetry.h"
#include "fortio.h"
#include "fortio_binary.h"
#include "gmapsyn_operations.h"
#include "gmapsyn_parametros.h"
#include "gmapsyn_text.h"

namespace gmapsyn_operations {

namespace {

using namespace gmapsyn_parametros;

void fail(const std::string& message) {
  gmapsyn_state.error_flag = true;
  io_messages::error_message(message);
}

// The items of an ASCII map, read in order; the first fault names its item.
class ascii_map_reader {
 public:
  explicit ascii_map_reader(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

  std::string text(const std::string& item) {
    if (failed()) return {};
    if (!pending_.empty()) return bad(item, "numbers left over before it"), std::string();
    if (next_ >= lines_.size()) return bad(item, "missing"), std::string();
    std::string s = lines_[next_++];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  float real(const std::string& item) {
    const std::string w = word(item);
    if (failed()) return 0.0f;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0' || errno == ERANGE) return bad(item, "not a number: \"" + w + "\""), 0.0f;
    return v;
  }
  int integer(const std::string& item) {
    const std::string w = word(item);
    if (failed()) return 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
      return bad(item, "not an integer: \"" + w + "\""), 0;
    return static_cast<int>(v);
  }
  // The values must end with the file (blank lines aside).
  void at_end() {
    if (failed()) return;
    if (!pending_.empty()) return bad("end of the map", "values beyond the density map");
    for (; next_ < lines_.size(); ++next_)
      if (!gmapsyn_text::trim(lines_[next_]).empty()) return bad("end of the map", "values beyond the density map");
  }
  void bad(const std::string& item, const std::string& what) {
    if (fault_.empty()) fault_ = item + ": " + what;
  }
  // The fault found names the given item instead.
  void rename_fault(const std::string& item) {
    const std::size_t colon = fault_.find(':');
    if (colon != std::string::npos) fault_ = item + fault_.substr(colon);
  }

 private:
  std::string word(const std::string& item) {
    if (failed()) return {};
    while (pending_.empty()) {
      if (next_ >= lines_.size()) return bad(item, "missing"), std::string();
      std::istringstream words(lines_[next_++]);
      std::string w;
      while (words >> w) pending_.push_back(w);
      pos_ = 0;
    }
    std::string w = pending_[pos_++];
    if (pos_ == pending_.size()) pending_.clear();
    return w;
  }
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::vector<std::string> pending_;
  std::size_t pos_ = 0;
  std::string fault_;
};

// The head and density of a binary map, as read from an ASCII map.
struct ascii_map {
  std::string title, release, group_symbol;
  crystal_types::crystal_cell_type cell;
  crystallographic_symmetry::spacegroup_type group;
  atom_module::atom_list_type atoms;
  std::array<std::string, 4> files;  // input, binary map, reflections, atoms
  maps_calculations::map_file_names names;
  maps_calculations::map_file_synthesis synthesis;
  maps_calculations::map_file_grid grid;
  std::vector<float> density;  // z fastest, then y, then x: the order of the records
};

// Reads the whole map; false with the fault named.
bool read_ascii_map(std::istream& in, ascii_map& map, std::string& fault) {
  ascii_map_reader rd(in);
  map.title = rd.text("Title");
  map.release = rd.text("Release");
  crystal_types::rvec3 lengths{}, angles{};
  for (int k = 0; k < 3; ++k) lengths[k] = rd.real("Cell");
  for (int k = 0; k < 3; ++k) angles[k] = rd.real("Cell");
  map.group_symbol = rd.text("Space-group symbol");
  const std::string hall = gmapsyn_text::trim(rd.text("Hall symbol"));
  const int n = rd.integer("Number of atoms");
  if (!rd.failed() && (n < 0 || n > 100000)) rd.bad("Number of atoms", std::to_string(n) + " is no atom count");
  if (!rd.failed()) {
    crystal_types::set_crystal_cell(lengths, angles, map.cell);
    if (crystal_types::err_crys) rd.bad("Cell", "not a cell");
  }
  if (!rd.failed()) {
    crystallographic_symmetry::init_err_symm();
    crystallographic_symmetry::set_spacegroup(hall, map.group, std::nullopt, std::nullopt, "HAL");
    if (hall.empty() || crystallographic_symmetry::err_symm) rd.bad("Hall symbol", "\"" + hall + "\" is no space group");
  }
  if (!rd.failed()) atom_module::allocate_atom_list(n, map.atoms);
  for (int k = 1; k <= n && !rd.failed(); ++k) {
    const std::string item = "Atom " + std::to_string(k);
    std::istringstream words(rd.text(item));
    if (rd.failed()) break;
    std::string label, symbol;
    std::array<float, 5> v{};
    bool ok = static_cast<bool>(words >> label >> symbol);
    for (float& x : v) ok = ok && static_cast<bool>(words >> x);
    std::string extra;
    if (!ok || (words >> extra)) {
      rd.bad(item, "not label, symbol, x, y, z, B and occupancy");
      break;
    }
    auto& a = map.atoms.atom(k);
    a.lab = label;
    a.chem_symb = symbol;
    a.x = {v[0], v[1], v[2]};
    a.biso = v[3];
    a.occ = v[4];
  }
  for (auto& f : map.files) f = rd.text("Files");
  for (std::size_t k = 0; k < 4; ++k) map.names.files[k] = map.files[k];
  for (int& c : map.names.columns) c = rd.integer("Files");
  map.names.list_option = rd.integer("Files");
  map.names.dmin = rd.real("Files");
  map.names.dmax = rd.real("Files");
  auto& s = map.synthesis;
  s.f000 = rd.real("Variables");
  s.scale = rd.real("Variables");
  s.kind = rd.integer("Variables");
  s.smin = rd.real("Variables");
  s.smax = rd.real("Variables");
  s.nsig = rd.real("Variables");
  s.peaks_found = rd.integer("Variables");
  auto& g = map.grid;
  for (int& c : g.grid) c = rd.integer("Grid size");
  g.rho_min = rd.real("Grid size");
  g.rho_max = rd.real("Grid size");
  for (float& b : g.box) b = rd.real("Grid size");
  for (float& d : g.step) d = rd.real("Grid size");
  if (!rd.failed() && (g.grid[0] < 1 || g.grid[1] < 1 || g.grid[2] < 1 ||
                       static_cast<std::int64_t>(g.grid[0]) * g.grid[1] * g.grid[2] > 512LL * 512 * 512))
    rd.bad("Grid size", "no grid of a map");
  g.average = rd.real("Statistics");
  g.sigma = rd.real("Statistics");
  if (!rd.failed()) {
    const std::size_t total = static_cast<std::size_t>(g.grid[0]) * g.grid[1] * g.grid[2];
    map.density.reserve(std::min<std::size_t>(total, 1u << 20));
    static const std::string value_item = "Density value";
    for (std::size_t k = 0; k < total; ++k) {
      map.density.push_back(rd.real(value_item));
      if (rd.failed()) {
        rd.rename_fault(value_item + " " + std::to_string(k + 1) + " of " + std::to_string(total));
        break;
      }
    }
  }
  rd.at_end();
  fault = rd.fault();
  return !rd.failed();
}

void write_binary_map(std::ostream& out, const ascii_map& map) {
  maps_calculations::write_map_head(out, map.title, 80, map.release, map.cell, map.group_symbol, map.group,
                                    map.atoms.natoms, maps_calculations::atom_images(map.atoms), map.names,
                                    map.synthesis, map.grid);
  const std::size_t nz = static_cast<std::size_t>(map.grid.grid[2]);
  std::vector<std::uint8_t> r(4 * nz);
  for (std::size_t start = 0; start < map.density.size(); start += nz) {
    fortio::le_writer w(r);
    for (std::size_t k = 0; k < nz; ++k) w.f32(map.density[start + k]);
    fortio::write_sequential_record(out, r);
  }
}

}  // namespace

void fourier_masciisave() {
  auto& s = gmapsyn_state;
  const auto& v = view_settings;
  const auto& rhonew = map_data.rhonew;
  const auto& c = fourier_input.cell;
  s.error_flag = false;
  std::ofstream out(gmapsyn_text::trim(s.ascii_file), std::ios::trunc);
  if (!out) return fail("Opening the Ascii File");
  out << "Title: " << fourier_input.title << '\n';
  out << fortio::write_str("(a,3f10.4,3f10.3)", "Cell: ", c.cell, c.ang) << '\n';
  const auto& g = fourier_input.grid;
  const auto node = [&](int p, int q, float value) {
    out << fortio::write_str("(2f10.4,3x,f15.3)", v.sec_min[0] + v.sec_step[0] * static_cast<float>(p - 1),
                             v.sec_min[1] + v.sec_step[1] * static_cast<float>(q - 1), value)
        << '\n';
  };
  switch (v.view_axis) {
    case 2:
      for (int j = 1; j <= g[1] + 1; ++j)
        for (int k = 1; k <= g[2] + 1; ++k) node(j, k, rhonew(v.layer[0], j, k));
      break;
    case 3:
      for (int k = 1; k <= g[2] + 1; ++k)
        for (int i = 1; i <= g[0] + 1; ++i) node(k, i, rhonew(i, v.layer[1], k));
      break;
    default:
      for (int i = 1; i <= g[0] + 1; ++i)
        for (int j = 1; j <= g[1] + 1; ++j) node(i, j, rhonew(i, j, v.layer[2]));
  }
  out.close();
  if (!out) fail("Writing the Ascii File");
}

void asc2bin() {
  auto& s = gmapsyn_state;
  s.error_flag = false;
  std::ifstream in(gmapsyn_text::trim(s.ascii_file));
  if (!in) return fail("Opening the Ascii File");
  ascii_map map;
  std::string fault;
  const bool ok = read_ascii_map(in, map, fault);
  in.close();
  if (!ok) return fail("Error reading the Ascii File...(" + fault + ")");

  // The map is written beside its target and takes the target's name only
  // when complete: an old map survives a failed conversion.
  const std::string target = gmapsyn_text::trim(s.binary_file);
  const std::string temp = target + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("Opening the Binary File");
    write_binary_map(out, map);
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return fail("Writing the Binary File");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("Writing the Binary File");
  }
}

}  // namespace gmapsyn_operations
