// The profiles of three outside refinement programs: the Jana2000 profile (.prf), the
// Rietan2000 profile in Igor text form (.pat) and the Debvin profile (.gra).
#include <algorithm>
#include <cmath>
#include <string>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_file.h"
#include "pvu_prf.h"
#include "pvu_prf_steps.h"
#include "pvu_xscale.h"

using plotvue_params::pv;
using pvu_file::unit1;

namespace pvu_prf::steps {

namespace {

// The end of every outside profile: X is 2θ, the plot spans pattern 1, the difference
// curve and the marks are placed.
void outside_profile_read(int points) {
  // Patterns 1 to 3 (observed, calculated, difference) share one abscissa, so one count serves
  // them; column 4 is counted by each reader before it calls here.
  for (int p = 1; p <= 3; ++p) pv.nombre_de_points(p) = points;
  pv.data_2theta = true;
  pv.data_tof = pv.data_energy = false;
  // With no points there is no X(1, 1) to take, and the zoom limits keep their former values.
  if (points >= 1) {
    pv.zoom_Xmin = pv.X(1, 1);
    pv.zoom_Xmax = pv.X(points, 1);
  }
  position_y3y4();
  pv.ier = 0;
  pv.Lecture_ok = true;
}

// One capacity box per read.
struct capacity_warning {
  bool shown = false;
  void points() {
    if (!shown) pvu_file::increase_maxpoints();
    shown = true;
  }
  // The flag is shared with points(), so a read that overflows both capacities shows the box of
  // the first overflow alone.
  void reflections() {
    if (!shown) increase_maxrefl();
    shown = true;
  }
};

bool valid_phase(int p) { return p >= 1 && p <= max_phases; }

}  // namespace

// ------------------------------------------------------------------ Jana2000 --

void lecture_fichier_jana2000_prf() {
  // The order is fixed: the phase count, the reflections up to their 999 line, then the points up
  // to theirs. A file that ends before either closing line fails in need_line.
  double head[2] = {};
  const int st = unit1.read_values(head, 2);
  // The count is checked as read: a number past an int's range has no int to test.
  if (st != 0 || head[0] != std::trunc(head[0]) || !(head[0] >= 1 && head[0] <= max_phases))
    return void(read_error(st > 0 ? st : fortio::iostat_bad_value, "Error reading \"NPHASE item2\" line !"));
  pv.NPHASE = static_cast<int>(head[0]);
  capacity_warning warning;
  std::string_view line;
  // A reflection takes a row of X and Y as well as an entry in the reflection tables, so the
  // smaller capacity holds.
  const int refl_capacity = std::min(pv.MaxPoints, pv.MaxRefl);
  // h, k and l fill columns 1-12, the phase 18-21 and the position 22-31. The other fields are not
  // kept, but an unreadable one still fails the read.
  const fortio::format refl_fmt("(3I4,F5.0,I4,F10.4,F10.4,F15.0)");
  int r = 0;
  for (;;) {
    if (!need_line(line, 132, "Error reading \"number of reflection\" line !")) return;
    // The four characters are a whole h field, so this is tested before the line is decoded as a
    // reflection.
    if (begins(line, " 999")) break;
    int h = 0, k = 0, l = 0, phase = 0;
    float a = 0, pos = 0, b = 0, c = 0;
    if (!fixed(line, refl_fmt, "Error reading h, k, l indices!", h, k, l, a, phase, pos, b, c)) return;
    if (!valid_phase(phase)) return void(read_error(fortio::iostat_bad_value, "Error reading h, k, l indices! (phase)"));
    // Further reflections are dropped, but their lines must still be consumed: the points start
    // after the 999 line.
    if (r >= refl_capacity) {
      warning.reflections();
      continue;
    }
    ++r;
    pv.X(r, 4) = pos;
    pv.Y(r, 4) = 0;
    pv.num_phase(r) = phase;
    pv.hkl(r) = hkl_text(h, k, l);
    pv.I_vect_K(r) = pv.Codage_reflexion(r) = pv.num_lamda(r) = 0;
  }
  pv.nombre_de_points(4) = r;
  const fortio::format point_fmt("(F10.4,2F15.0)");
  pv.nombre_de_regions_exclues = 0;
  int n = 0;
  bool in_run = false;
  for (;;) {
    if (!need_line(line, 132, "Error reading \"Excluded region\" line !")) return;
    // Ten characters, the full width of the X field, close the points.
    if (begins(line, "  999.0000")) break;
    float x = 0, yo = 0, yc = 0;
    if (!fixed(line, point_fmt, "Error reading \"X Yobs Ycalc\" line !", x, yo, yc)) return;
    if (n >= pv.MaxPoints) {
      warning.points();
      continue;
    }
    ++n;
    pv.X(n, 1) = x;
    copy_x(n);
    pv.Y(n, 1) = yo;
    pv.Y(n, 2) = yc;
    // Excluded regions: the runs of points without observed counts.
    if (yo < pv.eps) {
      // Counts of 0 at X = 10.0, 10.1 and 10.2 make one region from 10.0 to 10.2. Once max_regions
      // are open, in_run stays false for a new run and it is ignored.
      if (!in_run && pv.nombre_de_regions_exclues < max_regions) {
        // The count is raised first, so the new region's number indexes both limits; a run of one
        // point leaves them equal.
        pv.ALOW(++pv.nombre_de_regions_exclues) = x;
        pv.AHIGH(pv.nombre_de_regions_exclues) = x;
        in_run = true;
      } else if (in_run) {
        pv.AHIGH(pv.nombre_de_regions_exclues) = x;
      }
    } else {
      in_run = false;
    }
  }
  outside_profile_read(n);
}

// ---------------------------------------------------------------- Rietan2000 --

void lecture_fichier_rietan2000_pat() {
  pv.NPHASE = 0;
  pv.nombre_de_regions_exclues = 0;
  pv.nombre_de_points(4) = 0;
  capacity_warning warning;
  const int refl_capacity = std::min(pv.MaxPoints, pv.MaxRefl);
  // n counts points, r reflection positions and s index lines. All three run on across sections,
  // which is how the phases are joined end to end.
  int n = 0, r = 0, s = 0;
  std::string_view line;
  const auto begin_line = [&](const std::string& message) {
    if (!need_line(line, 132, message)) return false;
    if (!begins(line, "BEGIN")) trash_erroneous_format();
    return true;
  };
  // The lines of a section up to "END", each given to take.
  const auto section = [&](const std::string& message, auto take) {
    // take works on the captured line and its false abandons the read; returning true without
    // storing skips a line.
    for (;;) {
      if (!need_line(line, 132, message)) return false;
      if (begins(line, "END")) return true;
      if (!take()) return false;
    }
  };
  const auto values = [&](double* v, int count, const std::string& message) {
    const int st = pvu_file::data_unit::read_values_of(line, v, count);
    if (st == 0) return true;
    // A negative status is reported as a bad value.
    read_error(st > 0 ? st : fortio::iostat_bad_value, message + " (line " + std::to_string(unit1.line_number()) + ")");
    return false;
  };
  const auto digit_at = [&](std::size_t column, int& p) {
    // Columns count from 0, so the digit right after a 15-character header prefix is column 15:
    // "WAVES/O xphase_2" gives 2. A line too short gives -1 and is refused.
    p = line.size() > column ? line[column] - '0' : -1;
    return p >= 0 && p <= 9;
  };
  for (;;) {
    // next_line is used instead of need_line because the end of the file is a normal finish once
    // points have been read.
    if (!unit1.next_line(line, 132)) {
      if (n == 0) return void(read_error(fortio::iostat_bad_value, "Error reading line ! (the file ends)"));
      break;
    }
    if (begins(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
      if (!begin_line("Error reading \"WAVES/O twoth, yobs, ycal, delta, bg\" line !")) return;
      if (!section("Error reading line !", [&] {
            if (begins(line, "NaN NaN NaN NaN NaN")) return true;
            if (n >= pv.MaxPoints) {
              warning.points();
              return true;
            }
            // All five values must be readable, though the last two are not stored.
            double v[5] = {};
            if (!values(v, 5, "Error readind X, Y, background values")) return false;
            ++n;
            pv.X(n, 1) = static_cast<float>(v[0]);
            copy_x(n);
            pv.Y(n, 1) = static_cast<float>(v[1]);
            pv.Y(n, 2) = static_cast<float>(v[2]);
            return true;
          }))
        return;
      for (int p = 1; p <= 3; ++p) pv.nombre_de_points(p) = n;
    } else if (begins(line, "WAVES/O xphase_")) {
      int p = 0;
      // The tests run left to right, so NPHASE is raised only for a valid phase digit; 0 is
      // refused.
      if (!digit_at(15, p) || !valid_phase(p) || ++pv.NPHASE > max_phases)
        return void(read_error(fortio::iostat_bad_value, "Error reading line ! (phase number)"));
      if (!begin_line("Error reading line !")) return;
      if (!section("Error reading \"X_ref Ydiff\" line !", [&] {
            double v[3] = {};
            if (!values(v, 3, "Error reading \"X_ref Ydiff\" line !")) return false;
            if (r >= refl_capacity) {
              warning.reflections();
              return true;
            }
            ++r;
            pv.X(r, 4) = static_cast<float>(v[0]);
            pv.Y(r, 4) = 0;
            pv.num_phase(r) = p;
            // Indices may come before or after the positions. If s is already 120, reflections 1
            // to 120 keep theirs and number 121 gets the placeholder, which a later index line
            // overwrites.
            if (r > s) pv.hkl(r) = "(  ?  ?  ?)";
            pv.I_vect_K(r) = pv.Codage_reflexion(r) = pv.num_lamda(r) = 0;
            return true;
          }))
        return;
      // The reflections are counted from the position sections alone.
      pv.nombre_de_points(4) = r;
    } else if (begins(line, "WAVES/B/O h_")) {
      int p = 0;
      // The digit must be present but is not used further: the s-th index line belongs to the s-th
      // position, whatever its phase.
      if (!digit_at(12, p)) return void(read_error(fortio::iostat_bad_value, "Error reading \"h k l\" line !"));
      if (!begin_line("Error reading \"h k l\" line !")) return;
      const fortio::format hkl_fmt("(I3,I4,I4)");
      if (!section("Error reading \"h k l\" line !", [&] {
            int h = 0, k = 0, l = 0;
            if (!fixed(line, hkl_fmt, "Error reading \"h k l\" line !", h, k, l)) return false;
            if (s >= refl_capacity) {
              warning.reflections();
              return true;
            }
            pv.hkl(++s) = hkl_text(h, k, l);
            return true;
          }))
        return;
    } else if (begins(line, "WAVES Excrg")) {
      int e = 0;
      // The digit picks the slot, 1 to 9, which stays within max_regions.
      if (!digit_at(11, e) || e < 1)
        return void(read_error(fortio::iostat_bad_value, "Error reading \"WAVES Excrg\" line !"));
      pv.nombre_de_regions_exclues = std::min(pv.nombre_de_regions_exclues + 1, max_regions);
      if (!begin_line("Error reading \"WAVES Excrg\" line !")) return;
      // The first line gives the lower limit and the second the upper one, each as the first of
      // two values.
      for (int k = 0; k < 2; ++k) {
        const std::string message = k == 0 ? "Error reading \"ALOW Ydiff\" line !" : "Error reading \"AHIGH Ydiff\" line !";
        if (!need_line(line, 132, message)) return;
        double v[2] = {};
        if (!values(v, 2, message)) return;
        (k == 0 ? pv.ALOW(e) : pv.AHIGH(e)) = static_cast<float>(v[0]);
      }
      // Limits given as 35 then 30 are stored as 30 to 35.
      if (pv.AHIGH(e) < pv.ALOW(e)) std::swap(pv.ALOW(e), pv.AHIGH(e));
    } else if (begins(line, "X")) {
      break;
    } else if (!begins(line, "END")) {
      // (The "END" of a region section, whose two lines were read above, is no header.)
      pv.Lecture_ok = false;
      // An unknown header refuses the read without a box from here, and the closing step is
      // skipped.
      return;
    }
  }
  outside_profile_read(n);
}

// -------------------------------------------------------------------- Debvin --

void lecture_fichier_debvin_gra() {
  pv.NPHASE = 1;
  unit1.rewind();
  int n = 0;
  for (;;) {
    double v[6] = {};
    const int st = unit1.read_values(v, 6);
    // The end of the file is a nonzero status too, so it is tested before the errors.
    if (st == fortio::iostat_end) break;
    if (st != 0) return void(read_error(st, "Error reading \"X Yobs Ycalc ...\" line !"));
    // Tested after a successful read, so a file of exactly MaxPoints points gives no box. Nothing
    // follows the points here, so the loop can stop.
    if (n == pv.MaxPoints) {
      pvu_file::increase_maxpoints();
      break;
    }
    ++n;
    pv.X(n, 1) = static_cast<float>(v[0]);
    copy_x(n);
    // Column 4 holds a further curve on the same abscissa here, not reflection marks, hence a
    // count equal to n below.
    pv.X(n, 4) = pv.X(n, 1);
    pv.Y(n, 1) = static_cast<float>(v[1]);
    pv.Y(n, 2) = static_cast<float>(v[2]);
    pv.Y(n, 4) = static_cast<float>(v[3]);
  }
  pv.nombre_de_points(4) = n;
  outside_profile_read(n);
}

}  // namespace pvu_prf::steps
