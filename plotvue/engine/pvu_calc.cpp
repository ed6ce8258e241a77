// The calculations on the loaded patterns: arithmetic, line fit, derivative, smoothing,
// Fourier filter, centroids, wavelength change, normalisation, integration, and the
// arithmetic of the calculators.
#include "pvu_calc.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

#include "fortio.h"
#include "host.h"
#include "plotvue_params.h"
#include "pvu_log.h"
#include "pvu_math.h"

using plotvue_params::pv;

namespace pvu_calc {

namespace {

// The text is trimmed before writing, so the ten leading blanks that callers put in front of a
// curve comment need not reach the log.
void log(std::string_view line) {
  if (pv.log_file) write_log_file(fortio::trim(line));
}

// The answer of the message box is kept in trash_box and not looked at here; these boxes just
// inform.
void box(std::string_view text, std::string_view title) {
  pv.trash_box = plotvue_host::current().message_box(text, title);
}

}  // namespace

// Besides the message, sup = 0 withdraws the computed pattern. That matters because
// sum_on_reference has by then already overwritten the Y values of its slot.
void warn_not_identical(std::string_view title) {
  box("! X values are not identical !", title);
  if (pv.log_file) {
    write_log_file(" => WARNING: X values are not identical !");
    write_log_file(" ");
  }
  pv.sup = 0;
}

namespace {

// Pattern numbers start at 1. The range test comes first, so trace_pattern is not read outside its
// bounds for a slot beyond the array.
bool plotted(int k) { return k >= 1 && k <= pv.trace_pattern.size() && pv.trace_pattern(k); }

// Returns 0 when no loaded pattern is plotted; callers must test for it, since 0 is not a valid
// pattern number. The computed slot Npat + 1 is not considered.
int first_plotted() {
  for (int k = 1; k <= pv.Npat; ++k)
    if (plotted(k)) return k;
  return 0;
}

// An integer right-aligned in at least two columns.
std::string at_least_2(int n) {
  // For example 5 gives " 5", 12 gives "12" and 100 stays "100", because the width is a minimum
  // and not a limit.
  const std::string t = std::to_string(n);
  return t.size() < 2 ? std::string(2 - t.size(), ' ') + t : t;
}

}  // namespace

// Call this after the X and Y values are in slot Npat + 1: it adds the point count, title and
// flags that make them a visible curve, but does not touch the values. The slot must have passed
// computed_slot_free.
void store_computed(int n, std::string_view title) {
  const int s = pv.Npat + 1;
  pv.nombre_de_points(s) = n;
  pv.data_file(s).title = std::string(title);
  // The sigma flags may cover fewer patterns than the slot number, so the index is checked.
  // Clearing the flag keeps later scaling from treating old sigma values as belonging to this
  // curve.
  if (s <= pv.sigma.size()) pv.sigma(s) = false;
  pv.trace_pattern(s) = true;
  pv.sup = 1;
}

// To be called before anything is written to slot Npat + 1.
bool computed_slot_free() {
  const int s = pv.Npat + 1;
  // The configured maximum and the real extents of the arrays are tested separately, as each can
  // be the tighter limit. With MaxCourbes = 10 and ten patterns loaded, s is 11 and the test
  // fails.
  if (s <= pv.MaxCourbes && s <= pv.X.extent2() && s <= pv.nombre_de_points.size()) return true;
  const std::string text = "!! Max_Patterns = " + fortio::edit("I3", pv.MaxCourbes) + " in Plotvue.set !!";
  box(text, "Warning!");
  if (pv.log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file(" ");
  }
  pv.sup = 0;
  return false;
}

// ---------------------------------------------------------------------- arithmetic --

namespace {

// The sum of the patterns on the reference grid; counts per point when asked.
int sum_on_reference(int r, std::vector<int>* per_point) {
  // The grid length n comes from the reference pattern r, and the sum is built directly in the
  // computed slot's Y column. Its X column is left for the caller to fill.
  const int s = pv.Npat + 1, n = pv.nombre_de_points(r);
  // The slot is an accumulator and may still hold an earlier result, so it has to start from zero.
  for (int j = 1; j <= n; ++j) pv.Y(j, s) = 0;
  if (per_point) per_point->assign(static_cast<std::size_t>(n), 0);
  int count = 0;
  for (int k = 1; k <= pv.Npat; ++k) {
    // Points are compared index by index, so a pattern of another length cannot take part. The
    // reference passes this test itself, hence a returned count of 1 means that it found no
    // partner.
    if (!plotted(k) || pv.nombre_de_points(k) != n) continue;
    for (int j = 1; j <= n; ++j)
      if (std::fabs(pv.X(j, k) - pv.X(j, r)) < 0.005f) {
        // Points outside the tolerance are skipped one at a time; the pattern still counts as a
        // partner even if some of its points do not match.
        pv.Y(j, s) += pv.Y(j, k);
        if (per_point) ++(*per_point)[static_cast<std::size_t>(j - 1)];
      }
    ++count;
    if (per_point) {
      std::string title = fortio::trim(pv.data_file(k).title) + " \\ ";
      pv.sup_comment = title;
    }
  }
  return count;
}

}  // namespace

void addition() {
  // Dropping the old computed curve first means that an early return leaves none on show.
  pv.sup = 0;
  const int r = first_plotted();
  if (r == 0 || !computed_slot_free()) return;
  const int s = pv.Npat + 1, n = pv.nombre_de_points(r);
  if (sum_on_reference(r, nullptr) == 1) return warn_not_identical("Summed curve");
  // The summed curve takes the X values of the reference, not an average of the matched ones,
  // which may differ by almost 0.005.
  for (int j = 1; j <= n; ++j) pv.X(j, s) = pv.X(j, r);
  store_computed(n, "summed_curve");
}

void moyenne() {
  pv.sup = 0;
  const int r = first_plotted();
  if (r == 0 || !computed_slot_free()) return;
  const int s = pv.Npat + 1, n = pv.nombre_de_points(r);
  std::vector<int> per_point;
  // The counts per point are needed because a point can have fewer contributions than there are
  // patterns: with three patterns, one of them off by 0.01 at point j, that point is divided by 2
  // and its neighbours by 3.
  if (sum_on_reference(r, &per_point) == 1) return warn_not_identical("Averaged curve");
  pv.sup_comment = "! Average curve: " + pv.sup_comment.substr(0, 111);
  for (int j = 1; j <= n; ++j) {
    pv.X(j, s) = pv.X(j, r);
    const int c = per_point[static_cast<std::size_t>(j - 1)];
    // The division is done in place on the sum, so it must run exactly once per point.
    if (c > 0) pv.Y(j, s) /= static_cast<float>(c);
  }
  store_computed(n, "averaged_curve");
  log(std::string(10, ' ') + pv.sup_comment);
}

// Fills the computed slot and returns the count, but neither checks that the slot exists nor calls
// store_computed; both are left to the caller. A return of 0 means that no points matched.
int difference(int a, int b) {
  const int s = pv.Npat + 1;
  const int na = pv.nombre_de_points(a), nb = pv.nombre_de_points(b);
  // Just the first nmin points of A are examined; the search in B can still run up to nb.
  const int nmin = std::min(na, nb);
  // The direction in which B's X runs: the search for a partner is then a merge.
  int direction = 0;
  if (nb >= 2) {
    bool up = true, down = true;
    for (int m = 2; m <= nb; ++m) {
      up = up && pv.X(m, b) > pv.X(m - 1, b);
      down = down && pv.X(m, b) < pv.X(m - 1, b);
    }
    // Strictly rising gives 1, strictly falling -1. Repeated or mixed X values, or fewer than two
    // points, give 0 and lead to the plain search below.
    direction = up ? 1 : down ? -1 : 0;
  }
  int k = 0, cursor = 1;
  for (int i = 1; i <= nmin; ++i) {
    // The first point has no predecessor and borrows the step to the second one. A single-point A
    // gets step 0, so the tolerance is 0 and the strict comparisons match nothing.
    const float step = i == 1 ? (na >= 2 ? pv.X(2, a) - pv.X(1, a) : 0.0f) : pv.X(i, a) - pv.X(i - 1, a);
    const float t = std::fabs(0.25f * step);
    const float xa = pv.X(i, a);
    int m = 0;
    // The same index is tried first, which settles patterns on a common grid without any search.
    if (std::fabs(xa - pv.X(i, b)) < t) {
      m = i;
    } else if (direction != 0) {
      // the first point of B from k + 1 on that is not below xa - t (in B's direction)
      cursor = std::max(cursor, k + 1);
      while (cursor <= nb && direction * (pv.X(cursor, b) - xa) <= -t) ++cursor;
      // Example: A at 10.0, 10.1, 10.2 and B at 10.1, 10.2, 10.3 give t = 0.025. The first A point
      // finds no partner; the second matches B's point 1 and the third B's point 2, so two points
      // are written. The cursor never moves back, which keeps the whole search linear in the
      // number of points.
      if (cursor <= nb && std::fabs(xa - pv.X(cursor, b)) < t) m = cursor;
    } else {
      for (int q = k + 1; q <= nb; ++q)
        if (std::fabs(xa - pv.X(q, b)) < t) {
          m = q;
          break;
        }
    }
    // A point of A without a partner leaves no gap: k advances only on a match, so the result is
    // packed from index 1.
    if (m == 0) continue;
    ++k;
    // With a partner at the same index the X of A is kept, otherwise the X of B's point is used.
    pv.X(k, s) = m == i ? xa : pv.X(m, b);
    pv.Y(k, s) = pv.Y(i, a) - pv.Y(m, b);
  }
  return k;
}

void multiply(int p, float cx, float cy) {
  // All conditions are needed before sigY may be touched: sigma arrays in use, a flag existing and
  // set for this pattern, and the storage allocated.
  const bool with_sigma = pv.sigma_arrays && p <= pv.sigma.size() && pv.sigma(p) && pv.sigY.allocated();
  for (int i = 1; i <= pv.nombre_de_points(p); ++i) {
    pv.X(i, p) *= cx;
    pv.Y(i, p) *= cy;
    if (with_sigma) pv.sigY(i, p) *= cy;
  }
}

// ------------------------------------------------------------------------ line fit --

void line_fit(const float* x, const float* y, const float* sig, int n, int mwt, float& a, float& b,
              float& siga, float& sigb, float& chi2) {
  (void)sig;
  (void)mwt;  // the unweighted fit is the only one asked for
  // Selection flags are numbered from 1 while x and y are indexed from 0, hence the i - 1 below.
  // Points beyond the end of fit_point count as not selected.
  const auto use = [](int i) { return i <= pv.fit_point.size() && pv.fit_point(i); };
  float sx = 0, sy = 0;
  int m = 0;
  for (int i = 1; i <= n; ++i)
    if (use(i)) {
      sx += x[i - 1];
      sy += y[i - 1];
      ++m;
    }
  // The outputs are cleared before the first return, so the caller gets zeros when no points are
  // selected.
  a = b = siga = sigb = chi2 = 0;
  if (m < 1) return;
  // Measuring x from its mean separates slope and intercept and reduces rounding when x is large
  // compared with its spread. For (1,2), (2,4), (3,6): xm = 2, st2 = 2, b = (-2 + 0 + 6) / 2 = 2
  // and a = (12 - 6 * 2) / 3 = 0.
  const float xm = sx / static_cast<float>(m);
  float st2 = 0;
  for (int i = 1; i <= n; ++i)
    if (use(i)) {
      const float t = x[i - 1] - xm;
      st2 += t * t;
      b += t * y[i - 1];
    }
  if (st2 <= 0) {  // all x equal: no slope
    b = 0;
    // The best constant is the mean of y. A single selected point also ends here, with a equal to
    // its y.
    a = sy / static_cast<float>(m);
    return;
  }
  b /= st2;
  a = (sy - sx * b) / static_cast<float>(m);
  // These are deviations for unit errors in y; they become real ones further down, when multiplied
  // by the scatter of the points about the line.
  siga = std::sqrt((1.0f + sx * sx / (static_cast<float>(m) * st2)) / static_cast<float>(m));
  sigb = std::sqrt(1.0f / st2);
  for (int i = 1; i <= n; ++i)
    if (use(i)) {
      const float r = y[i - 1] - a - b * x[i - 1];
      chi2 += r * r;
    }
  // Two parameters are fitted, so m - 2 degrees of freedom remain. Two distinct points are met
  // exactly, leave no scatter to estimate and get deviations of 0.
  if (m > 2) {
    const float sigdat = std::sqrt(chi2 / static_cast<float>(m - 2));
    siga *= sigdat;
    sigb *= sigdat;
  } else {
    siga = sigb = 0;
  }
}

// --------------------------------------------- derivative, smoothing, Fourier filter --

bool derivative_curve(int p) {
  const int n = pv.nombre_de_points(p);
  if (n < 3 || !computed_slot_free()) return false;
  // Copies n consecutive values from the column of pattern p, which relies on the first index
  // being the contiguous one.
  std::vector<float> xx(&pv.X(1, p), &pv.X(1, p) + n), yy(&pv.Y(1, p), &pv.Y(1, p) + n), yd1(static_cast<std::size_t>(n)),
      yd2(static_cast<std::size_t>(n));
  // The order is fixed: the second derivatives computed here are an input of the first-derivative
  // call that follows.
  math::derivee_seconde(xx.data(), yy.data(), n, yd2.data());
  math::derivee_premiere(xx.data(), yy.data(), n - 1, yd1.data(), yd2.data());
  const int s = pv.Npat + 1;
  for (int i = 1; i <= n - 1; ++i) {
    pv.X(i, s) = xx[static_cast<std::size_t>(i - 1)];
    pv.Y(i, s) = yd1[static_cast<std::size_t>(i - 1)];
  }
  // The result has one point fewer than the source, as the first derivative is requested for n - 1
  // points.
  store_computed(n - 1, "derivative_curve");
  pv.sup_comment = "! " + fortio::trim(pv.data_file(p).title) + " derivative_curve";
  log(std::string(10, ' ') + pv.sup_comment);
  return true;
}

void smoothed_curve(int p, int niter) {
  if (!computed_slot_free()) return;
  const int n = pv.nombre_de_points(p), s = pv.Npat + 1;
  // The filter works in place, so it is given a copy and the source pattern keeps its values.
  std::vector<float> w(&pv.Y(1, p), &pv.Y(1, p) + n);
  math::smoothing_proc(w.data(), n, niter);
  for (int i = 1; i <= n; ++i) {
    pv.X(i, s) = pv.X(i, p);
    pv.Y(i, s) = w[static_cast<std::size_t>(i - 1)];
  }
  store_computed(n, "smoothed_curve");
  pv.sup_comment = "! " + fortio::trim(pv.data_file(p).title) + " smoothed_curve with " + at_least_2(niter) +
                   " iterations:";
  log(std::string(10, ' ') + pv.sup_comment);
}

// An in-place complex transform of nn values stored as real, imaginary pairs; nn must be a power
// of two. First the pairs are put in bit-reversed order, then transforms of length 2, 4, 8 and so
// on are combined. No scaling is applied: a transform with isign 1 followed by one with -1 returns
// the data times nn.
void fourier(float* data, int nn, int isign) {
  float* d = data - 1;  // d[1 .. 2 nn]
  const int n = nn << 1;
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    // Swapping only when j is ahead of i exchanges each pair once; a second swap would undo it.
    // With nn = 4 the single exchange is at i = 3, j = 5, the second and third complex values.
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    int m = nn;
    // This adds one to a counter whose bits are read in reverse: leading set bits are cleared with
    // a carry downwards, then the next bit is set.
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  int mmax = 2;
  while (n > mmax) {
    const int istep = mmax << 1;
    const double theta = 2.0 * std::numbers::pi / (isign * mmax);
    double wtemp = std::sin(0.5 * theta);
    // wpr equals cos(theta) - 1, written through the sine of the half angle so that no digits are
    // lost for small angles. The recurrence runs in double because its errors build up over the
    // loop.
    const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        const float tempr = static_cast<float>(wr * d[k] - wi * d[k + 1]);
        const float tempi = static_cast<float>(wr * d[k + 1] + wi * d[k]);
        d[k] = d[i] - tempr;
        d[k + 1] = d[i + 1] - tempi;
        d[i] += tempr;
        d[i + 1] += tempi;
      }
      // The old wr is saved because the update of wi still needs it after wr has been replaced.
      wtemp = wr;
      wr = wtemp * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

// Transforms n real values by treating them as n / 2 complex ones, so n must be a power of two.
// With isign 1 the complex transform runs first and its result is then separated; any other value
// does the reverse. There and back yields the data times n / 2, which the caller must divide out.
void realft(float* data, int n, int isign) {
  float* d = data - 1;  // d[1 .. n]
  const float c1 = 0.5f;
  float c2;
  double theta = std::numbers::pi / static_cast<double>(n >> 1);
  if (isign == 1) {
    c2 = -0.5f;
    fourier(data, n >> 1, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  const int np3 = n + 3;
  for (int i = 2; i <= (n >> 2); ++i) {
    // Handles a frequency and its mirror image together. For n = 8 the single pass, i = 2, joins
    // d[3], d[4] with d[7], d[8]; the pair in the middle, d[5], d[6], is its own mirror and needs
    // no change.
    const int i1 = i + i - 1, i2 = 1 + i1, i3 = np3 - i2, i4 = 1 + i3;
    const float h1r = c1 * (d[i1] + d[i3]), h1i = c1 * (d[i2] - d[i4]);
    const float h2r = -c2 * (d[i2] + d[i4]), h2i = c2 * (d[i1] - d[i3]);
    d[i1] = static_cast<float>(h1r + wr * h2r - wi * h2i);
    d[i2] = static_cast<float>(h1i + wr * h2i + wi * h2r);
    d[i3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
    d[i4] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    wtemp = wr;
    wr = wtemp * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  const float h1r = d[1];
  if (isign == 1) {
    // The zero and the highest frequency are both purely real, so they share the first pair: d[1]
    // holds the former and d[2] the latter. Code that filters the spectrum must treat these two
    // apart from the other pairs.
    d[1] = h1r + d[2];
    d[2] = h1r - d[2];
  } else {
    d[1] = c1 * (h1r + d[2]);
    d[2] = c1 * (h1r - d[2]);
    fourier(data, n >> 1, -1);
  }
}

bool smooft(float* y, int n, float pts, int mmax) {
  float* d = y - 1;  // d[1 .. mmax]
  int m = 2;
  // Room for the window is added at the end so that the periodic transform does not blend the end
  // of the data into its start. The length is then raised to a power of two: n = 200 and pts = 10
  // need 220, giving m = 256.
  const int nmin = n + static_cast<int>(2.0f * pts);
  while (m < nmin) m *= 2;
  // Tested before y is modified, so a refusal leaves the data as they were.
  if (m > mmax) {
    box(" M is too big! ....m = " + fortio::edit("I6", m) + "  Maximun: " + fortio::edit("I6", mmax), "");
    return false;
  }
  const float c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  for (int j = n + 1; j <= m; ++j) d[j] = 0;
  const int mo2 = m / 2;
  // The transform covers mo2 = m / 2 values, not m. The caller therefore passes twice its number
  // of points: 100 points give n = 200 and, with a window of 10, mo2 = 128, enough for the data
  // and the padding.
  realft(y, mo2, 1);
  d[1] /= static_cast<float>(mo2);
  float fac = 1;
  for (int j = 1; j <= mo2 - 1; ++j) {
    const int k = 2 * j + 1;
    if (std::fabs(fac) > 1e-8f) {
      // The weight falls as a parabola and reaches zero near j = m / pts. With m = 256 and pts =
      // 10, j = 25 still passes with about 0.046 / mo2 and j = 26 gives 0. From then on the other
      // branch clears the remaining values. The division by mo2 is the scaling of the transform
      // pair.
      fac = std::max(0.0f, (1.0f - c * static_cast<float>(j) * static_cast<float>(j)) / static_cast<float>(mo2));
      d[k] *= fac;
      d[k + 1] *= fac;
    } else {
      d[k] = d[k + 1] = 0;
    }
  }
  d[2] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / static_cast<float>(mo2));
  realft(y, mo2, -1);
  return true;
}

bool fourier_filtered_curve(int p, int width) {
  const int npts = pv.nombre_de_points(p);
  if (npts < 2 || !computed_slot_free()) return false;
  // Four values per point: smooft is told of twice the points and may round the length up to a
  // power of two. A window too wide for this buffer, such as 30 for 100 points (260 becomes 512,
  // above 400), is refused.
  std::vector<float> w(static_cast<std::size_t>(4 * npts), 0.0f);
  // the line through the end points comes off before the transform, so that the ends
  // meet the appended zeros without a step
  const float y1 = pv.Y(1, p), yn = pv.Y(npts, p);
  const auto trend = [&](int i) {
    return y1 + (yn - y1) * static_cast<float>(i - 1) / static_cast<float>(npts - 1);
  };
  for (int i = 1; i <= npts; ++i) w[static_cast<std::size_t>(i - 1)] = pv.Y(i, p) - trend(i);
  if (!smooft(w.data(), 2 * npts, static_cast<float>(width), 4 * npts)) {
    pv.sup = 0;
    return false;
  }
  const int s = pv.Npat + 1;
  for (int i = 1; i <= npts; ++i) {
    pv.X(i, s) = pv.X(i, p);
    // The factor 2 restores the scale: the pair of transforms over mo2 values multiplies by mo2 /
    // 2 while smooft divides by mo2, leaving one half. The trend was not filtered and is added
    // back unchanged.
    pv.Y(i, s) = 2.0f * w[static_cast<std::size_t>(i - 1)] + trend(i);
  }
  store_computed(npts, "Fourier_smoothed_curve");
  pv.sup_comment = "! " + fortio::trim(pv.data_file(p).title) + " smoothed_curve with a window of " +
                   at_least_2(width) + " points";
  log(std::string(10, ' ') + pv.sup_comment);
  return true;
}

// ------------------------------------------------------------------------ centroids --

centroid_result centroid(int p, float first_x, float last_x, bool d_space) {
  centroid_result r;
  const int n = pv.nombre_de_points(p);
  for (int i = 1; i <= n; ++i) {
    const float x = pv.X(i, p);
    // The limits must be given in rising order, also for a pattern whose X runs downwards; the
    // window is inclusive at both ends.
    if (x < first_x || x > last_x) continue;
    if (r.i1 == 0) r.i1 = i;
    r.i2 = i;
  }
  // ok stays false, while i1 and i2 may already be set. Three points are the minimum because each
  // background level is the mean of three.
  if (r.i1 == 0 || r.i2 - r.i1 < 2) return r;  // fewer than three points
  const int i1 = r.i1, i2 = r.i2;
  const auto X = [p](int i) { return pv.X(i, p); };
  const auto Y = [p](int i) { return pv.Y(i, p); };
  // A tiny positive start means that a window without positive intensities keeps this value and
  // the X of its first point.
  r.ymax = 1e-9f;
  r.xmax = X(i1);
  for (int i = i1; i <= i2; ++i)
    if (Y(i) > r.ymax) {
      r.ymax = Y(i);
      r.xmax = X(i);
    }
  // Averaging three points damps the noise of a single end point. In a window of exactly three
  // points both means are the same, so the background is level.
  r.bl = (Y(i1) + Y(i1 + 1) + Y(i1 + 2)) / 3.0f;
  r.br = (Y(i2 - 2) + Y(i2 - 1) + Y(i2)) / 3.0f;
  r.slope = (r.bl - r.br) / (X(i1) - X(i2));
  r.intercept = r.bl - r.slope * X(i1);
  r.bgmax = r.background(r.xmax);
  const auto net = [&](int i) { return Y(i) - r.background(X(i)); };
  float sn = 0, snx = 0;
  for (int i = i1; i <= i2; ++i) {
    sn += net(i);
    snx += net(i) * X(i);
  }
  // The centroid and the width divide by the net sum, so a zero sum ends here with ok false.
  if (sn == 0) return r;
  r.xc = snx / sn;
  for (int i = i1 + 1; i <= i2; ++i)
    if (d_space ? X(i) <= r.xc : X(i) >= r.xc) {
      // Linear interpolation of the net intensity between the two points around the centroid; the
      // comparison turns round for d_space, where X descends.
      r.ic = net(i - 1) + (net(i) - net(i - 1)) * (r.xc - X(i - 1)) / (X(i) - X(i - 1));
      break;
    }
  // A centroid at or before the first point would have made the loop extrapolate, so the net value
  // of the first point replaces that result.
  if (!(d_space ? X(i1) > r.xc : X(i1) < r.xc)) r.ic = net(i1);
  for (int i = i1; i <= i2; ++i)
    if (Y(i) > r.background(X(i))) r.iint += Y(i);
  float s2 = 0;
  for (int i = i1; i <= i2; ++i) s2 += net(i) * (X(i) - r.xc) * (X(i) - r.xc);
  // For a Gaussian the full width at half maximum is 2 sqrt(2 ln 2), about 2.355, times the
  // standard deviation: a variance of 0.01 gives 0.235. The absolute value keeps the root defined
  // when negative net intensities make the ratio negative.
  r.fwhm = static_cast<float>(2.0 * std::sqrt(2.0 * std::log(2.0)) * std::sqrt(std::fabs(s2 / sn)));
  r.ok = true;
  return r;
}

// --------------------------------------------------- wavelength and normalisation --

std::string nwl_file_name(const std::string& data_name) {
  const std::string name = fortio::trim(data_name);
  const auto dot = name.rfind('.');
  // Only the last extension is replaced: "run.1.dat" becomes "run.1.NWL".
  return fortio::trim(dot == std::string::npos ? name : name.substr(0, dot)) + ".NWL";
}

int change_wavelength(int src, int dest, float old_wl, float new_wl, const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "! Powder Diffraction Pattern calculated from : " << fortio::trim(pv.data_file(src).name) << '\n';
  // The escape is the angstrom sign as one Latin-1 byte, so the header is not UTF-8.
  out << "! Old wavelength: " << fortio::edit("F10.5", old_wl) << " \xC5\n";
  out << "! New wavelength: " << fortio::edit("F10.5", new_wl) << " \xC5\n";
  int c = 0;
  for (int i = 1; i <= pv.nombre_de_points(src); ++i) {
    // X is a full scattering angle in degrees, so pi / 360 gives half of it in radians. By Bragg's
    // law the sine of the half angle is proportional to the wavelength for a fixed spacing.
    // Example: 60 degrees from 1.5 to 1.0 gives s = 0.5 / 1.5 = 0.333 and a new angle of about
    // 38.94.
    const float s = static_cast<float>(std::sin(pv.X(i, src) * std::numbers::pi / 360.0) * new_wl / old_wl);
    // A sine of 1 or more has no usable angle, and the root below would be zero or undefined. From
    // 1.5 to 3.5 the 60 degree point gives s = 1.17 and is dropped.
    if (static_cast<double>(s) * s >= 1.0) continue;
    const float angle =
        static_cast<float>(2.0 * std::atan(s / std::sqrt(1.0 - static_cast<double>(s) * s)) * 180.0 / std::numbers::pi);
    out << fortio::edit("F15.5", angle) << fortio::edit("F15.5", pv.Y(i, src)) << '\n';
    ++c;
    // Kept points are packed from index 1. As c never exceeds i, src and dest may be the same
    // pattern: a value is read before its place is overwritten.
    pv.X(c, dest) = angle;
    pv.Y(c, dest) = pv.Y(i, src);
  }
  pv.nombre_de_points(dest) = c;
  pv.data_file(dest).title = "new_wave_length";
  pv.data_file(dest).format = 1;
  return c;
}

void normalize(float rate) {
  // Adding sup extends the loop to the computed pattern exactly when one is present.
  for (int k = 1; k <= pv.Npat + pv.sup; ++k) {
    const int n = pv.nombre_de_points(k);
    if (!plotted(k) || n <= 0) continue;
    // Starting from the lowest float lets a pattern with only negative values show its true
    // maximum, which the next test then rejects.
    float ymax = -std::numeric_limits<float>::max();
    for (int i = 1; i <= n; ++i) ymax = std::max(ymax, pv.Y(i, k));
    if (!(ymax > 0)) continue;  // no positive maximum to scale to
    // Each pattern gets its own factor, so relative heights between patterns are not kept. With
    // rate = 100, maxima of 250 and 50 give factors of 0.4 and 2.
    const float f = rate / ymax;
    const bool with_sigma = pv.sigma_arrays && k <= pv.sigma.size() && pv.sigma(k) && pv.sigY.allocated();
    for (int i = 1; i <= n; ++i) {
      pv.Y(i, k) *= f;
      if (with_sigma) pv.sigY(i, k) *= f;
    }
  }
}

// ---------------------------------------------------------------------- integration --

integration_result integrate(int p, int& i1, int& i2, float& l1, float& l2, bool with_error) {
  integration_result r;
  if (i1 > i2) {
    std::swap(i1, i2);
    std::swap(l1, l2);
  }
  const auto X = [p](int i) { return pv.X(i, p); };
  const auto Y = [p](int i) { return pv.Y(i, p); };
  r.low = X(i1);
  r.high = X(i2);
  const float width = X(i2) - X(i1);
  // Prevents a division by zero in the slope. The caller then sees ok false with just the limits
  // filled in.
  if (i1 == i2 || width == 0) return r;
  const float slope = (l2 - l1) / width;
  const auto bg = [&](float x) { return l1 + slope * (x - X(i1)); };
  for (int i = i1 + 1; i <= i2; ++i) {
    const float dx = X(i) - X(i - 1);
    // Trapezoid rule on data minus background. For X = 1, 2, 3, Y = 10, 30, 10 and both levels 10,
    // each interval adds 1 * (20 - 10) = 10, so iint is 20.
    const float t = dx * (0.5f * (Y(i) + Y(i - 1)) - 0.5f * (bg(X(i)) + bg(X(i - 1))));
    r.iint += t;
    (t >= 0 ? r.ipos : r.ineg) += t;
  }
  r.with_error = with_error && pv.sigY.allocated();
  if (r.with_error) {
    // The integral is linear in the intensities: each point weighs half the width of its
    // two intervals, each background level minus half the whole width.
    double var = 0;
    for (int i = i1; i <= i2; ++i) {
      // The end points have one interval instead of two. With unit steps over three points the
      // weights are 0.5, 1 and 0.5.
      const double left = i > i1 ? X(i) - X(i - 1) : 0.0, right = i < i2 ? X(i + 1) - X(i) : 0.0;
      const double w = 0.5 * (left + right);
      var += w * w * static_cast<double>(pv.sigY(i, p)) * pv.sigY(i, p);
    }
    const double half = 0.5 * width;
    var += half * half * (static_cast<double>(pv.sigY(i1, p)) * pv.sigY(i1, p) +
                          static_cast<double>(pv.sigY(i2, p)) * pv.sigY(i2, p));
    // With sigma 3 at three unit-spaced points the data contribute 13.5 and the two background
    // levels 18, so the error is sqrt(31.5), about 5.6.
    r.err = static_cast<float>(std::sqrt(var));
  }
  float sn = 0, snx = 0;
  r.ymax = -std::numeric_limits<float>::max();
  for (int i = i1; i <= i2; ++i) {
    const float net = Y(i) - bg(X(i));
    sn += net;
    snx += net * X(i);
    r.ymax = std::max(r.ymax, Y(i));
  }
  // With a zero net sum the centroid is undefined; the middle of the region is given instead and
  // ok is false.
  r.xc = sn != 0 ? snx / sn : 0.5f * (X(i1) + X(i2));
  r.breadth = r.ymax != 0 ? r.iint / r.ymax : 0;
  r.ok = sn != 0;
  return r;
}

std::string integration_file_name(int k) {
  const std::string title = pv.data_file(k).title;
  // The cut is at the first dot, unlike nwl_file_name, which uses the last: "scan.a.dat" gives
  // "scan.INT".
  if (const auto dot = title.find('.'); dot != std::string::npos) return title.substr(0, dot + 1) + "INT";
  if (pv.file_.DK3Q) {
    const std::string& comment = pv.data_file(k).comment;
    if (const auto bs = comment.rfind('\\'); bs != std::string::npos) return fortio::trim(comment.substr(bs + 1)) + "_INT";
  }
  return "pvu_integration.int";
}

namespace {
// One stream serves the open, write and close routines, so at most one results file is open at a
// time.
std::ofstream integration_stream;
}

std::string integration_header() {
  return "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part";
}

int open_integration_file(const std::string& name) {
  // The stream is released first, as opening one that is still attached to a file fails; its error
  // flags are then reset so that the status reports this opening alone.
  close_integration_file();
  integration_stream.clear();
  integration_stream.open(name, std::ios::binary | std::ios::app);
  if (!integration_stream.is_open()) return 1;
  // The file is opened for appending and the header is written at each opening, so a file used in
  // several sessions holds several headers between its result lines.
  integration_stream << integration_header() << '\n';
  integration_stream.flush();
  return integration_stream ? 0 : 1;
}

bool integration_file_open() { return integration_stream.is_open(); }

void write_integration_line(const integration_result& r, float left_bg, float right_bg) {
  if (!integration_stream.is_open()) return;
  // The order and widths must agree with integration_header: five columns of 10 characters, then
  // three of 15.
  for (float v : {r.low, r.high, r.xc, left_bg, right_bg}) integration_stream << fortio::edit("F10.2", v);
  for (float v : {r.iint, r.ipos, r.ineg}) integration_stream << fortio::edit("F15.2", v);
  integration_stream << '\n';
  // Flushing after each line hands the results to the system at once, so they do not wait in the
  // buffer until the file is closed.
  integration_stream.flush();
}

void close_integration_file() {
  if (integration_stream.is_open()) integration_stream.close();
}

// ---------------------------------------------------------------------- calculators --

float cell_volume(float a, float b, float c, float alpha, float beta, float gamma) {
  const double k = std::numbers::pi / 180.0;
  const double ca = std::cos(alpha * k), cb = std::cos(beta * k), cg = std::cos(gamma * k);
  // The square of the volume of a cell with unit edges. Three right angles give 1; changing gamma
  // to 120 gives 0.75, so edges of 10 enclose about 866.
  const double arg = 1.0 + 2.0 * ca * cb * cg - ca * ca - cb * cb - cg * cg;
  // Three angles that cannot meet at a corner make this negative: 150, 150, 150 gives about -2.55.
  // Returning -1 avoids the root of a negative number, while a flat cell gives 0.
  if (arg < 0) return -1;
  return static_cast<float>(static_cast<double>(a) * b * c * std::sqrt(arg));
}

}  // namespace pvu_calc

namespace supercell_module {
// cell_volume takes its cell as arguments and does not read these values.
float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
}

namespace atomic_data {

std::array<std::string, 201> atom_symbol;
std::array<float, 201> atom_weight;

// Both tables are empty until this has run; running it again rebuilds the same contents.
void definition_data() {
  // Standard atomic weights; for elements without a stable isotope the mass number of a
  // long-lived one.
  static constexpr struct {
    const char* symbol;
    float weight;
  } elements[103] = {
      {"H", 1.0079f},     {"He", 4.0026f},    {"Li", 6.941f},     {"Be", 9.01218f},   {"B", 10.81f},
      {"C", 12.011f},     {"N", 14.0067f},    {"O", 15.9994f},    {"F", 18.998404f},  {"Ne", 20.179f},
      {"Na", 22.98977f},  {"Mg", 24.305f},    {"Al", 26.98154f},  {"Si", 28.0855f},   {"P", 30.97376f},
      {"S", 32.06f},      {"Cl", 35.453f},    {"Ar", 39.9484f},   {"K", 39.0983f},    {"Ca", 40.08f},
      {"Sc", 44.9559f},   {"Ti", 47.905f},    {"V", 50.9415f},    {"Cr", 51.996f},    {"Mn", 54.938f},
      {"Fe", 55.847f},    {"Co", 58.9332f},   {"Ni", 58.7f},      {"Cu", 63.546f},    {"Zn", 65.38f},
      {"Ga", 69.72f},     {"Ge", 72.59f},     {"As", 74.9216f},   {"Se", 78.96f},     {"Br", 79.904f},
      {"Kr", 83.8f},      {"Rb", 85.4678f},   {"Sr", 87.62f},     {"Y", 88.9059f},    {"Zr", 91.22f},
      {"Nb", 92.9064f},   {"Mo", 95.94f},     {"Tc", 98.0f},      {"Ru", 101.07f},    {"Rh", 102.9055f},
      {"Pd", 106.4f},     {"Ag", 107.868f},   {"Cd", 112.41f},    {"In", 114.82f},    {"Sn", 118.69f},
      {"Sb", 121.75f},    {"Te", 127.6f},     {"I", 126.9045f},   {"Xe", 131.3f},     {"Cs", 132.9024f},
      {"Ba", 137.33f},    {"La", 138.9055f},  {"Ce", 140.12f},    {"Pr", 140.9077f},  {"Nd", 144.24f},
      {"Pm", 145.0f},     {"Sm", 150.4f},     {"Eu", 151.96f},    {"Gd", 157.25f},    {"Tb", 158.9254f},
      {"Dy", 162.5f},     {"Ho", 164.9304f},  {"Er", 167.26f},    {"Tm", 168.9342f},  {"Yb", 173.04f},
      {"Lu", 174.967f},   {"Hf", 178.49f},    {"Ta", 180.9479f},  {"W", 183.85f},     {"Re", 186.207f},
      {"Os", 190.2f},     {"Ir", 192.22f},    {"Pt", 195.09f},    {"Au", 196.9665f},  {"Hg", 200.59f},
      {"Tl", 204.37f},    {"Pb", 207.2f},     {"Bi", 208.9804f},  {"Po", 209.0f},     {"At", 210.0f},
      {"Rn", 222.0f},     {"Fr", 223.0f},     {"Ra", 226.0f},     {"Ac", 227.0278f},  {"Th", 232.0381f},
      {"Pa", 231.0359f},  {"U", 238.029f},    {"Np", 237.0482f},  {"Pu", 244.0f},     {"Am", 243.0f},
      {"Cm", 247.0f},     {"Bk", 247.0f},     {"Cf", 251.0f},     {"Es", 252.0f},     {"Fm", 257.0f},
      {"Md", 258.0f},     {"No", 259.0f},     {"Lw", 260.0f}};
  atom_symbol.fill("");
  atom_weight.fill(0);
  for (std::size_t z = 0; z < 103; ++z) {
    // The index is the atomic number minus one, so hydrogen is at 0 and iron, number 26, at 25.
    atom_symbol[z] = elements[z].symbol;
    atom_weight[z] = elements[z].weight;
  }
  // Deuterium has no atomic number of its own and sits in the last entry, well clear of the
  // elements.
  atom_symbol[200] = "D";
  atom_weight[200] = 2.0158f;
  // Runs after all symbols are in place, so that "Fe" is stored as "FE" and lookups must use upper
  // case. The cast to unsigned char is required because toupper is undefined for negative values.
  for (auto& s : atom_symbol)
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

}  // namespace atomic_data
