/*
 * Fits a model to weighted data by Marquardt least squares and writes a listing. marquardt_fit
 * packs the parameters with a non-zero code, lets curfit try one improving step per cycle,
 * optionally limits that step with box_constraints, and stores the result until chi-square
 * settles. After convergence curfit runs once more with lambda zero for the standard deviations,
 * and output_final reports. The matrices and packed vectors are file-level storage shared by these
 * functions, so the reports depend on what the last curfit left, and two fits must not run at the
 * same time.
 */
#include "pvu_lsq.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "TSLB_math_gen.h"
#include "fortio.h"

namespace optimization_lsq {

bool err_lsq = false;
std::string err_lsq_mess;

namespace {

constexpr int n_max = max_parameters;

// Work storage between calls: the final report reads what the last cycle left.  Only the
// leading npvar x npvar block of the matrices is used; alpha is filled in its lower
// triangle by rows, then mirrored.
std::vector<float> alpha(static_cast<std::size_t>(n_max) * n_max);
// Used for three things in turn: the scaled and damped matrix, its inverse in place, and finally
// the correlations made by output_final.
std::vector<float> scaled(static_cast<std::size_t>(n_max) * n_max);
// Packed by free parameter: with codes 0, 1, 0, 1 the elements 0 and 1 hold parameters 2 and 4 of
// the full vector.
std::array<float, n_max> a_free{}, sa_free{};
std::array<std::string, n_max> name_free{};
// Indexed by full parameter number, unlike the packed vectors above; loops that use both kinds
// advance a second index j at the free parameters only.
std::array<float, n_max> new_value{}, shift{};
// Work vectors of a cycle, kept here so that the sweeps allocate nothing.
std::array<float, n_max> beta{}, trial{}, der{}, root_diag{};

// The row stride is n_max whatever the number of free parameters, so code that walks or views the
// matrix has to use n_max too.
inline float& al(int j, int k) { return alpha[static_cast<std::size_t>(j) * n_max + static_cast<std::size_t>(k)]; }
inline float& sm(int j, int k) { return scaled[static_cast<std::size_t>(j) * n_max + static_cast<std::size_t>(k)]; }

std::size_t u(int i) { return static_cast<std::size_t>(i); }

void put(int unit, std::string_view text) { fortio::write_record(unit, text); }

// Left-justifies in exactly width characters, cutting a longer text.
std::string pad(std::string_view s, std::size_t width) {
  std::string t(s.substr(0, std::min(s.size(), width)));
  t.resize(width, ' ');
  return t;
}

// A parameter name, a text of 15 characters, in an A<width> field: a field wider than the
// name holds it right-justified, as the A edit writes it.
std::string name_field(std::string_view s, int width) {
  return fortio::write_str("(A" + std::to_string(width) + ")", fortio::fixlen(s, name_length));
}

std::string trimmed(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Right-justifies after dropping blanks on both sides; a longer text keeps its first width
// characters.
std::string right(std::string_view s, std::size_t width) {
  std::string t = trimmed(s);
  const auto b = t.find_first_not_of(' ');
  t = b == std::string::npos ? std::string() : t.substr(b);
  if (t.size() >= width) return t.substr(0, width);
  return std::string(width - t.size(), ' ') + t;
}

// j is the 1-based position among the free parameters. A value outside 1..npvar, such as npvar + 1
// from curfit, gives a message without a name.
void singular_message(int j, int npvar) {
  const std::string name = j >= 1 && j <= npvar ? trimmed(name_free[u(j - 1)]) : std::string();
  err_lsq = true;
  err_lsq_mess = " => Singular matrix!!, problem with parameter no.:" + fortio::edit("I5", j) + " -> " + name;
}

// Ends a fit before its first cycle: the error is recorded for the caller and also written to the
// listing.
void refuse(int listing, lsq_control_type& c, std::string message) {
  err_lsq = true;
  err_lsq_mess = std::move(message);
  c.reached = false;
  put(listing, "");
  put(listing, err_lsq_mess);
}

// True when chi-square is negligible and no longer changes: a perfect fit, whose
// relative change would divide by (nearly) zero.
bool perfect(float chi2, float previous) { return chi2 < 1.0e-5f && std::fabs(chi2 - previous) < 1.0e-5f; }

void not_reached_block(int listing, int npvar) {
  put(listing, "");
  put(listing, " => Marquardt convergence not reached (F-lambda increased too much).");
  put(listing, "    If Chi2 is reasonably low, you may have reached the minimum");
  put(listing, "    within the precision of the machine.                       ");
  put(listing, "    Otherwise, look at the output file to search for the reason ");
  put(listing, "    of anomalous behaviour and try to start from new parameters");
  put(listing, "");
  put(listing, "");
  put(listing, " =>  Diagonal elements of LSQ-matrix before inversion");
  put(listing, "");
  for (int j = 1; j <= npvar; ++j)
    put(listing, "    " + pad(name_free[u(j - 1)], 15) + "  (" + fortio::edit("I3", j) + "," + fortio::edit("I3", j) +
                     ")" + fortio::edit("F16.6", al(j - 1, j - 1)));
}

}  // namespace

// The weighted sum of squared residuals divided by nfree, summed in long double to limit rounding
// over many points. Residuals 1 and 2 with weights 1 and 0.5 and nfree 1 give (1 + 2) / 1 = 3.
// nfree must not be zero; marquardt_fit ensures this by requiring more observations than free
// parameters.
float fchisq(int nfree, int nobs, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc) {
  long double s = 0.0L;
  for (int i = 0; i < nobs; ++i) {
    const long double d = static_cast<long double>(y[u(i)]) - yc[u(i)];
    s += static_cast<long double>(w[u(i)]) * d * d;
  }
  return static_cast<float>(s / nfree);
}

void curfit(const lsq_model& model, std::span<const float> x, std::span<const float> y,
            std::span<float> w, int nobs, lsq_control_type& c, std::span<float> a,
            std::span<float> sa, float& lambda, std::span<float> yc, float& chi2, int& ifail) {
  const int npvar = c.npvar;
  const int nfree = nobs - npvar;
  ifail = 0;
  // Long data sets get fewer trials, since each trial evaluates the model at every point.
  const int max_trials = nobs <= 2000 ? 100 : 30;
  const auto n = u(npvar);
  std::fill(beta.begin(), beta.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  for (int j = 0; j < npvar; ++j) std::fill_n(&al(j, 0), n, 0.0f);

  const std::span<const float> a_in(a.data(), n);
  const std::span<float> d(der.data(), n);
  for (int i = 1; i <= nobs; ++i) {
    // First pass, at the current parameters: gives the curve and, in der, the derivatives for the
    // free parameters.
    model(i, x[u(i - 1)], yc[u(i - 1)], a_in, d);
    // With iw 1 the weight follows the calculated value and is written back to the caller's array.
    // A zero value keeps the former weight, avoiding a division by zero. The trial passes below
    // leave w alone, so all chi-squares of one call use the same weights and can be compared.
    if (c.iw == 1 && yc[u(i - 1)] != 0.0f) w[u(i - 1)] = 1.0f / yc[u(i - 1)];
    const float wi = w[u(i - 1)];
    const float ri = (y[u(i - 1)] - yc[u(i - 1)]) * wi;
    // Adds this point to the gradient beta and to the lower triangle of alpha, whose element (j,
    // k) sums weight times derivative j times derivative k.
    for (int j = 0; j < npvar; ++j) {
      const float dj = der[u(j)];
      beta[u(j)] += ri * dj;
      const float wdj = wi * dj;
      float* row = &al(j, 0);
      for (int k = 0; k <= j; ++k) row[k] += wdj * der[u(k)];
    }
  }

  // A vanishing diagonal means that the parameter has practically no influence on the curve. It
  // must be caught here, because the scaling divides by the square root of this value.
  for (int j = 0; j < npvar; ++j)
    if (al(j, j) < 1.0e-30f) {
      ifail = 2;
      singular_message(j + 1, npvar);
      return;
    }
  // Completes the upper triangle, since the scaling and the inversion use the full matrix.
  for (int j = 0; j < npvar; ++j)
    for (int k = 0; k < j; ++k) al(k, j) = al(j, k);
  for (int j = 0; j < npvar; ++j) root_diag[u(j)] = std::sqrt(al(j, j));

  const float chisq1 = fchisq(nfree, nobs, y, w, yc);
  bool accepted = false;
  const auto m_view = math_gen::mat_view<float>::row_major(scaled.data(), npvar, npvar, n_max);
  for (int t = 1; t <= max_trials; ++t) {
    for (int j = 0; j < npvar; ++j) {
      // Scaling brings the undamped diagonal to 1, so lambda acts alike on parameters of very
      // different size. For diagonals 4 and 9 and an off-diagonal 2, the scaled value is 2 / (2 *
      // 3) = 0.333, and with lambda 0.001 the diagonal becomes 1.001.
      for (int k = 0; k < npvar; ++k) sm(j, k) = al(j, k) / (root_diag[u(j)] * root_diag[u(k)]);
      sm(j, j) = 1.0f + lambda;
    }
    bool singular = false;
    math_gen::invert_matrix(m_view, m_view, singular);
    if (singular) {
      // Looks for the first negligible diagonal element to name a parameter; npvar + 1 stands for
      // none found.
      int j = npvar + 1;
      for (int k = 1; k <= npvar; ++k)
        if (sm(k - 1, k - 1) < 1.0e-20f) {
          j = k;
          break;
        }
      ifail = 2;
      singular_message(j, npvar);
      return;
    }
    // The closing call with lambda zero ends here: the undamped inverse is ready, chi-square is
    // that of the present parameters, and no step is taken because accepted stays false.
    if (lambda < 1.0e-20f) {
      chi2 = chisq1;
      break;
    }
    for (int j = 0; j < npvar; ++j) {
      float s = 0.0f;
      // Dividing by both roots undoes the scaling of the inverse, so s is the step in the
      // parameter's own units.
      for (int k = 0; k < npvar; ++k) s += sm(j, k) * beta[u(k)] / (root_diag[u(j)] * root_diag[u(k)]);
      trial[u(j)] = a[u(j)] + s;
    }
    const std::span<const float> b(trial.data(), n);
    // The empty derivative span asks for the curve only. yc now holds the trial curve, even if the
    // trial is then rejected.
    for (int i = 1; i <= nobs; ++i) model(i, x[u(i - 1)], yc[u(i - 1)], b, {});
    // A chi-square that is not a number fails the comparison below, so such a trial counts as
    // rejected.
    const float chisqr = fchisq(nfree, nobs, y, w, yc);
    chi2 = chisqr;
    // A trial that lowers chi-square is kept, the last one allowed included.
    if (chisqr <= chisq1) {
      accepted = true;
      break;
    }
    // Giving up leaves the parameters as they came in, while chi2 and yc belong to the last
    // rejected trial.
    if (t == max_trials || lambda > 1.0e20f) {
      ifail = 1;
      break;
    }
    // More damping shortens the step and turns it towards steepest descent; the normal matrix
    // itself is reused, only the scaled copy is rebuilt.
    lambda *= 10.0f;
  }
  for (int j = 0; j < npvar; ++j) {
    // The diagonal of the unscaled inverse under the root, set on failure to improve as well; it
    // is not multiplied by chi-square.
    sa[u(j)] = std::sqrt(std::fabs(sm(j, j) / al(j, j)));
    if (accepted) a[u(j)] = trial[u(j)];
  }
  // The next cycle starts with less damping. From 0.001 with two rejected trials, lambda rises to
  // 0.1, that trial is accepted, and 0.01 is handed back.
  lambda *= 0.1f;
}

// Puts back each free parameter whose relative change exceeds percent. With percent 20, a move
// from 10 to 13 (0.3 > 0.2) is undone, one to 11 stays. It needs vs.pv still at the old values,
// and new_value and shift already filled, since it overwrites both.
bool box_constraints(std::span<float> a, std::span<float> sa, const lsq_control_type& c,
                     const lsq_parameter_vector_type& vs) {
  const float limit = c.percent / 100.0f;
  bool fixed = false;
  int j = 0;
  for (int i = 0; i < vs.np; ++i) {
    if (vs.code[u(i)] == 0) continue;
    const float p = vs.pv[u(i)];
    // A value near zero is exempt, as a relative change has no meaning there.
    if (std::fabs(p) > 1.0e-7f && std::fabs(a[u(j)] - p) / std::fabs(p) > limit) {
      a[u(j)] = p;
      sa[u(j)] = 0.0f;
      new_value[u(i)] = p;
      shift[u(i)] = 0.0f;
      // Marks the parameter for the cycle listing; the names are copied afresh from nampar when
      // the next cycle starts.
      name_free[u(j)] = (trimmed(name_free[u(j)]) + "-*").substr(0, name_length);
      fixed = true;
    }
    ++j;
  }
  return fixed;
}

// Has to run before marquardt_fit copies new_value into vs.pv, because the old-value column is
// read from there.
void output_cyc(int cycle, int listing, float chi2, const lsq_parameter_vector_type& vs) {
  put(listing, "");
  put(listing, "");
  put(listing, " => Cycle No.:" + fortio::edit("I5", cycle) + "  Chi2 =" + fortio::edit("F14.6", chi2));
  put(listing, "");
  put(listing, "");
  put(listing, "    Name-Par        No.      Old-Value          Change        New-Value         Sigma        Change/Sigma");
  put(listing, "");
  int j = 0;
  for (int i = 0; i < vs.np; ++i) {
    if (vs.code[u(i)] == 0) continue;
    const float s = vs.spv[u(i)];
    // A fixed or zero deviation would divide by zero, so the ratio is then shown as 0.
    const float ratio = s <= 1.0e-36f ? 0.0f : shift[u(i)] / s;
    put(listing, " " + name_field(name_free[u(j)], 16) + fortio::edit("I6", i + 1) + " " + fortio::edit("F16.6", vs.pv[u(i)]) +
                     fortio::edit("F16.6", shift[u(i)]) + fortio::edit("F16.6", new_value[u(i)]) +
                     fortio::edit("F16.6", s) + fortio::edit("F16.6", ratio));
    ++j;
  }
}

void output_final(float chi2, float lambda, int nobs, std::span<const float> x,
                  std::span<const float> y, std::span<const float> yc, std::span<const float> w,
                  int listing, const lsq_control_type& c, const lsq_parameter_vector_type& vs) {
  (void)x;
  const int npvar = c.npvar;
  double sy = 0, sdiff = 0, swd = 0;
  for (int i = 0; i < nobs; ++i) {
    const double d = static_cast<double>(y[u(i)]) - yc[u(i)];
    sy += y[u(i)];
    sdiff += std::fabs(d);
    swd += static_cast<double>(w[u(i)]) * d * d;
  }
  // Total absolute difference relative to total intensity: observed 100 and 50 against calculated
  // 97 and 51 gives 100 * 4 / 150 = 2.667.
  const double rfact = 100.0 * sdiff / sy;
  const double rwfact = 100.0 * std::sqrt(swd / sy);
  const double rex = 100.0 * std::sqrt((nobs - npvar) / sy);
  put(listing, "");
  put(listing, "  Rfact= " + fortio::edit("F8.3", rfact) + "   Rwfact= " + fortio::edit("F8.3", rwfact) +
                   "   Rex= " + fortio::edit("F8.3", rex));
  put(listing, "");
  put(listing, "  Final value of Marquardt F-Lambda = " + fortio::edit("F16.3", lambda));

  // The unscaled inverse, then the correlations in percent (diagonal 100).
  for (int i = 0; i < npvar; ++i)
    for (int j = i; j < npvar; ++j) {
      // curfit left the inverse of the scaled matrix; dividing by the roots of both diagonals
      // turns it into the inverse of alpha.
      const float v = sm(i, j) / std::sqrt(al(i, i) * al(j, j));
      sm(i, j) = v;
      sm(j, i) = v;
    }
  for (int i = 0; i < npvar; ++i) {
    // d is taken before the inner loop because its first step, j = i, replaces this diagonal by
    // 100. The later diagonals are still untouched when row i needs them, so the rows must go
    // upwards. Diagonals 4 and 9 with an off-diagonal 3 give 0.5 * 3 / 3 * 100 = 50.
    const float d = 1.0f / std::sqrt(std::fabs(sm(i, i)));
    for (int j = i; j < npvar; ++j) {
      const float v = d * sm(i, j) / std::sqrt(std::fabs(sm(j, j))) * 100.0f;
      sm(i, j) = v;
      sm(j, i) = v;
    }
  }
  put(listing, "");
  put(listing, " => Correlation Matrix: ");
  put(listing, "");
  int count = 0;
  // Only the upper triangle is scanned, so each pair is listed once and the diagonal is left out.
  for (int i = 0; i < npvar; ++i)
    for (int j = i + 1; j < npvar; ++j) {
      const float r = sm(i, j);
      // Strong correlations of either sign are listed, with their sign.
      if (std::fabs(r) > static_cast<float>(c.corrmax)) {
        ++count;
        put(listing, "    Correlation:" + fortio::edit("I4", static_cast<int>(std::lround(r))) + " > " +
                         fortio::edit("I2", c.corrmax) + "% for parameters:   " + right(name_free[u(i)], 15) +
                         " & " + pad(name_free[u(j)], 15));
      }
    }
  put(listing, "");
  if (count == 0)
    put(listing, " => There is no correlations greater than " + fortio::edit("I2", c.corrmax) + "% ");
  else
    put(listing, " => There are " + fortio::edit("I3", count) + " values of Correlation > " +
                     fortio::edit("I2", c.corrmax) + "%");
  put(listing, "");
  put(listing, "");
  put(listing, "    FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS");
  put(listing, "    " + std::string(56, '-'));
  put(listing, "");
  put(listing, "");
  put(listing, "       Name-Par      No.          Final-Value    Standard Deviation ");
  put(listing, "");
  // The names come from nampar, so the marks of restored parameters do not appear in this list.
  for (int i = 0; i < vs.np; ++i)
    if (vs.code[u(i)] != 0)
      put(listing, "   " + name_field(vs.nampar[u(i)], 18) + fortio::edit("I6", i + 1) + " " + fortio::edit("F20.6", vs.pv[u(i)]) +
                       fortio::edit("F20.6", vs.spv[u(i)]));
  put(listing, "");
  put(listing, " => Final value of Chi2: " + fortio::edit("F10.5", chi2));
}

void marquardt_fit(const lsq_model& model, std::span<const float> x, std::span<const float> y,
                   std::span<float> w, std::span<float> yc, int nobs, lsq_control_type& c,
                   lsq_parameter_vector_type& vs, int listing, float& chi2,
                   std::span<std::string> lines) {
  err_lsq = false;
  err_lsq_mess.clear();
  c.reached = false;
  float lambda = 0.001f;
  // So large that the first cycle cannot pass a convergence test.
  float previous = 1.0e30f;
  chi2 = 0.0f;

  // The work arrays have max_parameters elements, so the count is checked before anything is
  // indexed with it.
  if (vs.np > max_parameters || vs.np < 0) {
    refuse(listing, c, " => Too many parameters: " + std::to_string(vs.np) + " (at most 500)");
    return;
  }
  int npvar = 0;
  for (int i = 0; i < vs.np; ++i)
    if (vs.code[u(i)] != 0) ++npvar;
  c.npvar = npvar;

  put(listing, "");
  put(listing, " " + std::string(49, '-'));
  put(listing, " => Marquardt Least Squares Fitting for " + fortio::edit("I3", c.icyc) + " cycles");
  put(listing, " " + std::string(49, '-'));
  put(listing, "");
  put(listing, " => Number of observations   : " + fortio::edit("I6", nobs));
  put(listing, " => Number of free parameters: " + fortio::edit("I6", npvar));
  if (nobs > 0)
    put(listing, " => Range of variable X      : (" + fortio::edit("F12.4", x[0]) + "," +
                     fortio::edit("F12.4", x[u(nobs - 1)]) + ")");

  for (auto& l : lines) l.clear();
  std::size_t k = 0;
  // Goes on counting when the caller's lines are used up; the surplus texts are dropped.
  auto line = [&](std::string text) {
    if (k < lines.size()) lines[k] = std::move(text);
    ++k;
  };

  if (npvar == 0) {
    refuse(listing, c, " => No free parameter to refine");
    return;
  }
  // With nobs <= npvar the divisor nobs - npvar of chi-square would be zero or negative.
  if (nobs <= npvar) {
    refuse(listing, c, " => Not enough observations: " + std::to_string(nobs) + " for " + std::to_string(npvar) +
                           " free parameters");
    return;
  }

  const std::span<float> a(a_free.data(), u(npvar)), sa(sa_free.data(), u(npvar));
  auto converged = [&](std::string_view text) {
    c.reached = true;
    line(std::string(text));
    put(listing, "");
    put(listing, text);
    put(listing, "");
  };
  for (int cycle = 1; cycle <= c.icyc; ++cycle) {
    // Each cycle packs again from vs, which holds the values accepted or restored by the cycle
    // before.
    int j = 0;
    for (int i = 0; i < vs.np; ++i)
      if (vs.code[u(i)] != 0) {
        name_free[u(j)] = vs.nampar[u(i)];
        a_free[u(j)] = vs.pv[u(i)];
        ++j;
      }
    c.npvar = j;

    int ifail = 0;
    curfit(model, x, y, w, nobs, c, a, sa, lambda, yc, chi2, ifail);
    if (ifail != 0) {
      line(" => IFAIL /= 0 : " + fortio::edit("I3", ifail));
      // No trial improved chi-square. If the last one is within 0.001 percent of the previous
      // cycle, this is taken as having reached the minimum: 2.00001 after 2.00000 gives 0.0005
      // percent and converges. A larger difference is reported as not converged.
      if (ifail == 1 && (perfect(chi2, previous) || std::fabs(chi2 - previous) * 100.0f / chi2 <= 0.001f))
        converged(" => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      else
        not_reached_block(listing, npvar);
      break;
    }
    if (perfect(chi2, previous)) {
      converged(" => Convergence reached! : Chi2 < 0.00001");
      break;
    }
    // The limit is in percent, so 0.0001 is a relative change of one millionth. Leaving here skips
    // the copy to vs.pv; the step just accepted survives in a_free and is stored after the loop.
    if (std::fabs(chi2 - previous) * 100.0f / chi2 < 0.0001f) {
      converged(" => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      break;
    }
    c.reached = false;
    j = 0;
    // The shift needs the old vs.pv, which is therefore overwritten only at the end of the cycle.
    for (int i = 0; i < vs.np; ++i) {
      if (vs.code[u(i)] == 0) {
        vs.spv[u(i)] = 0.0f;
        new_value[u(i)] = vs.pv[u(i)];
        shift[u(i)] = 0.0f;
      } else {
        new_value[u(i)] = a_free[u(j)];
        shift[u(i)] = a_free[u(j)] - vs.pv[u(i)];
        vs.spv[u(i)] = sa_free[u(j)];
        name_free[u(j)] = vs.nampar[u(i)];
        ++j;
      }
    }
    // Called after the loop above, whose results it corrects, and before the listing, so that
    // restored values are what is printed and kept.
    if (c.constr && box_constraints(a, sa, c, vs)) {
      put(listing, "");
      put(listing, " => Some parameters have been restored to their initial value ");
      put(listing, "    because of local divergence (change > " + fortio::edit("I2", static_cast<int>(std::lround(c.percent))) +
                       "%)");
      put(listing, "    Look at the above list for parameters having a '*'");
      put(listing, "");
    }
    // The lambda shown is already the one lowered for the next cycle.
    line(" => Cycle No.:" + fortio::edit("I5", cycle) + "  Chi2 =" + fortio::edit("F14.6", chi2) +
         "  Marquardt-Lambda: " + fortio::edit("F14.6", lambda));
    if (c.icyc <= 50) output_cyc(cycle, listing, chi2, vs);
    for (int i = 0; i < vs.np; ++i) vs.pv[u(i)] = new_value[u(i)];
    previous = chi2;
  }

  // With lambda zero curfit moves nothing but renews the curve, chi-square and the undamped
  // inverse. The deviations and correlations reported then carry no trace of the damping, and
  // a_free, with the last accepted step, goes into vs.
  if (c.reached) {
    lambda = 0.0f;
    int ifail = 0;
    curfit(model, x, y, w, nobs, c, a, sa, lambda, yc, chi2, ifail);
    int j = 0;
    for (int i = 0; i < vs.np; ++i) {
      if (vs.code[u(i)] == 0) {
        vs.spv[u(i)] = 0.0f;
      } else {
        vs.pv[u(i)] = a_free[u(j)];
        vs.spv[u(i)] = sa_free[u(j)];
        ++j;
      }
    }
  }
  output_final(chi2, lambda, nobs, x, y, yc, w, listing, c, vs);
}

}  // namespace optimization_lsq
