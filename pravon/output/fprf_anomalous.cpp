// The anomalous-difference patterns (.pgf, and .prf for the simulated form).
#include "fprf_anomalous.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "TSLB_random.h"
#include "fcal1.h"
#include "fortio.h"
#include "fxtal_detail.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace {

namespace pp = pravon_params;
namespace lsd = least_squares_detail;

// Fixed numbers, so neither unit may be in use elsewhere when these functions run. Each writer
// closes its unit before it returns.
constexpr int pgf_unit = 36, prf_unit = 37;
// Radians per degree.
constexpr float deg = 0.01745329f;

// The const reference keeps code that goes through it from changing the state of the run.
const pp::refinement_state_type& rs() { return pp::refinement_state; }
const pp::pattern_state& pattern_of(int p) { return rs().pattern(p); }

// Job code, underscore and the two pattern numbers, so patterns 1 and 2 of job "abc" give abc_12.
// The measured and the simulated form use the same .pgf name for a pair, so the later call
// replaces the file of the earlier one.
std::string stem(int n, int r) {
  return fortio::trim(pravon_inout::job_code) + "_" + std::to_string(n) + std::to_string(r);
}

// The writers go on to the unit without a check of their own and rely on this function to deal
// with a failed open. The message is read after stop_err has been called, so the two calls must
// keep their order.
void open_or_stop(int unit, const std::string& name) {
  if (!fortio::open(unit, name, fortio::file_status::replace).ok()) {
    pravon_inout::work_file_name = name;
    pravon_inout::stop_err(unit);
    pravon_inout::stop_cond(pravon_inout::inout_error_state.message, 1);
  }
}

std::string data_name(int k) { return fortio::trim(pravon_inout::pattern_data_file(k)); }

// Reflections of the phases that take part.
int reflection_total(int k) {
  // The result serves as the upper index into the reflection arrays of pattern k, which run from 1
  // over the reflections of the active phases together.
  int n = 0;
  for (int ph = 1; ph <= rs().Nph; ++ph)
    if (rs().phase(ph).phase_inactive == 0)
      n += rs().phase_pattern(ph)(k).n_refl;
  return n;
}

// One curve of a .pgf file. The size, colour and style members are complete lines of the file,
// written unchanged; prefix goes before the names of the two data files.
struct curve {
  std::string prefix, title, size, colour, style;
  // Must have equal lengths: the point count is taken from y, and x is read with the same index.
  std::vector<float> x, y;
};

// The curves appear in the order given and are numbered from 1. The count in the header comes from
// n_curves_line, not from the vector, so a caller that adds a curve has to raise both.
void write_pgf(int n, int r, const std::string& x_legend, int n_curves_line, float xmin, float xmax, float ymin,
               float ymax, const std::vector<curve>& curves) {
  const int u = pgf_unit;
  open_or_stop(u, stem(n, r) + ".pgf");
  // Read once, so that date and time belong to the same moment.
  const pravon_util::clock_reading c = pravon_util::read_clock();
  // The text is passed as an item of "(a)" and not as a format, so parentheses or quotes in a
  // title have no effect.
  const auto line = [&](const std::string& t) { fortio::write(u, "(a)", t); };
  line("");
  line("# .PGF (Plotvue Graphics file) created by Pravon:");
  // The i2.2 fields pad with zeros: 9 hours 7 minutes prints as 09:07.
  line(fortio::write_str("(a,i2.2,a,i2.2,a,i4,a,i2.2,a,i2.2,a,i2.2)", "# ", c.day, "-", c.month, "-", c.year, "  at ",
                         c.hour, ":", c.minute, ":", c.second));
  line("#");
  line("# X SPACE:           1  0");
  line("# MAIN LEGEND TEXT:  " + fortio::trim(rs().title));
  line(x_legend);
  line("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  fortio::write(u, "(a,4f14.6,2i4)", "# XMIN XMAX: ", xmin, xmax, xmin, xmax, 1, 1);
  fortio::write(u, "(a,4f14.6,2i4)", "# YMIN YMAX: ", ymin, ymax, ymin, ymax, 1, 1);
  for (const char* t : {"# X AND Y GRADUATIONS:   6  8  5  5",
                        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                        "# GRID (X and Y):            0  0", "# FRAME FEATURES:           0.70    3    3    1    4    3",
                        "# DRAW ERROR BARRS       :  N", "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                        "# X LEGEND COLOR         :  RGB(  0,  0,  0)", "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)", "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)", "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)", "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    line(t);
  line("# NUMBER OF PATTERNS:            " + std::to_string(n_curves_line) + "          ");
  int m = 0;
  for (const curve& cv : curves) {
    line("#" + std::string(128, '-'));
    fortio::write(u, "(a,i6)", "# >>>>>>>> PATTERN #: ", ++m);
    line("#        FILE NAME  : " + cv.prefix + data_name(n) + " minus " + data_name(r));
    line("#            TITLE  : " + cv.title);
    fortio::write(u, "(a,i10)", "#  NUMBER OF POINTS : ", static_cast<int>(cv.y.size()));
    line("#            MARKER : 4");
    line(cv.size);
    line(cv.colour);
    line(cv.style);
    line("#         PEN WIDTH : 1");
    line("#        DATA: X Y  ");
    for (std::size_t j = 0; j < cv.y.size(); ++j) fortio::write(u, "(f10.6,f14.6)", cv.x[j], cv.y[j]);
  }
  line("# END OF FILE ");
  fortio::close(u);
}

}  // namespace

// Linear interpolation of (x, y) onto count points from x0 in equal steps; x must ascend. The
// values are collected in a work array and copied at the end, so y and y_out may be the same
// vector, which anomalous_difference_pattern makes use of. Entries of y_out beyond count are set
// to zero and the vector is not shrunk.
void linear_interpol(int npts, const std::vector<float>& x, std::vector<float>& y, float x0, float step, int count,
                     std::vector<float>& y_out) {
  std::vector<float> work(static_cast<std::size_t>(std::max(npts, count)), 0.0f);
  // Kept from one grid point to the next: for a positive step u rises, so the search goes on from
  // the last interval instead of starting again.
  int j = 0;
  for (int k = 0; k < count; ++k) {
    // Computed from k and not by repeated addition, so rounding errors do not pile up along the
    // grid.
    const float u = x0 + static_cast<float>(k) * step;
    // Nothing is extrapolated: grid points outside the data keep the zero from the initialisation,
    // as does the whole result when there are fewer than two points to join.
    if (npts < 2 || u < x[0] || u > x[static_cast<std::size_t>(npts - 1)]) continue;
    while (j < npts - 2 && u > x[static_cast<std::size_t>(j + 1)]) ++j;
    while (j > 0 && u < x[static_cast<std::size_t>(j)]) --j;
    const float x1 = x[static_cast<std::size_t>(j)], x2 = x[static_cast<std::size_t>(j + 1)];
    const float y1 = y[static_cast<std::size_t>(j)], y2 = y[static_cast<std::size_t>(j + 1)];
    // For x from 1.0 to 1.5, y from 10 to 20 and u = 1.2 the result is 10 + 10 * 0.2 / 0.5 = 14.
    // Two equal abscissae would divide by zero, so the left value is taken.
    work[static_cast<std::size_t>(k)] = x2 != x1 ? y1 + (y2 - y1) * (u - x1) / (x2 - x1) : y1;
  }
  if (y_out.size() < work.size()) y_out.resize(work.size());
  std::fill(y_out.begin(), y_out.end(), 0.0f);
  std::copy(work.begin(), work.begin() + count, y_out.begin());
}

// Compares two measured patterns that may differ in wavelength and step. Both are corrected and
// moved to a common abscissa, n is scaled to r, and the four curves are interpolated onto one grid
// before r is subtracted from n. Both point counts must be at least 1, because the first and last
// abscissae are read.
void anomalous_difference_pattern(int n, int r, int npts_n, int npts_r) {
  // The larger count, so the common grid has at least as many points as either pattern and the
  // interpolated vectors end with N values.
  const int N = std::max(npts_n, npts_r);
  // One pattern after correction: x is the abscissa, a the observed and b the calculated
  // intensity.
  struct corrected {
    std::vector<float> x, a, b;
    // The sum of b, in double because many floats of different size are added.
    double s = 0.0;
  };
  const auto correct = [](int k, int npts) {
    const pp::pattern_state& pat = pattern_of(k);
    corrected c;
    c.x.resize(static_cast<std::size_t>(npts));
    c.a.resize(static_cast<std::size_t>(npts));
    c.b.resize(static_cast<std::size_t>(npts));
    const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
    for (int j = 1; j <= npts; ++j) {
      // Theta in radians, half of the zero-corrected 2theta.
      const float th = 0.5f * (pp::TXV(j, k) - zero) * deg;
      // c2 is the cosine of 2theta, from 1 - 2 sin² theta.
      const float s = std::sin(th), co = std::cos(th), c2 = 1.0f - 2.0f * s * s;
      // Lorentz and polarisation factor. At theta = 30 degrees and Rpolarz 0.5 it is 0.5 / (0.866
      // * 0.25) * (0.5 + 0.5 * 0.25), about 1.44. Dividing by it removes an angle dependence that
      // would differ between two wavelengths.
      const float lp = 0.5f / (co * s * s) * ((1.0f - pat.Rpolarz) + pat.Rpolarz * c2 * c2);
      const std::size_t i = static_cast<std::size_t>(j - 1);
      // 2 sin(theta) / lambda equals 1/d, so the same reflection falls on the same abscissa
      // whatever the wavelength.
      c.x[i] = 2.0f * s / pat.lambda1;
      c.a[i] = (pp::Y(j, k) - backa(j, k)) / lp;
      c.b[i] = pp::YC(j, k) / lp;
      c.s += c.b[i];
    }
    return c;
  };
  corrected cn = correct(n, npts_n), cr = correct(r, npts_r);
  // Brings the calculated sum of n to that of r: sums of 2000 and 3000 give 1.5. The observed
  // values take the same factor, so observed and calculated differences stay on one scale. A zero
  // sum leaves n unscaled.
  const float f = cn.s != 0.0 ? static_cast<float>(cr.s / cn.s) : 1.0f;
  for (std::size_t i = 0; i < cn.a.size(); ++i) {
    cn.a[i] *= f;
    cn.b[i] *= f;
  }
  // The range covered by both patterns, read from the ends of the ascending abscissae.
  const float xmin = std::max(cn.x.front(), cr.x.front()), xmax = std::min(cn.x.back(), cr.x.back());
  const float step = N > 1 ? (xmax - xmin) / static_cast<float>(N - 1) : 0.0f;
  // Input and output are the same vector here, so the interpolation depends on the work array in
  // linear_interpol.
  linear_interpol(npts_n, cn.x, cn.a, xmin, step, N, cn.a);
  linear_interpol(npts_r, cr.x, cr.a, xmin, step, N, cr.a);
  linear_interpol(npts_n, cn.x, cn.b, xmin, step, N, cn.b);
  linear_interpol(npts_r, cr.x, cr.b, xmin, step, N, cr.b);
  curve obs{" Observed: ", " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
            "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0", {}, {}};
  curve cal{" Calculated: ", " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
            "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", {}, {}};
  curve dif{" Difference: ", " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
            "#          RGBCOLOR : RGB(255,  0,  0) ", "#             STYLE : 1", {}, {}};
  float dmin = 1.0e30f, ymin = 1.0e30f, ymax = -1.0e30f;
  for (int k = 0; k < N; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    const float u = xmin + static_cast<float>(k) * step;
    const float dobs = cn.a[i] - cr.a[i], dcal = cn.b[i] - cr.b[i];
    for (curve* c : {&obs, &cal, &dif}) c->x.push_back(u);
    obs.y.push_back(dobs);
    cal.y.push_back(dcal);
    dmin = std::min(dmin, dobs);
    // Minimum of the difference curve before its shift; the offset is added when the limits are
    // passed on.
    ymin = std::min(ymin, dobs - dcal);
    ymax = std::max(ymax, dobs);
  }
  // Known after the loop over the whole grid, hence the second loop for dif. With a lowest
  // observed difference of -50 the offset is -60, which places the difference curve lower in the
  // plot.
  const float offset = 1.2f * dmin;
  for (int k = 0; k < N; ++k) dif.y.push_back(offset + obs.y[static_cast<std::size_t>(k)] - cal.y[static_cast<std::size_t>(k)]);
  write_pgf(n, r, "# X LEGEND TEXT   : 2sinTheta/Lambda (1/angstroms)", 3, xmin, xmax, ymin + offset, ymax,
            {obs, cal, dif});
}

// Computes pattern n as it would look with the FF values of pattern r: peak shapes, scale and
// corrections come from n. The result has one value for each of the NPTS points and holds no
// background. Reflections of n without a partner in r add nothing.
void transform_pattern(int n, int r, std::vector<float>& out) {
  const pp::pattern_state& pat = pattern_of(n);
  out.assign(static_cast<std::size_t>(pat.NPTS), 0.0f);
  const int rn = reflection_total(n), rr = reflection_total(r);
  // Index of the partner in r for reflection i of n, 0 for none. Slot 0 is unused, because
  // reflections count from 1.
  std::vector<int> map(static_cast<std::size_t>(rn + 1), 0);
  int start = 1;
  for (int i = 1; i <= rn; ++i) {
    for (int j = start; j <= rr; ++j) {
      if (pp::IREFS(j, r) == pp::IREFS(i, n)) {
        map[static_cast<std::size_t>(i)] = j;
        // The two lists run in nearly the same order, so the next search begins five places before
        // the last match: after a match at 20 it starts at 15. A reflection without a partner
        // leaves the start unchanged.
        start = std::max(1, j - 5);
        break;
      }
    }
  }
  const long long maxr = rs().MaxREFLT;
  for (int ph = 1; ph <= rs().Nph; ++ph) {
    if (rs().phase(ph).phase_inactive != 0) continue;
    const pp::phase_pattern_state& q = rs().phase_pattern(ph)(n);
    if (q.contrib == 0) continue;
    const float scale = q.prof_param[pp::prof_slot::Scale].value;
    for (int j = 1; j <= pat.NPTS; ++j) {
      const std::int64_t kr = pp::KR(j, n);
      // KR packs the range of reflections that reach a point as last * MaxREFLT + first. If
      // MaxREFLT were 1000, 45012 would mean reflections 12 to 45.
      const int first = static_cast<int>(kr % maxr), last = static_cast<int>(kr / maxr);
      if (kr == 0 || first < 1 || last < first) continue;
      const float x = pp::TXV(j, n);
      double sum = 0.0;
      for (int i = first; i <= std::min(last, rn); ++i) {
        // The range mixes the reflections of different phases. Without the phase test a reflection
        // would be added again in the pass of another phase, with the wrong scale.
        if (map[static_cast<std::size_t>(i)] == 0 || reflections_mod::unpack_code(pp::IREFS(i, n)).phase != ph) continue;
        const lsd::bragg_peak pk = lsd::set_up_peak(i, n, ph);
        const bool asym = pat.Uni == 0 && pk.x0 <= pat.AsyLim;
        const float omega = lsd::peak_profile(n, ph, pk, x, asym);
        // FF is the one factor taken from pattern r, through the partner index; the others are
        // indexed by i in pattern n.
        sum += static_cast<double>(omega) * pp::intensity_factor(i, n) * scale * pp::FF(map[static_cast<std::size_t>(i)], r) *
               pp::CORR(i, n);
      }
      // Added and not assigned, because the phases are handled one after another.
      out[static_cast<std::size_t>(j - 1)] += static_cast<float>(sum);
    }
  }
}

// Replaces the second measurement by a simulated one: transform_pattern gives n with the FF values
// of r, and Poisson noise is drawn on it. The .prf file gets the differences, the .pgf file the
// curves. npts_n must not exceed the pattern's NPTS, the length of the transformed pattern.
void anomalous_difference_simulated_pat(int n, int r, int npts_n) {
  const pp::pattern_state& pat = pattern_of(n);
  const std::size_t np = static_cast<std::size_t>(npts_n);
  std::vector<float> O(np), C(np), S(np), bg(np);
  float omax = 0.0f;
  for (int j = 1; j <= npts_n; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    bg[i] = backa(j, n);
    O[i] = pp::Y(j, n) - bg[i];
    omax = std::max(omax, O[i]);
  }
  // Scales the highest observed point above background to 100, which suits the f7.3 fields of the
  // profile file (-99.999 to 999.999). A maximum of 25000 gives 0.004; without a positive value
  // the data keep their scale.
  const float K = omax > 0.0f ? 100.0f / omax : 1.0f;
  std::vector<float> T;
  transform_pattern(n, r, T);
  pravon_util::init_ran(0);
  for (std::size_t i = 0; i < np; ++i) {
    O[i] *= K;
    C[i] = K * pp::YC(static_cast<int>(i) + 1, n);
    int32_t p = 0;
    // Counting noise depends on the total count, so the draw uses the unscaled intensity with
    // background, which is subtracted afterwards. For T 400 and background 100 the mean is 500; a
    // draw of 520 leaves 420. T may be scaled by K after this, not before.
    random_gener::random_poisson(T[i] + bg[i], p);
    S[i] = K * (static_cast<float>(p) - bg[i]);
    T[i] *= K;
  }

  // The profile file.
  open_or_stop(prf_unit, stem(n, r) + ".prf");
  std::string title = fortio::fixlen(rs().title, 80);
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  const int u = prf_unit;
  fortio::write(u, "(a)", "Anomalous-Difference patterns for : " + fortio::trim(title));
  const float zero = pat.pattern_params[pp::glb_slot::Zero].value;
  fortio::write(u, "(a,f9.4)", "3111   1.0000", zero);
  fortio::write(u, "(2f8.3,f8.6,2i8)", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni);
  fortio::write(u, "(i3,i7,5f10.5)", rs().Nph, pat.NPTS, pat.lambda1, pat.Lambda2, zero,
                pat.pattern_params[pp::glb_slot::SyCos].value, pat.pattern_params[pp::glb_slot::SySin].value);
  // The reflection counts of the phases, then their numbers of propagation vectors, 16 to a
  // record.
  const auto counts = [&](int from, int to) {
    std::vector<int> v;
    for (int ph = from; ph <= to; ++ph) v.push_back(rs().phase_pattern(ph)(n).n_refl);
    for (int ph = from; ph <= to; ++ph) v.push_back(rs().phase(ph).Nvk);
    fortio::write(u, "(16i5)", std::span<const int>(v));
  };
  // Eight phases fill one record with 8 + 8 values. Beyond that the list is split: ten phases give
  // a record of 16 values and one of 4.
  if (rs().Nph < 9) {
    counts(1, rs().Nph);
  } else {
    counts(1, 8);
    counts(9, rs().Nph);
  }
  std::vector<float> d(np);
  // Observed minus simulated with noise; the same work vector then takes the noise-free difference
  // C - T.
  for (std::size_t i = 0; i < np; ++i) d[i] = O[i] - S[i];
  fortio::write(u, "(8(f7.3,1x))", std::span<const float>(d));
  for (std::size_t i = 0; i < np; ++i) d[i] = C[i] - T[i];
  fortio::write(u, "(8(f7.3,1x))", std::span<const float>(d));
  const int R = reflection_total(n);
  std::vector<int> codes, ihkl;
  std::vector<float> pos;
  for (int i = 1; i <= R; ++i) {
    codes.push_back(pp::IREFS(i, n));
    pos.push_back(pp::refs(i, 2, n));
    ihkl.push_back(pp::IHKL(i, n));
  }
  fortio::write(u, "(8i10)", std::span<const int>(codes));
  fortio::write(u, "(10f8.3)", std::span<const float>(pos));
  fortio::write(u, "(i8)", pat.Nex);
  for (int e = 1; e <= pat.Nex; ++e)
    fortio::write(u, "(2f8.2)", pat.LowT(e), pat.HighT(e));
  int nvk_total = 0;
  for (int ph = 1; ph <= rs().Nph; ++ph)
    if (rs().phase(ph).phase_inactive == 0) nvk_total += rs().phase(ph).Nvk;
  // The vectors and the IHKL codes are written together or not at all, depending on whether an
  // active phase has a propagation vector.
  if (nvk_total != 0) {
    for (int ph = 1; ph <= rs().Nph; ++ph) {
      const pp::phase_state& phase = rs().phase(ph);
      for (int v = 1; v <= phase.Nvk; ++v)
        fortio::write(u, "(3f10.5)", phase.phase_kvectors(v)[1].value,
                      phase.phase_kvectors(v)[2].value,
                      phase.phase_kvectors(v)[3].value);
    }
    fortio::write(u, "(24i3)", std::span<const int>(ihkl));
  }
  fortio::close(u);

  // The plot-description file.
  float dmin = 1.0e30f, ymin = 1.0e30f, ymax = -1.0e30f;
  for (std::size_t i = 0; i < np; ++i) {
    dmin = std::min(dmin, O[i] - S[i]);
    ymin = std::min(ymin, O[i] - S[i] - C[i] + T[i]);
    ymax = std::max(ymax, O[i] - S[i]);
  }
  const float offset = 1.2f * dmin;
  std::vector<float> x(np);
  for (std::size_t i = 0; i < np; ++i) x[i] = pp::TXV(static_cast<int>(i) + 1, n);
  curve c1{" Observed: ", " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)",
           "#             STYLE : 0", x, O};
  curve c2{" Observed: ", " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)",
           "#             STYLE : 1", x, C};
  curve c3{" Observed: ", " Ycal(non-res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  255,  0,0)",
           "#             STYLE : 1", x, T};
  curve c4{" Calculated: ", "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
           "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", x, {}};
  // Filled here because the offset is added point by point; the other three curves take their
  // arrays as they are.
  for (std::size_t i = 0; i < np; ++i) c4.y.push_back(offset + C[i] - T[i]);
  // The min and max give ascending limits whichever of Thmin and Thmax is the larger.
  write_pgf(n, r, "# X LEGEND TEXT   : 2Theta (degrees)", 4, std::min(pat.Thmin, pat.Thmax),
            std::max(pat.Thmin, pat.Thmax), ymin + offset, ymax, {c1, c2, c3, c4});
}
