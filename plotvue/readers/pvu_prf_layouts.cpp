// The three further layouts of the refinement program's profile file: the compact "3111"
// layout, the IGOR text layout and the single-crystal profile.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_log.h"
#include "pvu_prf.h"
#include "pvu_prf_steps.h"

using plotvue_params::pv;
using pvu_file::unit1;

namespace pvu_prf::steps {

namespace {

// Reads n values laid per_line to a line in fields of width characters, each with the
// one-field format fmt, storing value k (from 1) through store.  Returns the number read
// (fewer when the file ends first), or -1 after a read error.
template <class T, class Store>
int read_block(int n, int per_line, int width, const fortio::format& fmt, const std::string& what, Store store) {
  // Values are numbered from 0 here and from 1 in store, to match the pv arrays. When the lines
  // run out, the result is the number already stored, a multiple of per_line: with n = 20 and 8 to
  // a line, a file holding two of the three lines gives 16. Callers compare the result with n to
  // detect this.
  std::string_view line;
  for (int k = 0; k < n; ++k) {
    const int column = k % per_line;
    if (column == 0 && !unit1.next_line(line)) return k;
    T v{};
    if (!fixed(field(line, column, width), fmt, what, v)) return -1;
    store(k + 1, v);
  }
  return n;
}

// The X kind of the record's code: 1 time of flight, 2 energy, otherwise 2θ.
void set_x_kind(int code, float lambda1) {
  // Any code other than 1 and 2 counts as 2θ. GLB8 and GLB9 must already have been read, since
  // they are copied here for time of flight and energy. corrected_x depends on these flags, so
  // this runs before any abscissa is corrected.
  pv.data_2theta = code != 1 && code != 2;
  pv.data_tof = code == 1;
  pv.data_energy = code == 2;
  for (int p = 1; p <= 4; ++p) {
    if (pv.data_2theta) pv.longueur_d_onde(p) = lambda1;
    else pv.p1(p) = pv.GLB8, pv.p2(p) = pv.GLB9;
  }
  if (pv.data_2theta) pv.wl = true;
  else pv.coef_p1 = true;
}

}  // namespace

// ---------------------------------------------------------------- "3111" layout --

void lecture_fichier_prf_1() {
  // The blocks carry no markers, so they can only be told apart by reading them in the order of
  // the file, with the sizes given by the header. When a block ends early, the blocks after it are
  // skipped and what was read is kept. A read error returns at once, before Lecture_ok is set at
  // the end.
  std::string_view line;
  int version = 0, code = 0;
  if (!need_line(line, 132, "Error reading: THMAX,THMIN,STEP,IVERS")) return;
  if (!fixed(line, fortio::format("(2F8.3,F8.5,2I8)"), "Error reading: THMAX,THMIN,STEP,IVERS", pv.THmax, pv.THmin,
             pv.step, version, code))
    return;
  float l1 = 0, l2 = 0;
  if (!need_line(line, 132, "Error reading: Nphase, NPTS, Lambda1, ....")) return;
  if (!fixed(line, fortio::format("(I3,I7,5F10.5)"), "Error reading: Nphase, NPTS, Lambda1, ....", pv.NPHASE, pv.npts,
             l1, l2, pv.GLB1, pv.GLB8, pv.GLB9))
    return;
  // NPHASE is checked before the counts are read because it indexes refl and vectors, which have
  // max_phases + 1 elements with element 0 unused.
  if (pv.NPHASE < 0 || pv.NPHASE > max_phases) {
    box("! The " + fortio::trim(pv.file_name) + " file has " + std::to_string(pv.NPHASE) + " phases: at most " +
            std::to_string(max_phases) + " can be plotted !",
        "ERROR in file " + fortio::trim(pv.file_name));
    pv.Lecture_ok = false;
    return;
  }
  if (!plausible_count(pv.npts, 16, "points")) return;
  // Set before the excluded regions and the points are corrected, so both go through the same X
  // correction.
  set_x_kind(code, l1);
  // The counts: I5 fields, the first 8 phases on one line, the others on a second one.
  std::vector<int> refl(static_cast<std::size_t>(max_phases + 1)), vectors(refl.size());
  const std::string counts_message = "Error reading reflexions and K numbers for each phase";
  const fortio::format i5("(I5)");
  const auto read_counts = [&](int from, int to) {
    std::string_view l;
    if (!need_line(l, 256, counts_message)) return false;
    const int m = to - from + 1;
    // A line holds the m reflection counts first, then the m counts of propagation vectors. For
    // phases 9 and 10, m = 2: fields 0 and 1 go to refl[9] and refl[10], fields 2 and 3 to
    // vectors[9] and vectors[10].
    for (int k = 0; k < 2 * m; ++k) {
      int v = 0;
      if (!fixed(field(l, k, 5), i5, counts_message, v)) return false;
      if (v < 0) return !read_error(fortio::iostat_bad_value, counts_message);
      (k < m ? refl : vectors)[static_cast<std::size_t>(from + k % m)] = v;
    }
    return true;
  };
  if (pv.NPHASE <= 8) {
    if (!read_counts(1, pv.NPHASE)) return;
  } else if (!read_counts(1, 8) || !read_counts(9, pv.NPHASE)) {
    return;
  }
  long long total = 0, n_k = 0;
  for (int p = 1; p <= pv.NPHASE; ++p) {
    total += refl[static_cast<std::size_t>(p)];
    n_k += vectors[static_cast<std::size_t>(p)];
  }
  // Checked as a long long, before the total is narrowed to int and used to enlarge the arrays.
  if (!plausible_count(total, 18, "reflections")) return;
  const int n_ref = static_cast<int>(total), npts = pv.npts;
  // Reflection positions are stored in X(j, 4), in the same array as the points, so the point
  // arrays must hold the larger of the two counts.
  if (!grow_points(std::max(npts, n_ref)) || !grow_reflections(n_ref)) return;
  // Yobs and Ycalc, eight values to a line.
  const fortio::format f7("(F7.0)");
  int points = read_block<float>(npts, 8, 8, f7, "Error reading the observed profile",
                                 [](int i, float v) { pv.Y(i, 1) = v; });
  if (points < 0) return;
  bool ended = points < npts;
  if (!ended) {
    // From here points is the number of Ycalc values, so that after a short block only points
    // having both Yobs and Ycalc are counted.
    points = read_block<float>(npts, 8, 8, f7, "Error reading the calculated profile",
                               [](int i, float v) { pv.Y(i, 2) = v; });
    if (points < 0) return;
    ended = points < npts;
  }
  int reflections = 0;
  if (!ended) {
    // A code whose phase is none the program can plot (0, or beyond 16: a damaged file)
    // refuses the file: the reflection would be drawn in a row that does not exist.
    int stray = 0;
    reflections = read_block<int>(n_ref, 8, 10, fortio::format("(I10)"), "Error reading the reflection codes",
                                  [&stray](int j, int c) {
                                    pv.Codage_reflexion(j) = c;
                                    // INT_MIN has no positive counterpart in an int, so std::abs
                                    // cannot be applied to it; INT_MAX stands in.
                                    const int a = c == INT_MIN ? INT_MAX : std::abs(c);
                                    // Each index takes one base-256 digit of the code, shifted by
                                    // 128 so that negative indices fit. The code 142704259 leaves
                                    // the digits 129, 126 and 131, hence h = 1, k = -2, l = 3.
                                    const int h = (a / 65536) % 256 - 128, k = (a / 256) % 256 - 128, l = a % 256 - 128;
                                    // The three bits between the indices and the phase, a value
                                    // from 0 to 7.
                                    pv.num_lamda(j) = (a / 16777216) % 8;
                                    // The phase is taken from the signed code, unlike the indices.
                                    // Division truncates towards zero: 142704259 gives q = 1,
                                    // phase 1, while negative codes continue the numbering after
                                    // 8, q = -1 being phase 9. A quotient of 0 gives phase 0,
                                    // which is refused.
                                    const int q = c / 134217728;
                                    pv.num_phase(j) = q >= 0 ? q : 8 - q;
                                    // read_block cannot be stopped from here, so the first bad
                                    // reflection is remembered (0 means none) and the file is
                                    // refused once the block is finished.
                                    if (stray == 0 && (pv.num_phase(j) < 1 || pv.num_phase(j) > max_phases)) stray = j;
                                    pv.hkl(j) = hkl_text(h, k, l);
                                    // The default, replaced further down only when some phase has
                                    // propagation vectors.
                                    pv.I_vect_K(j) = 0;
                                  });
    if (reflections < 0) return;
    if (stray != 0) {
      read_error(fortio::iostat_bad_value, "Error reading the reflection codes (reflection " + std::to_string(stray) +
                                               ": phase " + std::to_string(pv.num_phase(stray)) + ")");
      return;
    }
    ended = reflections < n_ref;
  }
  if (!ended) {
    const int positions = read_block<float>(n_ref, 10, 8, fortio::format("(F8.3)"),
                                            "Error reading the reflection positions",
                                            [](int j, float x) { pv.X(j, 4) = x; });
    if (positions < 0) return;
    ended = positions < n_ref;
    // Reflections that have a code but no position cannot be placed, so the count drops to the
    // positions read.
    reflections = positions;
  }
  if (!ended) {
    if (!need_line(line, 132, "Error reading number of excluded regions")) return;
    if (!fixed(line, fortio::format("(I8)"), "Error reading number of excluded regions", pv.nombre_de_regions_exclues))
      return;
    // The count is checked before the loop because it bounds the indices into ALOW and AHIGH.
    if (pv.nombre_de_regions_exclues < 0 || pv.nombre_de_regions_exclues > max_regions) {
      read_error(fortio::iostat_bad_value, "Error reading number of excluded regions");
      return;
    }
    const fortio::format limits("(2F8.2)");
    for (int e = 1; e <= pv.nombre_de_regions_exclues; ++e) {
      if (!need_line(line, 132, "Error reading excluded regions")) return;
      if (!fixed(line, limits, "Error reading excluded regions", pv.ALOW(e), pv.AHIGH(e))) return;
      pv.ALOW(e) = corrected_x(pv.ALOW(e));
      pv.AHIGH(e) = corrected_x(pv.AHIGH(e));
    }
    // The vector lines, phase by phase, and the indicators after them are read only if at least
    // one phase declares a vector.
    if (n_k != 0) {
      for (int p = 1; p <= pv.NPHASE; ++p) {
        const int nv = vectors[static_cast<std::size_t>(p)];
        if (nv > max_vectors) return void(read_error(fortio::iostat_bad_value, "Error reading propagation vectors"));
        for (int j = 1; j <= nv; ++j) {
          if (!need_line(line, 132, "Error reading propagation vectors")) return;
          pv.vecteur_k(p, j) = "[" + fortio::fixlen(line.substr(0, std::min<std::size_t>(line.size(), 30)), 30) + "]";
        }
      }
      // A short block is accepted here: the reflections left without an indicator keep the 0
      // stored with their code. Only a read error refuses the file.
      const int read = read_block<int>(n_ref, 24, 3, fortio::format("(I3)"),
                                       "Error reading indicators of propagation vectors",
                                       [](int j, int v) { pv.I_vect_K(j) = v; });
      if (read < 0) return;
    }
  }
  if (points < npts) ended_early(points, npts, "points");
  else if (reflections < n_ref) ended_early(reflections, n_ref, "reflections");
  for (int i = 1; i <= points; ++i) {
    // This layout holds no abscissas. Each is computed from its index rather than by adding step
    // repeatedly, which would accumulate rounding: THmin = 10 and step = 0.02 put point 101 at 12
    // before correction.
    pv.X(i, 1) = corrected_x(pv.THmin + static_cast<float>(i - 1) * pv.step);
    copy_x(i);
  }
  for (int p = 1; p <= 3; ++p) pv.nombre_de_points(p) = points;
  pv.nombre_de_points(4) = reflections;
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// ------------------------------------------------------------------ IGOR layout --

namespace {

// The number written after the word of a section header, up to the comma (false when
// none is there).
bool header_number(std::string_view line, std::size_t from, int& n) {
  // Only digits are accepted, so "2," gives 2 and a leading space or comma gives false. The limit
  // of six digits keeps std::stoi from overflowing.
  std::size_t end = from;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == from || end - from > 6) return false;
  n = std::stoi(std::string(line.substr(from, end - from)));
  return true;
}

}  // namespace

void lecture_fichier_prf2() {
  // No header announces the sizes in this layout. The counters start from zero and grow as
  // sections are met, in whatever order they come.
  pv.NPHASE = 0;
  pv.nombre_de_regions_exclues = 0;
  pv.nombre_de_points(4) = 0;
  int n = 0, r = 0;
  bool tof = false, warned_points = false, warned_refl = false;
  std::string_view line;
  // A reflection fills both the point arrays (X, Y) and the reflection arrays (hkl, num_phase), so
  // the smaller capacity is the limit.
  const int refl_capacity = std::min(pv.MaxPoints, pv.MaxRefl);
  // Checks the "BEGIN" line after a header; the read goes on without it.
  const auto begin_line = [&](const std::string& message) {
    if (!need_line(line, 132, message)) return false;
    if (!begins(line, "BEGIN")) trash_erroneous_format();
    return true;
  };
  // The data lines of a section up to "END" (blank lines skipped): count values each.
  const auto section = [&](int count, const std::string& message, auto store) {
    for (;;) {
      if (!need_line(line, 132, message)) return false;
      if (begins(line, "END")) return true;
      if (fortio::trim(line).empty()) continue;
      // Four values is the most a section may ask for; the callers ask for 4 or 2. A file that
      // ends before "END" makes the section fail.
      double v[4] = {};
      const int st = pvu_file::data_unit::read_values_of(line, v, count);
      if (st != 0) {
        read_error(st > 0 ? st : fortio::iostat_bad_value,
                   message + " (line " + std::to_string(unit1.line_number()) + ")");
        return false;
      }
      store(v);
    }
  };
  const auto point = [&](const double* v, bool observed) {
    // Points beyond the capacity are dropped, but the section is still read through to its "END"
    // so that the next header is found. The warning appears once per file.
    if (n >= pv.MaxPoints) {
      if (!warned_points) pvu_file::increase_maxpoints();
      warned_points = true;
      return;
    }
    ++n;
    pv.X(n, 1) = static_cast<float>(v[0]);
    copy_x(n);
    pv.Y(n, 1) = static_cast<float>(v[1]);
    // A calculated-only section has just X and Ycalc, so patterns 1 and 2 receive the same values.
    pv.Y(n, 2) = static_cast<float>(observed ? v[2] : v[1]);
  };
  for (;;) {
    if (!unit1.next_line(line, 132)) {
      // A file without its drawing commands: what was read is kept.
      if (n == 0) return void(read_error(fortio::iostat_bad_value, "Error reading IGOR line ! (the file ends)"));
      break;
    }
    // The spacing is part of the match. The observed and calculated headers differ in the word
    // after the X name, so at most one of the four tests holds.
    const bool obs_2t = begins(line, "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    const bool obs_tof = begins(line, "WAVES     TOF,       Iobs,   Icalc,  Diff");
    const bool calc_2t = begins(line, "WAVES     TwoTheta,       Icalc");
    const bool calc_tof = begins(line, "WAVES     TOF,       Icalc");
    if (obs_2t || obs_tof || calc_2t || calc_tof) {
      const bool observed = obs_2t || obs_tof;
      tof = obs_tof || calc_tof;
      const std::string header = std::string(fortio::trim(line));
      if (!begin_line("Error reading \"" + header + "\" line !")) return;
      if (!section(observed ? 4 : 2, observed ? "Error reading \"X Yobs Ycalc Ydiff\" line !" : "Error reading \"X Y\" line !",
                   [&](const double* v) { point(v, observed); }))
        return;
      // n runs on across sections, so a second profile section is appended to the first.
      for (int p = 1; p <= 3; ++p) pv.nombre_de_points(p) = n;
    } else if (begins(line, "WAVES     Phase")) {
      int p = 0;
      // The number starts at character 15, just after "Phase". It is the phase given to the
      // reflections, while NPHASE counts the sections met.
      if (!header_number(line, 15, p) || p < 1 || p > max_phases || ++pv.NPHASE > max_phases)
        return void(read_error(fortio::iostat_bad_value, "Error reading \"WAVES     Phase\" line ! (phases 1 to 16)"));
      if (!begin_line("Error reading \"WAVES     Phase\" line !")) return;
      if (!section(2, "Error reading \"X_ref    Ydiff\" line !", [&](const double* v) {
            if (r >= refl_capacity) {
              if (!warned_refl) increase_maxrefl();
              warned_refl = true;
              return;
            }
            ++r;
            pv.X(r, 4) = static_cast<float>(v[0]);
            pv.Y(r, 4) = 0;
            pv.num_phase(r) = p;
            // Only the position is taken from each line; the indices are shown as unknown.
            pv.hkl(r) = "(  ?  ?  ?)";
            pv.I_vect_K(r) = pv.Codage_reflexion(r) = pv.num_lamda(r) = 0;
          }))
        return;
      pv.nombre_de_points(4) = r;
    } else if (begins(line, "WAVES Excrg")) {
      int e = 0;
      if (!header_number(line, 11, e) || e < 1 || e > max_regions)
        return void(read_error(fortio::iostat_bad_value, "Error reading \"WAVES Excrg\" line ! (regions 1 to 100)"));
      pv.nombre_de_regions_exclues = std::min(pv.nombre_de_regions_exclues + 1, max_regions);
      if (!begin_line("Error reading \"WAVES Excrg\" line !")) return;
      double v[2] = {};
      // The low limit comes first, then the high one, each the first of two values on its own
      // line. An "END" after them needs no handling, since the outer loop passes over lines it
      // does not recognise.
      for (int k = 0; k < 2; ++k) {
        const std::string message = k == 0 ? "Error reading \"ALOW Ydiff\" line !" : "Error reading \"AHIGH Ydiff\" line !";
        if (!need_line(line, 132, message)) return;
        const int st = pvu_file::data_unit::read_values_of(line, v, 2);
        if (st != 0) return void(read_error(st > 0 ? st : fortio::iostat_bad_value, message));
        (k == 0 ? pv.ALOW(e) : pv.AHIGH(e)) = static_cast<float>(v[0]);
      }
      if (pv.AHIGH(e) < pv.ALOW(e)) std::swap(pv.ALOW(e), pv.AHIGH(e));
    } else if (begins(line, "X")) {
      break;
    }
  }
  // The X kind is known only from the section headers, so the flags are set after the loop. The
  // last profile section read decides.
  pv.data_2theta = !tof;
  pv.data_tof = tof;
  pv.data_energy = false;
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// -------------------------------------------------------- single-crystal layout --

void lecture_fichier_prf_cristal() {
  // The plot type must be chosen first because it decides which columns become X and Y. If the
  // dialog is declined, no line is read and Npat becomes 0.
  if (!plotvue_host::current().single_crystal_plot_type()) {
    pv.click_on_ok = false;
    pv.Npat = 0;
    return;
  }
  pv.click_on_ok = true;
  pv.NPHASE = 1;
  // The same index n serves points and reflections here, so both capacities apply.
  const int capacity = std::min(pv.MaxPoints, pv.MaxRefl);
  const bool f2 = pv.F2calc_F2obs_plot, flipping = pv.Flipping_ratio_plot;
  const fortio::format fmt("(F12.5,4F12.2,3I4)");
  int n = 0;
  std::string_view line;
  while (unit1.next_line(line)) {
    if (fortio::trim(line).empty()) continue;
    // Tested before the line is decoded: a file with exactly capacity reflections gives no
    // warning, and a longer one keeps its first capacity reflections.
    if (n == capacity) {
      increase_maxrefl();
      break;
    }
    float s = 0, gobs = 0, gcal = 0, a = 0, b = 0;
    int h = 0, k = 0, l = 0;
    // a and b are not used afterwards; reading them brings the format to the indices, in columns
    // 61 to 72. One bad line abandons the whole file.
    if (!fortio::read_str(line, fmt, s, gobs, gcal, a, b, h, k, l).ok()) {
      pv.trash_box = plotvue_host::current().message_box("! Problem !", fortio::trim(pv.file_name));
      if (pv.log_file) {
        write_log_file(" => Problem to read PRF file for single crystal data");
        write_log_file(" ");
      }
      pv.Lecture_ok = false;
      return;
    }
    ++n;
    // The F² plot sets observed against calculated values in pattern 1 alone. Otherwise both are
    // plotted against s, or against the rank in the file for flipping ratios, and pattern 4 marks
    // each reflection at the same X.
    if (f2) {
      pv.X(n, 1) = gobs;
      pv.Y(n, 1) = gcal;
    } else {
      pv.X(n, 1) = flipping ? static_cast<float>(n) : s;
      pv.Y(n, 1) = gobs;
      pv.Y(n, 2) = gcal;
      copy_x(n);
      pv.X(n, 4) = pv.X(n, 1);
    }
    pv.hkl(n) = hkl_text(h, k, l);
    pv.num_phase(n) = 1;
  }
  if (f2) {
    pv.nombre_de_points(1) = n;
  } else {
    for (int p = 1; p <= 4; ++p) pv.nombre_de_points(p) = n;
  }
  // Sorting waits until the points, their indices and the counts are all in place, since the
  // indices and phases move with the points.
  if (pv.sort_X_values) sort_single_crystal_data();
  pv.ier = 0;
  pv.Lecture_ok = true;
}

}  // namespace pvu_prf::steps
