// four_info: the listing.
#include "four_info.h"

#include <ctime>
#include <string>
#include <vector>

#include "fortio.h"
#include "four_host.h"
#include "four_parametros.h"
#include "TSLB_cryst_types.h"
#include "TSLB_geom_calc.h"
#include "TSLB_symmetry.h"

namespace four_info {

using namespace four_parametros;

namespace {

// 78 characters wide: 2 + 75 + 1. The box lines must add up to the same width, for instance 8 + 63
// + 7 around the date text.
const std::string star_line = " !" + std::string(75, '*') + "!";

// The 63-character date text of the boxes.
std::string date_text() {
  // The date is 16 characters, padded to 49, and the time is 14, which makes 63 and puts the time
  // against the right edge. tm_mon counts from 0 and tm_year from 1900, hence the additions.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::string text = fortio::write_str("(a,i2.2,a,i2.2,a,i4.4)", "Date: ", t.tm_mday, "/", t.tm_mon + 1, "/",
                                       t.tm_year + 1900);
  text = fortio::fixlen(text, 49);
  text += fortio::write_str("(a,i2.2,a,i2.2,a,i2.2)", "Time: ", t.tm_hour, ":", t.tm_min, ":", t.tm_sec);
  return fortio::fixlen(text, 63);
}

void line(int lun, std::string_view text) { fortio::write_record(lun, text); }

// Where a box goes: the listing's unit, or the terminal when none is given.
struct box_out {
  // The tests below ask whether a unit is present, not what its value is, so unit 0 would still
  // count as a unit.
  std::optional<int> lun;
  void line(std::string_view text) const {
    if (lun)
      fortio::write_record(*lun, text);
    else
      four_host::current_host().line(text);
  }
  template <class F, class... A>
  void write(const F& fmt, const A&... a) const {
    if (lun)
      fortio::write(*lun, fmt, a...);
    else
      four_host::say(fmt, a...);
  }
};

// Prints short_title, so print_info has to set that before its first section.
void section(fourier_state& fs, int lun, std::string_view name) {
  line(lun, " !----");
  line(lun, std::string(" !----  FOURIER  PROGRAM ") + std::string(version_text));
  line(lun, std::string(" !----     ") + std::string(name));
  line(lun, " !----  " + fortio::trim(fs.short_title));
  line(lun, " !----");
  line(lun, " ");
}

// Indexed by synthesis type minus one, so the order must follow the cases of init_load_fft. Each
// name is padded to 15 characters.
const char* const synthesis_names[6] = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                        "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  "};

std::vector<atom_module::peak_type> peaks_for_merge(fourier_state& fs) {
  std::vector<atom_module::peak_type> p;
  // Element 3, the occupancy column of the peak table, is left out: the merge gets the three
  // coordinates and the density.
  for (const peak_row& r : fs.peaks) p.push_back({r[0], r[1], r[2], r[4]});
  return p;
}

}  // namespace

// The count passed on is taken from the vector built here, so the two agree, and an empty peak
// list gives 0. The caller owns the merged list and releases it, as print_info does with
// deallocate_atom_list.
void merged_atoms_peaks(fourier_state& fs, atom_module::atom_list_type& merged) {
  const std::vector<atom_module::peak_type> p = peaks_for_merge(fs);
  atom_module::merge_atoms_peaks(fs.cell, fs.atoms, static_cast<int>(p.size()), p, fs.spacegroup, merged);
}

// The right border lines up only if version_text has 32 characters (41 + 32 + 5 = 78) and release
// has 5 (67 + 5 + 6 = 78). A change in the length of either needs the padding here adjusted.
void print_header(std::optional<int> lun) {
  const box_out u{lun};
  const std::string date = date_text();
  u.line(star_line);
  u.line(" !****  FOURIER MAPS CALCULATION PROGRAM " + std::string(version_text) + "****!");
  u.line(" !****" + std::string(51, ' ') + "Release:  " + std::string(release) + " ****!");
  u.line(" !****  " + std::string(63, ' ') + "  ****!");
  u.line(" !****  " + date + "  ****!");
  u.line(star_line);
  u.line(" ");
}

// After an error the header box is printed again or for the first time, ahead of the closing
// lines. The caller must have set cpu_start and cpu_end, as the time shown is just their
// difference.
void print_final(fourier_state& fs, std::optional<int> lun) {
  const box_out u{lun};
  if (fs.err) print_header(lun);
  u.line(" ");
  u.write("(t8,a,f8.2,a)", "Cpu Time: ", fs.cpu_end - fs.cpu_start, " secs");
  u.line(" ");
  u.write("(t8,a)", fs.err ? "Fourier Program finished in Error" : "Fourier Program finished OK");
  u.line(" ");
  const std::string date = date_text();
  u.line(star_line);
  u.line(" !****  " + fortio::fixlen(fs.short_title, 63) + "  ****!");
  u.line(" !****  " + date + "  ****!");
  u.line(" !****" + std::string(67, ' ') + "****!");
  u.line(star_line);
}

void write_fft_info(fourier_state& fs, int u) {
  // A type outside 1 to 6 is listed under the first name, which keeps the index into
  // synthesis_names within 0 to 5.
  const int t = fs.synthesis_type >= 1 && fs.synthesis_type <= 6 ? fs.synthesis_type : 1;
  fortio::write(u, "(t8,a,a)", "Type: ", synthesis_names[t - 1]);
  line(u, " ");
  const char* const axis[3] = {"Grid Dimensions:    Nx = ", "Ny = ", "Nz = "};
  const char* const step[3] = {"Dx = ", "Dy = ", "Dz = "};
  // The first label starts at column 8 and has 20 characters before "Nx", so the next rows start
  // at column 28 to line up beneath it. The step is a fraction of the cell edge: 64 divisions
  // print as 0.016.
  for (int a = 0; a < 3; ++a)
    fortio::write(u, a == 0 ? "(t8,a,i4,t40,a,f6.3)" : "(t28,a,i4,t40,a,f6.3)", axis[a], fs.grid[a], step[a],
                  1.0f / static_cast<float>(fs.grid[a]));
  line(u, " ");
  fortio::write(u, "(t8,a,i8)", "Reflections used: ", fs.reflections_used);
  line(u, " ");
  const char* const names[3] = {"H", "K", "L"};
  // hkl_limits holds pairs of minimum and maximum, one pair per index: for K, a = 1, the maximum
  // is element 3 and the minimum element 2.
  for (int a = 0; a < 3; ++a)
    fortio::write(u, "(t28,a,i4,5x,a,i4,5x)", std::string(names[a]) + " max = ", fs.hkl_limits[2 * a + 1],
                  std::string(names[a]) + " min = ", fs.hkl_limits[2 * a]);
  line(u, " ");
  fortio::write(u, "(t8,a,f10.3,t38,a,f10.3)", "F000 = ", fs.f000, "Scale = ", fs.scale);
  line(u, " ");
  fortio::write(u, "(t8,a,f12.3,t38,a,f12.3)", "Density Max: ", fs.rho_max, "Density Min: ", fs.rho_min);
  fortio::write(u, "(t8,a,f12.3,t38,a,f12.3)", "Average Den: ", fs.rho_average, "  Sigma Den: ", fs.rho_sigma);
}

void write_peaks_info(fourier_state& fs, int u) {
  fortio::write(u, "(t8,a,i5)", "Number of Peaks = ", fs.npeaks_found);
  line(u, " ");
  fortio::write(u, "(t8,a,t16,a,t26,a,t36,a,t45,a,t54,a)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density");
  line(u, " ");
  // Bounded by the stored rows as well as by the count found, so a count larger than the list does
  // not read past its end. Numbering starts at 1, hence the i - 1 below.
  for (int i = 1; i <= fs.npeaks_found && i <= static_cast<int>(fs.peaks.size()); ++i) {
    const peak_row& p = fs.peaks[static_cast<std::size_t>(i - 1)];
    const std::string label = "Pk_" + std::to_string(i);
    // The label is padded to 11 characters and then moved to the right, so "Pk_7" gets seven
    // blanks in front and the numbers stay in their columns.
    fortio::write(u, "(a11,5f10.4)", fortio::adjustr(fortio::fixlen(label, 11)), p[0], p[1], p[2], p[3], p[4]);
  }
}

void print_info(fourier_state& fs, int u) {
  print_header(u);
  // A title of up to 72 characters is kept whole. A longer one keeps its first 72, followed by
  // three dots: a title of 100 gives n = 75, and its characters 73 to 75 are replaced by the dots.
  // This has to come before the first section, which prints the result.
  const int n = std::min(fortio::len_trim(fs.title), 75);
  fs.short_title = fortio::fixlen(fs.title.substr(0, static_cast<std::size_t>(n)), title_len);
  if (n > 72) fs.short_title.replace(72, 8, "...     ");

  section(fs, u, "Files Information");
  // The names are held as pointers into fs, so the table is valid only while fs lives and serves
  // just the loop below. The input, reflection and atom files are shown if they exist on disk, the
  // binary and peaks files if they were requested.
  struct file_line {
    const char* label;
    const std::string* name;
    bool shown;
  };
  const std::string listing = fortio::trim(fs.listing_file);
  const file_line files[] = {
      {"  Input Data:  ", &fs.input_file, fortio::file_exists(fortio::trim(fs.input_file))},
      // The listing is being written: it exists under its temporary name.
      {" Output Data:  ", &fs.listing_file, fortio::is_open(lun_out) || fortio::file_exists(listing)},
      {" HKL- F Data:  ", &fs.reflection_file, fortio::file_exists(fortio::trim(fs.reflection_file))},
      {"   Atom Data:  ", &fs.atom_file, fortio::file_exists(fortio::trim(fs.atom_file))},
      {" Binary Data:  ", &fs.binary_file, fs.binary_requested == 1},
      {"  Peaks Data:  ", &fs.peaks_file, fs.peaks_requested == 1},
  };
  for (const file_line& f : files)
    if (f.shown) fortio::write(u, "(t8,a,a)", f.label, fortio::trim(*f.name));
  line(u, " ");

  section(fs, u, "Cell parameters Information");
  crystal_types::write_crystal_cell(fs.cell, u);
  line(u, " ");

  section(fs, u, "Space Group Information");
  crystallographic_symmetry::write_spacegroup(fs.spacegroup, u);
  line(u, " ");

  section(fs, u, "FFT Information");
  write_fft_info(fs, u);
  line(u, " ");

  if (fs.atoms.natoms > 0) {
    section(fs, u, "Atoms Information");
    atom_module::write_atom_list(fs.atoms, 0, u);
    line(u, " ");
  }
  if (fs.npeaks_found > 0) {
    section(fs, u, "Scan Peaks Information");
    write_peaks_info(fs, u);
    line(u, " ");
  }
  // list_option 1 asks for this section, 2 for the distances below and 3 for both; with other
  // values neither is written.
  if ((fs.list_option == 1 || fs.list_option == 3) && fs.atoms.natoms > 0) {
    section(fs, u, "Atoms List in the Unit Cell");
    atom_module::atom_list_type cell_atoms;
    atom_module::atlist1_extencell_atlist2(fs.spacegroup, fs.atoms, cell_atoms, true);
    atom_module::write_atom_list(cell_atoms, 0, u);
    atom_module::deallocate_atom_list(cell_atoms);
    line(u, " ");
  }
  // The number of atoms is not tested here, unlike in the section above, since the merged list is
  // built from the peaks as well.
  if (fs.list_option == 2 || fs.list_option == 3) {
    section(fs, u, "List of Distance/Angles (Atoms - Peaks)");
    // Has to precede the merge, because err_atmd is tested after the distances to report on this
    // section.
    atom_module::init_err_atmd();
    atom_module::atom_list_type merged;
    merged_atoms_peaks(fs, merged);
    line(u, " ");
    line(u, "   In the following list <Chem> corresponds to the number of the peak that ");
    line(u, "   is close to a given atom, or to ** when no atom is close to the found peak");
    atom_module::write_atom_list(merged, 0, u);
    line(u, " ");
    // Distances up to dmax; the angles between the neighbours closer than dmin.
    geom_calculations::calc_dist_angle(fs.dmax, fs.dmin, fs.cell, fs.spacegroup, merged, u);
    const bool geom_error = geom_calculations::err_geom;
    // If both modules report an error, only the atom module's message is printed. The warning does
    // not set fs.err, and control goes on to release the merged list in either case.
    if (atom_module::err_atmd || geom_error) {
      line(u, " ");
      line(u, fortio::trim(atom_module::err_atmd ? atom_module::err_atmd_mess : geom_calculations::err_geom_mess));
      line(u, " WARNING: Further distance calculations suppressed! ");
    }
    atom_module::deallocate_atom_list(merged);
    line(u, " ");
  }
}

}  // namespace four_info
