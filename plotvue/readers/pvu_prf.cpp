// The refinement-output reading entry, the .prf layout choice, the current .prf layout,
// the peak-fit result file, the .prf files of a folder and the steps the readers share.
#include "pvu_prf.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <new>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "macros.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"
#include "pvu_prf_steps.h"
#include "pvu_xscale.h"

using plotvue_params::pv;
using pvu_file::unit1;

namespace pvu_prf {

// Last write time, as local time text, of the format 101 file last read with success; empty when
// the file system would not give it.
std::string prf_file_time;

// ---------------------------------------------------------------- shared steps --

namespace steps {

namespace {
// Size of the file unit 1 holds (for the plausibility of the counts of its header).
std::uintmax_t file_bytes() {
  // A size that cannot be read counts as 0, and plausible_count then lets through only what fits
  // in its 64 spare bytes.
  std::error_code ec;
  const std::uintmax_t n = std::filesystem::file_size(unit1.path(), ec);
  return ec ? 0 : n;
}
}  // namespace

// Stores the status in all cases but reports only a positive one; zero and negative codes, such as
// an end of file, return false without a message. Callers that want the end of the file reported
// therefore pass iostat_bad_value instead.
bool read_error(int status, const std::string& message) {
  pv.ier = status;
  if (status <= 0) return false;
  macros::gestion_des_erreurs(pv.file_name, &message);
  return true;
}

bool need_line(std::string_view& line, std::size_t width, const std::string& message) {
  if (unit1.next_line(line, width)) return true;
  read_error(fortio::iostat_bad_value, message + " (the file ends)");
  return false;
}

void box(const std::string& text, const std::string& caption) {
  pv.trash_box = plotvue_host::current().message_box(text, caption);
  if (pv.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
}

// Only ever enlarges. When the arrays are already large enough nothing is touched and the loaded
// patterns stay; otherwise all columns are allocated again and the point count of each pattern is
// set to zero, so a caller must store its counts after this call.
bool grow_points(int n) {
  if (n <= pv.MaxPoints) return true;
  try {
    const int columns = pv.MaxCourbes;
    pv.X.allocate(n, columns);
    pv.Y.allocate(n, columns);
    if (pv.sigY.allocated()) pv.sigY.allocate(n, pv.sigY.extent2());
    pv.fit_point.allocate(n);
    pv.tmp_X.allocate(n);
    pv.tmp_Y.allocate(n);
    pv.tmp_sigY.allocate(n);
    // Set after the last allocation, so that the handler below still finds the old size and can
    // give X and Y their former extents.
    pv.MaxPoints = n;
  } catch (const std::bad_alloc&) {
    pv.X.allocate(pv.MaxPoints, pv.MaxCourbes);
    pv.Y.allocate(pv.MaxPoints, pv.MaxCourbes);
    box(" ! Error allocating X and Y arrays !");
    pv.Lecture_ok = false;
    return false;
  }
  for (int p = 1; p <= pv.nombre_de_points.size(); ++p) pv.nombre_de_points(p) = 0;
  return true;
}

// hkl is tested apart from MaxRefl because the two can differ in size. As in grow_points, the
// limit is raised only after all the allocations have succeeded.
bool grow_reflections(int n) {
  if (n <= pv.MaxRefl && n <= pv.hkl.size()) return true;
  try {
    pv.Codage_reflexion.allocate(n);
    pv.I_vect_K.allocate(n);
    pv.num_phase.allocate(n);
    pv.hkl.allocate(n);
    pv.num_lamda.allocate(n);
    pv.MaxRefl = n;
  } catch (const std::bad_alloc&) {
    box(" ! Error allocating arrays !");
    pv.Lecture_ok = false;
    return false;
  }
  return true;
}

// Guards the allocations against a damaged header: bytes_each is a low estimate of what one item
// takes in the file. With 4000 bytes and 40 per item, 101 items pass (4040 against 4064) and 102
// are refused (4080). The sign is tested first because a negative count would turn into a huge
// unsigned one.
bool plausible_count(long long count, int bytes_each, const std::string& what) {
  if (count >= 0 && static_cast<std::uintmax_t>(count) * static_cast<std::uintmax_t>(bytes_each) <= file_bytes() + 64)
    return true;
  box("! The header of the " + fortio::trim(pv.file_name) + " file announces " + std::to_string(count) + " " + what +
          ": more than the file holds !",
      "ERROR in file " + fortio::trim(pv.file_name));
  pv.Lecture_ok = false;
  return false;
}

// Only tells the user. The callers go on with what was read and still mark the read as good.
void ended_early(int read, int expected, const std::string& what) {
  box("! The " + fortio::trim(pv.file_name) + " file ends after " + std::to_string(read) + " of its " +
      std::to_string(expected) + " " + what + " !");
}

void increase_maxrefl() {
  box("! Increase MaxRefl and MaxPoints in \"Plotvue.set\" to plot all data points !");
}

}  // namespace steps

using namespace steps;

// ------------------------------------------------------------- X-scale and texts --

float corrected_x(float x) {
  if (pv.data_2theta) {
    float shift = 0;
    decalage_angulaire(x, shift);
    return x - shift;
  }
  if (pv.data_tof) {
    float t_lin = 0, d = 0;
    // Only the linearised time is used; the d value that calcul_tof also returns is dropped.
    calcul_tof(x, t_lin, d);
    return t_lin;
  }
  if (pv.data_energy) return x - pv.GLB1;
  return x;
}

// Three columns per index keep the labels aligned: 1, -1, 10 gives "(  1 -1 10)". The writer of
// the .WHP and .ASS files relies on the one character at each end being a parenthesis.
std::string hkl_text(int h, int k, int l) {
  return "(" + fortio::edit("I3", h) + fortio::edit("I3", k) + fortio::edit("I3", l) + ")";
}

void trash_erroneous_format() {
  pv.trash_box = plotvue_host::current().message_box("! Erroneous format!", fortio::trim(pv.file_name));
  pv.Lecture_ok = false;
}

// ------------------------------------------------------------- .prf of a folder --

void dir_prf_files() {
  namespace fs = std::filesystem;
  const std::string path = fortio::trim(pv.file_name);
  std::string name, folder;
  macros::get_name_directory(path, name, folder);
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms keep an unreadable folder from throwing; the loop then stops and the
  // names found so far are used. A path without a folder part means the current folder.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string n = it->path().filename().string();
    // The length test leaves out a file called just ".prf".
    if (n.size() > 4 && macros::l_case(n.substr(n.size() - 4)) == ".prf") names.push_back(n);
  }
  // Sorted without regard to case; names equal in that sense are ordered by their exact spelling,
  // so the order does not depend on how the folder lists them.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = macros::l_case(a), lb = macros::l_case(b);
    return la != lb ? la < lb : a < b;
  });
  // The names of the files in the working folder (the folder of the file read).
  pv.prf_file_name.allocate(static_cast<int>(names.size()));
  for (std::size_t k = 0; k < names.size(); ++k) pv.prf_file_name(static_cast<int>(k + 1)) = names[k];
  pv.nb_prf_in_folder = static_cast<int>(names.size());
  // With a single file there is nothing to step through: the list and its count are stored, but
  // the index, the folder and the buttons stay as they were.
  if (pv.nb_prf_in_folder < 2) return;
  pv.fichier_reduit = name;
  pv.data_directory = folder;
  // Stays 0 when the file read is not in the list, for instance because its name does not end in
  // .prf.
  pv.index_prf = 0;
  const std::string wanted = macros::l_case(fortio::trim(name));
  for (int k = 1; k <= pv.nb_prf_in_folder; ++k) {
    const std::string& entry = names[static_cast<std::size_t>(k - 1)];
    if (macros::l_case(entry) != wanted) continue;
    // The exact spelling first, then the first entry equal without regard to case.
    if (pv.index_prf == 0 || entry == fortio::trim(name)) pv.index_prf = k;
    if (entry == fortio::trim(name)) break;
  }
  pv.multi_prf_in_folder = true;
  plotvue_host::current().enable_prf_buttons();
}

// --------------------------------------------------------------- single crystal --

void sort_single_crystal_data() {
  const int n = pv.nombre_de_points(1);
  std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  // Stable, so reflections with the same X keep the order of the file.
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return pv.X(a, 1) < pv.X(b, 1); });
  std::vector<float> x(order.size()), y1(order.size()), y2(order.size());
  std::vector<std::string> labels(order.size());
  std::vector<int> phases(order.size());
  // Everything is copied out before anything is written back; moving the points in place would
  // overwrite some not yet read.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    x[k] = pv.X(i, 1);
    y1[k] = pv.Y(i, 1);
    y2[k] = pv.Y(i, 2);
    labels[k] = pv.hkl(i);
    phases[k] = pv.num_phase(i);
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int i = static_cast<int>(k + 1);
    pv.X(i, 1) = pv.X(i, 2) = pv.X(i, 3) = x[k];
    pv.Y(i, 1) = y1[k];
    pv.Y(i, 2) = y2[k];
    pv.hkl(i) = labels[k];
    pv.num_phase(i) = phases[k];
  }
}

namespace {

// ------------------------------------------------------------ the current layout --

// Phase of each reflection from the heights of the marks (each phase's marks in a row of
// its own, the highest row phase 1): the first NPHASE distinct heights are the levels; a
// reflection takes the last level within 0.1 of its height, or else the nearest one.
void phases_from_marks(int n_ref) {
  // Bounds the levels by what the phase tables can hold. With no phase the list of levels stays
  // empty and each reflection falls to phase 1.
  const int np = std::clamp(pv.NPHASE, 0, max_phases);
  std::vector<float> levels;
  // The scan ends once NPHASE distinct heights are found. Heights within eps of a known level
  // count as that level, so rounding does not create an extra phase.
  for (int i = 1; i <= n_ref && static_cast<int>(levels.size()) < np; ++i) {
    const float y = pv.Y(i, 4);
    if (std::none_of(levels.begin(), levels.end(), [&](float h) { return std::fabs(y - h) <= pv.eps; }))
      levels.push_back(y);
  }
  // Descending order makes the position in the list the phase number: with heights -200 and -100
  // the levels become -100, -200, and a mark at -200 belongs to phase 2.
  std::sort(levels.begin(), levels.end(), std::greater<float>());
  for (int i = 1; i <= n_ref; ++i) {
    const float y = pv.Y(i, 4);
    int match = 0, nearest = 1;
    for (int p = 1; p <= static_cast<int>(levels.size()); ++p) {
      const float d = std::fabs(y - levels[static_cast<std::size_t>(p - 1)]);
      if (d < 0.1f) match = p;
      if (d < std::fabs(y - levels[static_cast<std::size_t>(nearest - 1)])) nearest = p;
    }
    pv.num_phase(i) = match != 0 ? match : nearest;
  }
}

// The counts of the phases: reflections and propagation vectors per phase, then the
// number of excluded regions; n_ref and n_k their sums.  False after a message.
struct phase_counts {
  // Indexed by phase number from 1, which is why there is one entry more than max_phases. The sums
  // are long long because single counts of up to 1.0e9 are accepted and several of them would
  // overflow an int before plausible_count sees the total.
  std::array<int, max_phases + 1> refl{}, vectors{};
  long long n_ref = 0, n_k = 0;
};

// Needs NPHASE already checked by too_many_phases, since it serves as an index into the counts.
// For two phases the values 120 85 0 1 3 mean 120 and 85 reflections, 0 and 1 vectors and 3
// excluded regions.
bool read_counts_free(phase_counts& c) {
  const int np = pv.NPHASE;
  const std::string message = "Error reading num. of reflections & Propagation vectors";
  std::vector<double> v;
  const auto read = [&](int from, int to, bool tail) {
    const int m = to - from + 1;
    // A group of m phases holds m reflection counts, then m vector counts; the number of excluded
    // regions follows only in the last group. With no phase that number is the only value read.
    v.assign(static_cast<std::size_t>(2 * m + (tail ? 1 : 0)), 0.0);
    const int st = unit1.read_values(v.data(), static_cast<int>(v.size()));
    // The end of the file is turned into a bad value because read_error would otherwise stay
    // silent about it.
    if (st > 0 || st == fortio::iostat_end) {
      read_error(st > 0 ? st : fortio::iostat_bad_value, message);
      return false;
    }
    // The values are read as doubles so that fractions, negative numbers and oversized ones can be
    // refused before the casts to int. A NaN fails the comparison with its own truncation and is
    // refused too.
    for (double x : v)
      if (x < 0 || x != std::trunc(x) || x > 1.0e9) return !read_error(fortio::iostat_bad_value, message);
    for (int k = 0; k < m; ++k) {
      c.refl[static_cast<std::size_t>(from + k)] = static_cast<int>(v[static_cast<std::size_t>(k)]);
      c.vectors[static_cast<std::size_t>(from + k)] = static_cast<int>(v[static_cast<std::size_t>(m + k)]);
    }
    if (tail) pv.nombre_de_regions_exclues = static_cast<int>(v.back());
    return true;
  };
  // Above eight phases the counts come in two groups. For ten phases the first read takes 16
  // values for phases 1 to 8, and the second takes 5: two reflection counts, two vector counts and
  // the regions.
  if (np <= 8) {
    if (!read(1, np, true)) return false;
  } else if (!read(1, 8, false) || !read(9, np, true)) {
    return false;
  }
  for (int p = 1; p <= np; ++p) {
    c.n_ref += c.refl[static_cast<std::size_t>(p)];
    c.n_k += c.vectors[static_cast<std::size_t>(p)];
  }
  return true;
}

// The propagation vectors, phase by phase, as "[" + the first 30 characters + "]".
bool read_vectors(const phase_counts& c) {
  for (int p = 1; p <= pv.NPHASE; ++p) {
    const int nv = c.vectors[static_cast<std::size_t>(p)];
    // Checked before the loop, because j indexes the second dimension of vecteur_k.
    if (nv > max_vectors) {
      box("! Phase " + std::to_string(p) + " of the " + fortio::trim(pv.file_name) + " file has " + std::to_string(nv) +
              " propagation vectors: at most " + std::to_string(max_vectors) + " can be read !",
          "ERROR in file " + fortio::trim(pv.file_name));
      pv.Lecture_ok = false;
      return false;
    }
    for (int j = 1; j <= nv; ++j) {
      std::string_view line;
      if (!need_line(line, 132, "Error reading propagation vectors")) return false;
      pv.vecteur_k(p, j) = "[" + fortio::fixlen(line.substr(0, std::min<std::size_t>(line.size(), 30)), 30) + "]";
    }
  }
  return true;
}

// Keeps the index of ALOW and AHIGH within its limit; it must be called before the regions are
// read.
bool regions_fit(int n) {
  if (n >= 0 && n <= max_regions) return true;
  box("! The " + fortio::trim(pv.file_name) + " file has " + std::to_string(n) + " excluded regions: at most " +
          std::to_string(max_regions) + " can be read !",
      "ERROR in file " + fortio::trim(pv.file_name));
  pv.Lecture_ok = false;
  return false;
}

// Returns true for a refusal, the opposite sense of regions_fit and plausible_count. A negative
// number is refused as well.
bool too_many_phases() {
  if (pv.NPHASE >= 0 && pv.NPHASE <= max_phases) return false;
  box("! The " + fortio::trim(pv.file_name) + " file has " + std::to_string(pv.NPHASE) + " phases: at most " +
          std::to_string(max_phases) + " can be plotted !",
      "ERROR in file " + fortio::trim(pv.file_name));
  pv.Lecture_ok = false;
  return true;
}

// Reads title, parameters, counts, vectors, excluded regions, column header and data in the strict
// order of the file. Each count is checked before it sizes an array or bounds a loop. Npat is left
// to the caller; the curves go into patterns 1 to 4, the fourth holding the reflection marks.
void lecture_fichier_prf_3() {
  // lecture_fichier_prf has already taken two lines to recognise the layout, and both are needed
  // again here.
  unit1.rewind();
  std::string_view line;
  if (!need_line(line, 70, "Error reading Title")) return;
  pv.legend_main.text = fortio::trim(line);
  if (!need_line(line, 132, "Error reading second line !")) return;
  int fields = 0;
  macros::nombre_de_colonnes(line, fields);
  float l1 = 0, l2 = 0;
  // The word count of the second line tells the two forms apart. With seven values the kind of
  // data has to be inferred from GLB8: up to 10 means 2θ, above it time of flight. With eight, the
  // last value names the kind itself.
  if (fields == 7) {
    if (!fixed(line, fortio::format("(I3,I7,5F12.5)"), "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9",
               pv.NPHASE, pv.npts, l1, l2, pv.GLB1, pv.GLB8, pv.GLB9))
      return;
    // One kind at a time: a kind left by an earlier read would choose the legends.
    pv.data_2theta = pv.GLB8 <= 10.0f;
    pv.data_tof = !pv.data_2theta;
    pv.data_energy = false;
  } else if (fields == 8) {
    int code = 0;
    if (!fixed(line, fortio::format("(I3,I7,5F12.5,I5)"),
               "Error reading NPHASE,NPTS,LAMDA1,LAMDA2, GLB1,GLB8,GLB9, space code", pv.NPHASE, pv.npts, l1, l2,
               pv.GLB1, pv.GLB8, pv.GLB9, code))
      return;
    if (code >= 0 && code <= 2) {
      pv.data_2theta = code == 0;
      pv.data_tof = code == 1;
      pv.data_energy = code == 2;
    }
  } else {
    pv.Lecture_ok = false;
    return;
  }
  if (too_many_phases()) return;
  // The estimate of 40 bytes lies below the 48 columns that a point line takes in the format used
  // further down.
  if (!plausible_count(pv.npts, 40, "points")) return;
  phase_counts c;
  if (!read_counts_free(c)) return;
  if (!plausible_count(c.n_ref, 40, "reflections")) return;
  const int n_ref = static_cast<int>(c.n_ref);
  // Points and reflection marks share the rows of X and Y, so the arrays must hold the larger of
  // the two counts. This comes before the data because growing sets the point counts to zero.
  if (!grow_points(std::max(pv.npts, n_ref))) return;
  // The four patterns of the profile get the same X parameters: the first wavelength for 2θ data,
  // GLB8 and GLB9 for time of flight or energy.
  for (int p = 1; p <= 4; ++p) {
    if (pv.data_2theta) pv.longueur_d_onde(p) = l1;
    else if (pv.data_tof || pv.data_energy) pv.p1(p) = pv.GLB8, pv.p2(p) = pv.GLB9;
  }
  if (pv.data_2theta) pv.wl = true;
  else if (pv.data_tof || pv.data_energy) pv.coef_p1 = true;
  if (!grow_reflections(n_ref)) return;
  // The file has vector lines only when some phase has vectors, so without any the next line
  // already belongs to the regions or the column header.
  if (c.n_k != 0 && !read_vectors(c)) return;
  if (!regions_fit(pv.nombre_de_regions_exclues)) return;
  const fortio::format limits("(2F14.5)");
  for (int e = 1; e <= pv.nombre_de_regions_exclues; ++e) {
    if (!need_line(line, 132, "Error reading excluded regions")) return;
    if (!fixed(line, limits, "Error reading excluded regions", pv.ALOW(e), pv.AHIGH(e))) return;
    // The limits are brought to the corrected scale of the points, which works because the kind of
    // data is known by now.
    pv.ALOW(e) = corrected_x(pv.ALOW(e));
    pv.AHIGH(e) = corrected_x(pv.AHIGH(e));
  }
  if (!need_line(line, 132, "Error reading comment line !")) return;
  // The length of the column header, without trailing blanks, is what tells the two data layouts
  // apart: 46 characters for points followed by reflections on lines of their own, 52 for both
  // side by side. Any other length is an error, since the columns could not be trusted to match a
  // format.
  const std::size_t width = fortio::trim(line).size();
  if (width != 46 && width != 52)
    return void(read_error(fortio::iostat_bad_value, "Error reading comment line ! (line " +
                                                         std::to_string(unit1.line_number()) + ": " +
                                                         std::to_string(width) +
                                                         " characters, a column header of 46 or 52 expected)"));
  const bool combined = width == 52;
  const int npts = pv.npts;
  int points = 0, refl = 0;
  bool ended = false;
  const fortio::format point_fmt("(F12.4,4(1X,F8.0))");
  const fortio::format refl_fmt("(F12.4,37X,F8.0,2X,3I3,2X,I3)");
  const fortio::format both_fmt("(F12.4,4(1X,F8.0),1X,F12.4,1X,F8.0,2X,3I3,2X,I3)");
  float x = 0, yo = 0, yc = 0, d = 0, b = 0, pos = 0, mark = 0;
  int h = 0, k = 0, l = 0, ivk = 0;
  // Only the first three values of a point line are stored; the last two are read by the formats
  // but not kept.
  const auto store_point = [&](int i) {
    pv.X(i, 1) = corrected_x(x);
    copy_x(i);
    pv.Y(i, 1) = yo;
    pv.Y(i, 2) = yc;
  };
  // This layout has no value for Codage_reflexion or num_lamda; zeros replace what an earlier file
  // may have left there.
  const auto store_reflection = [&](int j) {
    pv.X(j, 4) = corrected_x(pos);
    pv.Y(j, 4) = mark;
    pv.I_vect_K(j) = ivk;
    pv.hkl(j) = hkl_text(h, k, l);
    pv.Codage_reflexion(j) = 0;
    pv.num_lamda(j) = 0;
  };
  // Goes on from the points already stored up to the given number, so it serves for a whole
  // profile and for the rest of a combined one. It returns false only for a line that cannot be
  // decoded; the end of the file sets ended and counts as success.
  const auto read_points = [&](int upto) {
    while (!ended && points < upto) {
      if (!unit1.next_line(line)) {
        ended = true;
        break;
      }
      if (!fixed(line, point_fmt, "Error reading profile point " + std::to_string(points + 1), x, yo, yc, d, b))
        return false;
      store_point(++points);
    }
    return true;
  };
  if (!combined) {
    if (!read_points(npts)) return;
    while (!ended && refl < n_ref) {
      if (!unit1.next_line(line)) {
        ended = true;
        break;
      }
      if (!fixed(line, refl_fmt, "Error reading reflection " + std::to_string(refl + 1), pos, mark, h, k, l, ivk))
        return;
      store_reflection(++refl);
    }
  } else {
    // A line holds a point and a reflection only as long as both lists last. With 5000 points and
    // 120 reflections, 120 combined lines are followed by 4880 point lines. Reflections beyond the
    // number of points are not read in this layout.
    const int both = std::min(npts, n_ref);
    while (!ended && points < both) {
      if (!unit1.next_line(line)) {
        ended = true;
        break;
      }
      if (!fixed(line, both_fmt, "Error reading profile point and reflection " + std::to_string(points + 1), x, yo,
                 yc, d, b, pos, mark, h, k, l, ivk))
        return;
      store_point(++points);
      store_reflection(++refl);
    }
    if (!read_points(npts)) return;
  }
  // In the combined layout no more reflections than points can be read, so the shorter list is
  // what counts as complete. At most one of the two messages appears, that of the points first.
  const int expected_refl = combined ? std::min(npts, n_ref) : n_ref;
  if (points < npts) ended_early(points, npts, "points");
  else if (refl < expected_refl) ended_early(refl, n_ref, "reflections");
  // The first three curves have the same number of points, while the fourth counts the reflections
  // read. Both use what was really read, not what the header announced.
  for (int p = 1; p <= 3; ++p) pv.nombre_de_points(p) = points;
  pv.nombre_de_points(4) = refl;
  phases_from_marks(refl);
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// ------------------------------------------------------------- layout choice --

void lecture_fichier_prf() {
  const std::string path = fortio::trim(pv.file_name);
  if (pv.MaxCourbes < 4) {
    box("!! Max_Patterns has to be greater than 4 in Plotvue.set !!", "Warning!");
    pv.Lecture_ok = false;
    return;
  }
  std::string_view line;
  if (!need_line(line, 70, "Error reading first line !")) return;
  if (begins(line, "IGOR")) {
    lecture_fichier_prf2();
    if (!pv.Lecture_ok) return;
  } else {
    pv.legend_main.text = fortio::trim(line);
    if (!need_line(line, 132, "Error reading second line !")) return;
    if (begins(line, "3111")) {
      lecture_fichier_prf_1();
      if (!pv.Lecture_ok) return box("Error reading the " + path + " PRF file (IPL2 = 1)", "Warning!");
    } else if (begins(line, " Sinthet/lamb")) {
      pv.PN_Xtal = true;
      lecture_fichier_prf_cristal();
      // A single-crystal read that was not confirmed empties the pattern counts here.
      // lecture_rietveld_file returns early in that case, without subtracting its own raise a
      // second time.
      if (!pv.click_on_ok) {
        pv.Npat = pv.nb_pattern_to_plot = 0;
        pv.Lecture_ok = false;
        return;
      }
      if (!pv.Lecture_ok) return box("Error reading the " + path + " PRF file (crystal DATA)", "Warning!");
    } else {
      lecture_fichier_prf_3();
      if (!pv.Lecture_ok) return box("Error reading the " + path + " PRF file (IPL2=+/- 3) ", "Warning!");
    }
  }
  // The zoom is set to the whole profile only for a fresh read. A reload, a file read with
  // fichier_tampon set, or a further pattern (num_PN_NPATT above PN_NPATT) with X_space 1 keeps
  // the range on the screen. The first and last points are taken as the limits, which relies on
  // the points being in order of X.
  if (!pv.reload_PRF && !pv.fichier_tampon && !(pv.num_PN_NPATT > pv.PN_NPATT && pv.X_space == 1)) {
    const int n = pv.nombre_de_points(1);
    if (n >= 1) {
      pv.zoom_Xmin = pv.X(1, 1);
      pv.zoom_Xmax = pv.X(n, 1);
    }
  }
  // Called last, when the points and the marks of the chosen layout are all stored.
  position_y3y4();
}

// --------------------------------------------------------- peak-fit result --

void lecture_fichier_xrf() {
  static const char* const messages[] = {"Error reading line 1", "Error reading line 2: filename",
                                         "Error reading line 3: format", "Error reading line 4: wavelength",
                                         "Error reading line 5: number of points",
                                         "Error reading line 6: number of peaks", "Error reading line 7"};
  std::string_view line;
  int counts[2] = {0, 0};
  for (int k = 0; k < 7; ++k) {
    if (!need_line(line, k == 0 ? 256 : 132, messages[k])) return;
    if (k == 4 || k == 5) {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        pv.trash_box = plotvue_host::current().message_box("! Erroneous format !", "");
        pv.Lecture_ok = false;
        return;
      }
      double v = 0;
      const int st = pvu_file::data_unit::read_values_of(line.substr(colon + 1), &v, 1);
      if (st != 0 || v < 0 || v != std::trunc(v) || v > 1.0e9)
        return void(read_error(fortio::iostat_bad_value, messages[k]));
      counts[k - 4] = static_cast<int>(v);
    }
  }
  int n = counts[0];
  const int m = counts[1];
  pv.npts = n;
  if (!plausible_count(n, 40, "points")) return;
  // Unlike the .prf reader, this one does not enlarge the arrays: it shows the box and reads the
  // first MaxPoints points. The plausibility check comes first, so a damaged header is refused
  // rather than cut.
  if (n > pv.MaxPoints) {
    pvu_file::increase_maxpoints();
    n = pv.MaxPoints;
  }
  // The peaks stand on the first point lines, one per line, so there cannot be more of them than
  // points read.
  const int peaks = std::min(n, m);
  pv.Profile_parameter.allocate(peaks);
  const fortio::format long_fmt("(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)");
  const fortio::format short_fmt("(F10.4,4F10.2)");
  int i = 0;
  for (; i < n; ++i) {
    if (!unit1.next_line(line)) break;
    float x = 0, y[4] = {}, px = 0, py = 0;
    const int r = i + 1;
    // The first lines hold a point together with a peak's position, mark and three parameters.
    // After the last peak only the five columns of the point remain, which need the short format.
    if (r <= peaks) {
      auto& q = pv.Profile_parameter(r);
      if (!fixed(line, long_fmt, "Error reading point " + std::to_string(r), x, y[0], y[1], y[2], y[3], px, py,
                 q.intensite, q.fwhm, q.eta))
        return;
      pv.X(r, 5) = px;
      pv.Y(r, 5) = py;
    } else if (!fixed(line, short_fmt, "Error reading point " + std::to_string(r), x, y[0], y[1], y[2], y[3])) {
      return;
    }
    for (int p = 1; p <= 4; ++p) {
      pv.X(r, p) = x;
      pv.Y(r, p) = y[p - 1];
    }
  }
  if (i < n) ended_early(i, n, "points");
  for (int p = 1; p <= 4; ++p) pv.nombre_de_points(p) = i;
  // If the file ends within the peak lines, only the peaks really read are counted.
  pv.nombre_de_points(5) = std::min(i, peaks);
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// The patterns a single-crystal profile adds after its first: 2 against sin θ/λ or as
// flipping ratios, none for F2calc against F2obs.
int single_crystal_extra() { return pv.F2calc_F2obs_plot ? 0 : 2; }

void name(int p, const char* text) {
  pv.data_file(p).title = text;
  pv.data_file(p).format = pv.Num_file_format;
}

// The curves get their own titles only when Npat shows that this file is alone: 5 patterns for a
// peak-fit result, 4 for a powder profile. Otherwise just the last pattern is titled, with its
// file's name. Npat must therefore be final before the call. A single-crystal profile always takes
// slots 1 to 3, and its kind sets X_space as well.
void name_curves() {
  const auto name_last_after_its_file = [] {
    std::string n, folder;
    macros::get_name_directory(pv.data_file(pv.Npat).name, n, folder);
    pv.data_file(pv.Npat).title = n;
  };
  if (pv.prof_fit_type.PEAKMOD && pv.file_.XRF) {
    std::string n, folder;
    macros::get_name_directory(pv.data_file(1).name, n, folder);
    pv.fichier_reduit = n;
    if (pv.Npat == 5) {
      static const char* const names[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"};
      for (int p = 1; p <= 5; ++p) name(p, names[p - 1]);
    } else {
      name_last_after_its_file();
    }
  } else if (pv.PN_Xtal) {
    if (pv.F2calc_F2obs_plot) {
      name(1, "F2calc");
      pv.X_space = -1;
    } else if (pv.Flipping_ratio_plot) {
      name(1, "R+/-_obs");
      name(2, "R+/-_calc");
      name(3, "R+/-_obs - R+/-_calc");
      pv.X_space = -2;
    } else {
      name(1, "F2obs");
      name(2, "F2calc");
      name(3, "F2obs-F2calc");
      pv.X_space = 4;
    }
  } else if (pv.Npat == 4) {
    static const char* const names[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    // The fourth curve of a Debvin file is a background and not a row of marks, hence its
    // different title.
    for (int p = 1; p <= 4; ++p) name(p, p == 4 && pv.prof_fit_type.Debvin ? "Background_points" : names[p - 1]);
  } else {
    name_last_after_its_file();
  }
}

// Texts changed by the user are left alone. Time of flight and energy come first and replace only
// the X legend; the Y legend keeps its earlier text.
void set_legends() {
  if (pv.change_legende) return;
  if (pv.data_tof) {
    pv.legend_X.text = "t.o.f. (microsec.)";
  } else if (pv.data_energy) {
    pv.legend_X.text = "Energy (Kev)";
  } else if (pv.PN_Xtal && pv.sintheta_plot) {
    // The escape is the single Latin-1 byte of the ångström sign, not UTF-8. It ends at the minus
    // sign, which is not a hexadecimal digit.
    pv.legend_X.text = "sin Theta / lambda (\xC5-1)";
    pv.legend_Y.text = "Intensity (arb. units)";
  } else if (pv.PN_Xtal && pv.F2calc_F2obs_plot) {
    pv.legend_X.text = "F2obs";
    pv.legend_Y.text = "F2calc";
  } else if (pv.PN_Xtal && pv.Flipping_ratio_plot) {
    pv.legend_X.text = "reflection number";
    pv.legend_Y.text = "Flipping ratio I+/I-";
  } else {
    pv.legend_X.text = "2 Theta (deg.)";
    pv.legend_Y.text = "Intensity (arb. units)";
  }
}

std::string file_time_text(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  // The file clock has an epoch of its own, so the time goes through the system clock before it
  // can become a local calendar time.
  const auto sys = std::chrono::file_clock::to_sys(t);
  const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
  std::tm local{};
  localtime_r(&tt, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

}  // namespace pvu_prf

using namespace pvu_prf;
using namespace pvu_prf::steps;

// Checks the room, counts the patterns, runs the reader of the format, then either takes
// everything back or titles the curves and sets the legends. Readers report through pv.Lecture_ok,
// and the counting stays here, so they must not raise Npat themselves.
void lecture_rietveld_file() {
  auto& host = plotvue_host::current();
  pv.file_name = fortio::trim(fortio::adjustl(pv.file_name));
  const std::string path = pv.file_name;
  const int format = pv.Num_file_format;
  unit1.close();
  if (!unit1.open(path)) {
    pv.trash_box = host.message_box("! ERROR OPENING THE " + path + " FILE !", "");
    pv.Lecture_ok = false;
    return;
  }
  // The patterns this read adds: the first unless the caller counts, then the further
  // curves of the format (counted only once the kind of profile is known).
  const bool list_mode = pv.fichier_tampon;
  // A .prf read on its own needs 1 + 3 = 4 patterns and a peak-fit result 1 + 4 = 5. In list mode
  // the caller has counted the first one, and a .prf file then adds none.
  const int first = list_mode ? 0 : 1;
  const int further = format == 100 ? 4 : (format == 101 && list_mode ? 0 : 3);
  // Format 101 is left out because lecture_fichier_prf makes the same check with its own message.
  // For that reason the next test also applies only from four patterns on.
  if (pv.MaxCourbes < (format == 100 ? 5 : 4) && format != 101) {
    unit1.close();
    box(format == 100 ? "!! Max_Patterns has to be greater than 5 in Plotvue.set !!"
                      : "!! Max_Patterns has to be greater than 4 in Plotvue.set !!",
        "Warning!");
    pv.Lecture_ok = false;
    return;
  }
  if (pv.Npat + first < 1 || (pv.MaxCourbes >= 4 && pv.Npat + first + further > pv.MaxCourbes)) {
    unit1.close();
    pv.trash_box = host.message_box("! No free pattern for the " + path + " file: Max_Patterns = " +
                                        std::to_string(pv.MaxCourbes) + " in Plotvue.set !",
                                    "");
    pv.Lecture_ok = false;
    return;
  }
  // Sums all that raise adds, so that one subtraction after a failure restores both counts
  // whichever format was read and however far it got.
  int raised = 0;
  const auto raise = [&](int n) {
    pv.Npat += n;
    pv.nb_pattern_to_plot += n;
    raised += n;
  };
  if (!list_mode) {
    raise(1);
    if (pv.nb_pattern_to_plot == 1) pv.num_file_on_screen = 1;
    pv.sup_file = pv.Npat + 2 != pv.MaxCourbes;
  }
  const int slot = std::clamp(pv.Npat, 1, pv.MaxCourbes);
  pv.data_file(slot).name = path;
  pv.data_file(slot).format = format;
  pv.sup = 0;
  if (!pv.run_Plotvue_by_command_line) host.reading_data_box("read");
  // The readers write these two straight from the header, before the values are checked; the old
  // ones are kept to be put back after a failure.
  const int phases_before = pv.NPHASE, regions_before = pv.nombre_de_regions_exclues;
  pv.Lecture_ok = true;
  pv.ier = 0;
  // lecture_fichier_prf only ever sets this flag, so it has to be cleared before each read or a
  // powder profile would be treated as the crystal data read before it.
  pv.PN_Xtal = false;
  bool single_crystal = false;
  switch (format) {
    case 100:
      lecture_fichier_xrf();
      pv.file_.PEAKMOD = false;
      pv.file_.XRF = pv.file_.RIETVELD = true;
      pv.prof_fit_type.PEAKMOD = true;
      pv.data_file(slot).format = 100;
      raise(4);
      break;
    case 101:
      pv.click_on_ok = true;
      lecture_fichier_prf();
      // The reader has already set the pattern counts to zero in this case, so the general failure
      // path, which subtracts raised, must not run.
      if (pv.PN_Xtal && !pv.click_on_ok) {
        host.close_reading_data_box();
        pv.PN_Xtal = false;
        pv.Lecture_ok = false;
        unit1.close();
        return;
      }
      single_crystal = pv.PN_Xtal;
      pv.file_.PEAKMOD = false;
      pv.file_.RIETVELD = true;
      pv.prof_fit_type.Pravon = true;
      pv.data_file(slot).format = 101;
      // Counted after the read, because only then is it known whether the file holds a powder
      // profile (3 more curves) or single-crystal data (2 or none).
      if (!list_mode) raise(single_crystal ? single_crystal_extra() : 3);
      if (pv.Lecture_ok) prf_file_time = file_time_text(path);
      dir_prf_files();
      break;
    case 102:
    case 103:
    case 104:
      // The kind first: placing the marks leaves a Debvin background alone.
      (format == 102 ? pv.prof_fit_type.JANA2000 : format == 103 ? pv.prof_fit_type.Rietan2000 : pv.prof_fit_type.Debvin) =
          true;
      if (format == 102) lecture_fichier_jana2000_prf();
      else if (format == 103) lecture_fichier_rietan2000_pat();
      else lecture_fichier_debvin_gra();
      pv.file_.PEAKMOD = false;
      pv.file_.RIETVELD = true;
      pv.data_file(slot).format = format;
      raise(3);
      break;
    default:
      pv.trash_box = host.message_box("! Erroneous format: " + std::to_string(format) + " is no refinement-output format !",
                                      path);
      pv.Lecture_ok = false;
      break;
  }
  // The sigma flag is cleared for all patterns up to Npat, not just for those added here.
  if (pv.sigma.allocated())
    for (int p = 1; p <= std::min(pv.Npat, pv.sigma.size()); ++p) pv.sigma(p) = false;
  unit1.close();
  const bool xrf = format == 100;
  // A profile of a single point from formats 102 to 104 is taken as a sign of a wrong format. Npat
  // now points at the last curve added, so it is that curve's count that is tested.
  if (pv.Lecture_ok && !xrf && format != 101 && pv.Npat >= 1 && pv.Npat <= pv.MaxCourbes &&
      pv.nombre_de_points(pv.Npat) == 1) {
    pv.trash_box = host.message_box("! Erroneous format: NPTS = 1 !", path);
    if (pv.log_file) {
      write_log_file(" => ! Erroneous format: NPTS = 1 !");
      write_log_file(" ");
    }
    pv.Lecture_ok = false;
  }
  if (!pv.Lecture_ok) {
    // Take back what this read counted (a refused phase or region count among it).
    pv.Npat -= raised;
    pv.nb_pattern_to_plot -= raised;
    pv.NPHASE = phases_before;
    pv.nombre_de_regions_exclues = regions_before;
    if (!xrf) pv.prof_fit_type.Pravon = false;
    pv.trash_box = host.message_box("Problem reading the data file: erronueous format ?", path);
    host.close_reading_data_box();
    return;
  }
  std::string n, folder;
  // The name comes from pattern 1, which may belong to a file read earlier, and from this path
  // only if pattern 1 has none. The data folder follows the same choice.
  macros::get_name_directory(pv.data_file(1).name.empty() ? path : pv.data_file(1).name, n, folder);
  pv.PRF_reduit = n;
  pv.data_directory = folder;
  // Both calls depend on the final Npat and on the kind flags that the reader set, so they come
  // after the counting and the failure check.
  name_curves();
  set_legends();
  if (!pv.run_Plotvue_by_command_line) host.reading_data_box("process");
}
