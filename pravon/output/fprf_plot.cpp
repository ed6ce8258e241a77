// The IGOR text profile file and the two-file plot outputs (.pl1/.pl2).
#include <algorithm>
#include <cmath>

#include "TSLB_math_gen.h"
#include "fprf.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace fprf {

namespace pp = pravon_params;

namespace {

// Writes the observed, calculated and difference profiles of one pattern as text for plotting
// programs. wigor fills a single file on prf_unit with data waves followed by the commands that
// display them. The other entry points each produce a .pl1 file of points and a .pl2 file of
// reflection marks, both held open by plot_files. They read the shared arrays of pravon_params,
// indexed from 1, so the profile must be computed first. picsure also changes those arrays: it
// zeroes Y and YC inside excluded regions.
constexpr int prf_unit = 17;

const pp::pattern_state& pattern(int p) { return pp::refinement_state.pattern(p); }

std::string plain(int n) { return std::to_string(n); }

// ---------------------------------------------------------------- IGOR text

struct igor_clock {
  std::string date, time;  // dd/mm/yyyy, hh:mm:ss.s
};

igor_clock igor_date() {
  std::string d, t;
  pravon_util::fecha(d, t);
  // The fixed lengths keep the substr offsets below in range. "20240307" and "142530.123" become
  // 07/03/2024 and 14:25:30.1.
  d = fortio::fixlen(d, 8);
  t = fortio::fixlen(t, 10);
  return {d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4),
          t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 4)};
}

// The two-file outputs: their names and the constant-wavelength position.
std::string plot_name(int p, std::string_view ext) {
  std::string s = fortio::trim(pravon_inout::job_code);
  // The pattern number enters the name only in a multi-pattern run, where the files of different
  // patterns would otherwise overwrite each other.
  if (pp::refinement_state.NPATT != 1) s += "_" + plain(p);
  return s + std::string(ext);
}

struct plot_files {
  int pl1 = -1, pl2 = -1;
  std::string name1, name2;
  plot_files(int p) : name1(plot_name(p, ".pl1")), name2(plot_name(p, ".pl2")) {
    pl1 = fortio::find_free_unit(140, 499);
    fortio::open(pl1, name1, fortio::file_status::replace);
    // Searched only after pl1 is open, so that the first unit is already taken and cannot be found
    // twice.
    pl2 = fortio::find_free_unit(140, 499);
    fortio::open(pl2, name2, fortio::file_status::replace);
  }
  ~plot_files() {
    fortio::close(pl1);
    fortio::close(pl2);
  }
};

float cw_position(int p, int j) {
  const auto& pat = pattern(p);
  const float p2 = pp::refs(j, 2, p);
  constexpr float rad = 0.017453287f;
  // The tabulated angle plus the zero shift and two systematic terms, in cos(theta) and sin(2
  // theta), hence the factor 0.5 in the cosine only. With p2 = 60, Zero = 0.1, SyCos = 0.02 and
  // SySin = 0 the result is 60.117.
  return p2 + pat.pattern_params[pp::glb_slot::Zero].value +
         pat.pattern_params[pp::glb_slot::SyCos].value * std::cos(0.5f * p2 * rad) +
         pat.pattern_params[pp::glb_slot::SySin].value * std::sin(p2 * rad);
}

// plot_xvgr (integers) and plot_xy (reals).
void two_files(int p, int n_refl, float bgmin, float ymax, bool integers) {
  const auto& pat = pattern(p);
  plot_files f(p);
  // Declared after f, so both writers are destroyed before f closes their units.
  checked_output pl1(f.pl1, f.name1), pl2(f.pl2, f.name2);
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = pp::TXV(i, p), o = pp::Y(i, p), c = pp::YC(i, p), b = pp::BK(i, p);
    if (integers) {
      const int e = excluded(p, x) ? 0 : static_cast<int>(std::trunc(o - c));
      // The difference is lowered by a quarter of ymax to clear the profile. For ymax = 1000, o =
      // 812.7 and c = 800.2 it is 12 - 250 = -238; in an excluded region it stays flat at -250.
      pl1.write("(F14.4,4(1X,I8))", "point", x, static_cast<int>(std::trunc(o)), static_cast<int>(std::trunc(c)),
                e - static_cast<int>(std::trunc(0.25f * ymax)),
                static_cast<int>(std::trunc(b)) - static_cast<int>(std::trunc(0.25f * bgmin)));
    } else {
      const float e = excluded(p, x) ? 0.0f : o - c;
      pl1.write("(5F14.4)", "point", x, o, c, e - 0.25f * ymax, b - 0.25f * bgmin);
    }
  }
  for (int j = 1; j <= n_refl; ++j) {
    const reflections_mod::reflection_code rc = reflections_mod::unpack_code(pp::IREFS(j, p));
    const float ph1 = static_cast<float>(rc.phase - 1);
    // Phase 1 is marked at 0 and each later phase one sixteenth of ymax lower. The integer form
    // truncates the step before multiplying, the real form after: for ymax = 1000, phase 3 lies at
    // -124 or -125.
    const int mark = integers ? -(rc.phase - 1) * static_cast<int>(std::trunc(0.0625f * ymax))
                              : static_cast<int>(std::trunc(-ph1 * 0.0625f * ymax));
    pl2.write("(F14.4,I8,A,3I3,A,I3)", "reflection", cw_position(p, j), mark, " (", rc.h, rc.k, rc.l, ") ",
              pp::IHKL(j, p));
  }
}

}  // namespace

// -------------------------------------------------------------------- wigor

void wigor(int p, int n_refl, int nph, int npts) {
  const auto& rs = pp::refinement_state;
  const auto& pat = pattern(p);
  const bool observed = std::abs(pat.Job) < 2;
  const bool tof = pat.Job < 0;
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  nph = std::clamp(nph, 0, pp::NPHT);
  const igor_clock clock = igor_date();

  // Only points within Thmin..Thmax set the scale. d_top is raised only for observed data, and
  // d_off, which depends on it, is written only then.
  float y_top = 0.0f, d_top = -99999.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = pp::TXV(i, p);
    if (x < pat.Thmin || x > pat.Thmax) continue;
    y_top = std::max(y_top, pp::YC(i, p));
    if (observed) {
      y_top = std::max(y_top, pp::Y(i, p));
      d_top = std::max(d_top, pp::Y(i, p) - pp::YC(i, p));
    }
  }
  const int u = static_cast<int>(std::trunc(y_top * 0.033333335f));
  const int q = u / 4;
  // u is the mark height, q the gap between phases. With y_top = 3000 and two phases, u = 100 and
  // q = 25, so the marks reach down to e_lev = -225. With d_top = 150, d_off is -400, which puts
  // the top of the difference curve at -250, just below them.
  const int e_lev = -(nph * u + (nph - 1) * q);
  const int d_off = -static_cast<int>(std::trunc(d_top + static_cast<float>((q + u) * nph)));

  // Nothing here opens prf_unit, yet its file name is asked for and it is closed at the end, so
  // the unit must be connected before the call.
  checked_output out(prf_unit, fortio::unit_file_name(prf_unit));
  out.line("IGOR");
  const std::string xname = tof ? "TOF" : "TwoTheta";
  if (observed) {
    out.line("WAVES     " + xname + ",       Iobs,   Icalc,  Diff");
    out.line("BEGIN");
    for (int i = 1; i <= npts; ++i)
      out.write("(F12.3,3F12.2)", "pattern point", pp::TXV(i, p), pp::Y(i, p), pp::YC(i, p), pp::Y(i, p) - pp::YC(i, p));
  } else {
    out.line("WAVES     " + xname + ",       Icalc");
    out.line("BEGIN");
    for (int i = 1; i <= npts; ++i) out.write("(F12.3,F12.2)", "pattern point", pp::TXV(i, p), pp::YC(i, p));
  }
  out.line("END");

  std::string names;
  for (int ph = 1; ph <= nph; ++ph) {
    const std::string wave = "Phase" + plain(ph);
    out.line("WAVES     " + wave + ", tik" + plain(ph));
    out.line("BEGIN");
    bool any = false;
    for (int j = 1; j <= n_refl; ++j) {
      if (reflections_mod::unpack_code(pp::IREFS(j, p)).phase != ph) continue;
      out.write("(F12.3,1X,I10)", "reflection mark", zero + pp::refs(j, 2, p), -u);
      any = true;
    }
    if (!any) out.line("");
    out.line("END");
    // The doubled backslash puts the two characters \r into the file, the line break of an IGOR
    // text box, not a carriage return.
    if (ph > 1) names += "\\r";
    names += fortio::trim(rs.phase(ph).phase_name).substr(0, 30);
  }
  names = names.substr(0, 240);

  const int nex = std::min(pat.Nex, pp::IEXCL);
  for (int e = 1; e <= nex; ++e) {
    // Clipped to the plotted range. The two points at e_lev form a line that mode 7 below fills up
    // to zero, shading the region behind the marks.
    const float lo = std::max(pat.LowT(e), pat.Thmin);
    const float hi = std::min(pat.HighT(e), pat.Thmax);
    out.line("WAVES Excrg" + plain(e) + ", excl" + plain(e));
    out.line("BEGIN");
    out.write("(F12.2,1X,I10)", "excluded region", lo, e_lev);
    out.write("(F12.2,1X,I10)", "excluded region", hi, e_lev);
    out.line("END");
  }
  out.line("X Silent 1");
  out.line("X DefaultFont Times");
  if (observed) {
    out.line("X Display Iobs, Icalc, Diff vs " + xname);
    out.line("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    out.write("(A,F8.2,A,F8.2)", "axis", "X SetAxis bottom ", pat.Thmin, ", ", pat.Thmax);
    out.line("X Modify lsize(Iobs)=2");
    out.write("(A,I7,A)", "difference offset", "X Modify offset(Diff)={0,", d_off, "}");
  } else {
    out.line("X Display Icalc vs " + xname);
  }
  out.line("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  out.line("X Modify mirror(left)=2, mirror(bottom)=2");
  out.line("X Modify gfSize=12");
  for (int e = 1; e <= nex; ++e) {
    const std::string s = plain(e);
    out.line("X Append excl" + s + " vs Excrg" + s);
    out.line("X Modify mode(excl" + s + ")=7, hbFill(excl" + s + ")=4");
    out.line("X Modify rgb(excl" + s + ")=(6421,62320,64794)");
  }
  for (int ph = 1; ph <= nph; ++ph) {
    out.line("X Append tik" + plain(ph) + " vs Phase" + plain(ph));
    out.line("X Modify mode(tik" + plain(ph) + ")=1");
  }
  // Each mark wave is drawn from 0 to -u, so phase ph is moved down by (ph - 1)(u + q): with u =
  // 100 and q = 25, phase 3 moves by -250.
  for (int ph = 2; ph <= nph; ++ph)
    out.write("(A,I6,A)", "mark offset", "X Modify offset(tik" + plain(ph) + ")={0,", (ph - 1) * (-u - q), "}");

  const std::string job = fortio::trim(pravon_inout::job_code);
  const std::string stamp = " \\Z09 " + clock.date + "/ " + clock.time + "\\Z12\\r";
  const std::string box = "X TextBox /F=2/S=3/A=RT \"";
  if (observed)
    out.write("(A,F7.2,A)", "text box", box + "Files: " + job + "\\rDate of fit:" + stamp + names + "\\rChi2 = ",
              pat.pattern_statistics.all.chi2, "\"");
  else if (rs.Dum == 0)
    out.line(box + "File:" + job + "   \\rPattern calculation:" + stamp + names + "\"");
  else
    out.line(box + "File:" + job + "\\rPattern calculation:" + stamp + "Randomized with Poisson noise\\r" + names + "\"");
  out.line("X Label left \"\\Z14Intensity\"");
  out.line(tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  out.line("X TileWindows/O=1/C");
  out.line("X ShowInfo");
  out.line("X | Title of data set: " + data_title(false));
  out.line("X | Date of run: " + clock.date + " / " + clock.time);
  out.line("X Beep");
  out.line("X Beep");
  out.report();
  fortio::close(prf_unit);
}

// ------------------------------------------------------- two-file plot output

void picsure(int p, int n_refl, float bgmin, float ymax) {
  if (!(bgmin < ymax)) return;
  auto& pat = pattern(p);
  const int n = pat.NPTS;
  const int nex = std::min(pat.Nex, pp::IEXCL);
  const auto index = [&](float limit) {
    // Nearest point, counted from 1: Thmin = 10, Step = 0.05 and a limit of 20 give 201. Without a
    // constant step the position is searched in column p of TXV, whose neighbouring points lie
    // cols() elements apart.
    if (pat.const_step == 1) return static_cast<int>(std::trunc((limit - pat.Thmin) / pat.Step + 1.5f));
    return math_gen::locate_r(math_gen::vec_view<const float>(&pp::TXV(1, p), n, static_cast<std::ptrdiff_t>(pp::TXV.cols())),
                              n, limit);
  };
  // clamp needs 1 <= n, so an empty pattern must not enter this loop.
  if (n > 0)
    for (int r = 1; r <= nex; ++r) {
      const int i1 = std::clamp(index(pat.LowT(r)), 1, n);
      const int i2 = std::clamp(index(pat.HighT(r)), 1, n);
      for (int i = i1; i <= i2; ++i) pp::Y(i, p) = pp::YC(i, p) = 0.0f;
    }
  plot_files f(p);
  for (int i = 1; i <= n; ++i) {
    const float x = pp::TXV(i, p), o = pp::Y(i, p), c = pp::YC(i, p);
    fortio::write_list(f.pl1, x, o, c, o - c);
    // Edges are matched in tenths of the x unit. Each point sharing its tenth with lo - Step or hi
    // is followed by an extra zero point just outside the region, which brings the curves to zero
    // there.
    const int ix = static_cast<int>(std::trunc(10.0f * x));
    for (int r = 1; r <= nex; ++r) {
      const float lo = pat.LowT(r), hi = pat.HighT(r);
      if (ix == static_cast<int>(std::trunc(10.0f * (lo - pat.Step))))
        fortio::write_list(f.pl1, lo - pat.Step, 0.0f, 0.0f, 0.0f);
      else if (ix == static_cast<int>(std::trunc(10.0f * hi)))
        fortio::write_list(f.pl1, hi + pat.Step, 0.0f, 0.0f, 0.0f);
    }
  }
  for (int j = 1; j <= n_refl; ++j) {
    const int t = static_cast<int>(std::trunc(10.0f * pp::refs(j, 2, p)));
    bool skip = false;
    // Strict comparison in tenths: for a region 30.0 to 32.0, a reflection at 30.05 (300) is kept
    // and one at 30.15 (301) is dropped.
    for (int r = 1; r <= nex && !skip; ++r)
      skip = static_cast<int>(std::trunc(10.0f * pat.LowT(r))) < t &&
             t < static_cast<int>(std::trunc(10.0f * pat.HighT(r)));
    if (skip) continue;
    fortio::write_list(f.pl2, cw_position(p, j), 10 - pp::IREFS(j, p) / 140000000, 0.8f);
  }
}

void plot_xvgr(int p, int n_refl, float bgmin, float ymax) { two_files(p, n_refl, bgmin, ymax, true); }

void plot_xy(int p, int n_refl, float bgmin, float ymax) { two_files(p, n_refl, bgmin, ymax, false); }

}  // namespace fprf
