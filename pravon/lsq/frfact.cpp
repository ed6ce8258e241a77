// The agreement factors of a powder pattern: the residual sums of a cycle
// (chisq1), the statistics that need the number of refined parameters
// (calc_rfac) and their lines in the listing, summary, console and
// refined-parameter file (write_r_factors).
//
// Definitions: R factors of L.B. McCusker et al., J. Appl. Cryst. 32 (1999)
// 36; the expected Durbin-Watson value of R.J. Hill and H.D. Flack, J. Appl.
// Cryst. 20 (1987) 356; the factor for serially correlated residuals of
// J.-F. Berar and P. Lelann, J. Appl. Cryst. 24 (1991) 1.
#include "frfact.h"

#include <cmath>
#include <string>
#include <vector>

#include "fcal1.h"
#include "fxtal_detail.h"

namespace lsd = least_squares_detail;
namespace pp = pravon_params;

namespace {

// The running sums of one family of points.
struct sums {
  // Sums stay in double and are narrowed to float only in fill_family, because small terms added
  // to a large float total would be lost. dev and dev_corr are raw here; fill_family applies their
  // factors 2 and 1/6. A new sum also needs a line in add and in minus.
  double abs_diff = 0, yobs = 0, ycalc = 0, w_yobs2 = 0, w_diff2 = 0, ynet = 0, w_ynet2 = 0;
  double dev = 0, dev_corr = 0, dw_num = 0;
  // y is the observed count, yc the calculated one without background, b the background. var must
  // be positive, since it divides here and chisq1 takes its root. For y = 110, yc = 90, b = 10,
  // var = 100: d = 10, abs_diff grows by 10, w_diff2 by 1, ynet by 100.
  void add(double y, double yc, double b, double var, double dw_term) {
    const double d = y - (yc + b), ycb = yc + b;
    // Deviance term y ln(y/ycb) - (y - ycb); the test keeps zero out of the logarithm and the
    // division. With y = 110 and ycb = 100 it is 10.484 - 10 = 0.484.
    if (std::fabs(ycb) > 1.0e-10 && std::fabs(y) > 1.0e-10) dev += y * std::log(std::fabs(y / ycb)) - d;
    // A calculated value of 0 has no term (1/0) in the correction.
    if (std::fabs(ycb) > 1.0e-10) dev_corr += 1.0 / ycb;
    abs_diff += std::fabs(d);
    w_diff2 += d * d / var;
    yobs += y;
    w_yobs2 += y * y / var;
    ycalc += ycb;
    ynet += y - b;
    w_ynet2 += (y - b) * (y - b) / var;
    dw_num += dw_term;
  }
  // Meaningful only when the points of o are a subset of those summed here. If both saw the same
  // points, the differences are exactly 0 and the ratios take their undefined branch.
  sums minus(const sums& o) const {
    sums r;
    r.abs_diff = abs_diff - o.abs_diff;
    r.yobs = yobs - o.yobs;
    r.ycalc = ycalc - o.ycalc;
    r.w_yobs2 = w_yobs2 - o.w_yobs2;
    r.w_diff2 = w_diff2 - o.w_diff2;
    r.ynet = ynet - o.ynet;
    r.w_ynet2 = w_ynet2 - o.w_ynet2;
    r.dev = dev - o.dev;
    r.dev_corr = dev_corr - o.dev_corr;
    r.dw_num = dw_num - o.dw_num;
    return r;
  }
};

// num / den, or 0 with the statistic's bit in undefined when den is 0.
float ratio(double num, double den, int bit, int& undefined) {
  // The bit is OR-ed in, so one mask gathers the outcome of several calls. An infinite or NaN
  // denominator counts as undefined too.
  if (den == 0.0 || !std::isfinite(den)) {
    undefined |= bit;
    return 0.0f;
  }
  return static_cast<float>(num / den);
}
float root_ratio(double num, double den, int bit, int& undefined) {
  // Written as !(den > 0) so that a NaN denominator is refused as well; unlike ratio, a negative
  // one is refused because of the root. A numerator of 0 is a valid result of 0 and sets no bit.
  if (!(den > 0.0) || num < 0.0) {
    undefined |= bit;
    return 0.0f;
  }
  return static_cast<float>(std::sqrt(num / den));
}

// The reset also discards what complete_family and net_statistics stored, so calc_rfac has to run
// again after each chisq1 and before printing.
void fill_family(pp::agreement_family& f, const sums& s) {
  f = pp::agreement_family{};
  f.sum_abs_diff = static_cast<float>(s.abs_diff);
  f.sum_yobs = static_cast<float>(s.yobs);
  f.sum_ycalc = static_cast<float>(s.ycalc);
  f.sum_w_yobs2 = static_cast<float>(s.w_yobs2);
  f.sum_w_diff2 = static_cast<float>(s.w_diff2);
  f.sum_ynet = static_cast<float>(s.ynet);
  f.sum_w_ynet2 = static_cast<float>(s.w_ynet2);
  f.deviance = static_cast<float>(2.0 * s.dev);
  f.deviance_correction = static_cast<float>(s.dev_corr / 6.0);
  // Sum of squared steps between successive normalised residuals over the sum of their squares:
  // near 2 for uncorrelated residuals, towards 0 when neighbours deviate alike.
  f.dw = ratio(s.dw_num, s.w_diff2, pp::st_dw, f.zero_sum);
  // The net factors keep the numerator and only take the background out of the denominator. With
  // abs_diff = 50, yobs = 1000 and ynet = 400, rp is 5 and rp_net is 12.5.
  f.rp_net = 100.0f * ratio(s.abs_diff, s.ynet, pp::st_rp_net, f.zero_sum);
  f.rp = 100.0f * ratio(s.abs_diff, s.yobs, pp::st_rp, f.zero_sum);
  f.rwp = 100.0f * root_ratio(s.w_diff2, s.w_yobs2, pp::st_rwp, f.zero_sum);
  f.rwp_net = 100.0f * root_ratio(s.w_diff2, s.w_ynet2, pp::st_rwp_net, f.zero_sum);
}

// The statistics of one family that need P refined parameters and its N.
void complete_family(pp::agreement_family& f, int N, int P) {
  // Only these bits are cleared and set again, so a repeated call leaves no stale marks and the
  // bits set by fill_family survive.
  constexpr int mine = pp::st_rexp | pp::st_chi2 | pp::st_dev_star | pp::st_dw_exp | pp::st_gof;
  f.zero_sum &= ~mine;
  f.no_freedom &= ~mine;
  f.rexp = f.chi2 = f.dev_star = f.dw_exp = f.gof_nsigma = 0.0f;
  const int free = N - P;
  // Leaves before free is used as a divisor or under a root; the values stay at the 0 just
  // assigned.
  if (free <= 0) {
    f.no_freedom |= mine;
    return;
  }
  // For N-P = 100 and a weighted sum of 10000 this gives 100 * sqrt(0.01) = 10 percent.
  f.rexp = 100.0f * root_ratio(free, f.sum_w_yobs2, pp::st_rexp, f.zero_sum);
  if (f.rexp > 0.0f) {
    // The weighted sum of yobs cancels, so this equals sum_w_diff2 / (N-P). With rwp = 15 and rexp
    // = 10 it is 2.25.
    f.chi2 = (f.rwp / f.rexp) * (f.rwp / f.rexp);
  } else {
    f.zero_sum |= pp::st_chi2;
  }
  f.dev_star = ratio(f.deviance, free + static_cast<double>(f.deviance_correction), pp::st_dev_star, f.zero_sum);
  // N - 1.0 makes the division a floating-point one. For N = 898 and P = 48: 897/850 = 1.0553,
  // 3.0902/30 = 0.1030, result 1.9046.
  f.dw_exp = static_cast<float>(2.0 * ((N - 1.0) / free - 3.0902 / std::sqrt(N + 2.0)));
  // The standard deviation of a reduced chi2 is sqrt(2/free), hence the factor sqrt(free/2). With
  // chi2 = 1.1 and free = 800 the distance is 0.1 * 20 = 2.
  f.gof_nsigma = static_cast<float>((f.chi2 - 1.0) * std::sqrt(free * 0.5));
}

// The background-corrected expected R and chi2 of a family (for printing).
void net_statistics(pp::agreement_family& f, int N, int P) {
  // A mask of its own, because write_family calls this at print time, after complete_family has
  // set its bits in the same two words.
  constexpr int mine = pp::st_rexp_net | pp::st_chi2_net;
  f.zero_sum &= ~mine;
  f.no_freedom &= ~mine;
  f.rexp_net = f.chi2_net = 0.0f;
  if (N - P <= 0) {
    f.no_freedom |= mine;
    return;
  }
  // sum_w_ynet2 cancels in the chi2_net below, which therefore agrees with chi2 up to rounding
  // when both are defined; only the R values change with the background.
  f.rexp_net = 100.0f * root_ratio(N - P, f.sum_w_ynet2, pp::st_rexp_net, f.zero_sum);
  if (f.rexp_net > 0.0f)
    f.chi2_net = (f.rwp_net / f.rexp_net) * (f.rwp_net / f.rexp_net);
  else
    f.zero_sum |= pp::st_chi2_net;
}

// Appends the names of the statistics whose bits are set, each after a blank.
void add_statistic_names(std::string& s, int bits) {
  // Position k names bit 1 << k, so the order must match the st_ constants, and a new statistic
  // needs its name at the matching place.
  static const std::array<const char*, 12> names = {"Rp",        "Rwp",       "Rp(net)", "Rwp(net)", "DW",     "Rexp",
                                                    "Chi2",      "Rexp(net)", "Chi2(net)", "Dev*",  "DW-exp", "N-sigma"};
  for (std::size_t k = 0; k < names.size(); ++k)
    if (bits & (1 << k)) {
      s += ' ';
      s += names[k];
    }
}

// One listing line naming the statistics of a family that are set to 0 (built
// in a text kept from call to call).
void write_undefined(const pp::agreement_family& f) {
  if (f.zero_sum == 0 && f.no_freedom == 0) return;
  // assign replaces the text of the previous call but can reuse its storage. Being static, the
  // text is shared by all calls, which must not overlap.
  static std::string line;
  line.assign(" => Undefined, printed as 0:");
  if (f.zero_sum != 0) {
    add_statistic_names(line, f.zero_sum);
    line += " (a sum in the denominator is 0)";
  }
  // Separates the two reasons when both occur, as in "Rp(net) (a sum in the denominator is 0);
  // Rexp Chi2 (N-P <= 0)".
  if (f.zero_sum != 0 && f.no_freedom != 0) line += ";";
  if (f.no_freedom != 0) {
    add_statistic_names(line, f.no_freedom);
    line += " (N-P <= 0)";
  }
  // Writes without testing the listing switch; write_family calls this only inside its listing
  // block.
  fortio::write_record(lsd::listing_unit, line);
}

// Whether point i of pattern p lies in an excluded region.
struct exclusions {
  // The ranges are looked up once per object, so an object must not outlive a change of the
  // pattern's excluded regions.
  std::vector<lsd::point_range> ranges;
  explicit exclusions(int p) {
    const int nex = lsd::rs().pattern(p).Nex;
    for (int k = 1; k <= nex && k <= pp::IEXCL; ++k) ranges.push_back(lsd::excluded_points(p, k));
  }
  bool excluded(int i) const {
    for (const auto& r : ranges)
      if (r.contains(i)) return true;
    return false;
  }
};

bool reached(int i, int p) {
  const auto kr = pp::KR(i, p);
  return kr != 0 && kr != lsd::rs().MaxREFLT;
}

// The correction factor of the standard deviations for serially correlated
// residuals, over the points with Bragg contributions from point 2 on.
float correlated_residuals(int p, const exclusions& ex, double s_bragg) {
  const int npts = lsd::rs().pattern(p).NPTS;
  // Each step books the previous point's residual, once the sign of the current one is known. The
  // zero start sends the first point into the sign-change branch, where it adds nothing.
  double d_prev = 0.0, v_prev = 1.0, run = 0.0, acc = 0.0;
  bool in_run = false;
  for (int i = 2; i <= npts; ++i) {
    // Skipped points leave d_prev alone, so the points on either side of a gap are compared as
    // neighbours.
    if (ex.excluded(i) || !reached(i, p)) continue;
    const double d = pp::Y(i, p) - (pp::YC(i, p) + static_cast<double>(backa(i, p)));
    const double v = pp::VAR(i, p);
    // A change of sign, or a zero residual, ends the run: its sum is squared into acc, and the
    // previous residual starts a new one.
    if (d_prev * d <= 0.0) {
      acc += run * run;
      run = std::fabs(d_prev) / std::sqrt(v_prev);
      in_run = false;
    } else {
      if (!in_run) {
        // Closes what the sign-change branch left in run before a run of equal signs starts from
        // 0.
        acc += run * run;
        in_run = true;
        run = 0.0;
      }
      const double c = d_prev * d_prev / v_prev;
      const double f = std::sqrt(2.0 * 3.14159265358979323846 * (d * d / v + c));
      // g grows from 0 for small residuals towards 1 for large ones. The share g is added linearly
      // in run and squared later, the rest 1 - g*g goes in as independent. For two normalised
      // residuals of 1: f = 3.545, g = 0.639, so run gains 0.639 and acc 0.591.
      const double g = f / (2.0 + f);
      run += g * std::sqrt(c);
      acc += (1.0 - g * g) * c;
    }
    v_prev = v;
    d_prev = d;
  }
  // The last run is still open, so its square is added here. Linear adding within runs is what
  // lifts the result above the uncorrelated value.
  return s_bragg > 0.0 ? static_cast<float>(std::sqrt((acc + run * run) / s_bragg)) : 0.0f;
}

// The normalised residual of the last point visited.
double z_previous = 0.0;

}  // namespace

void chisq1(int p, int cycle, int code) {
  pp::pattern_state& pat = lsd::rs().pattern(p);
  const exclusions ex(p);
  sums all, idle;
  bool first = true;
  for (int i = 1; i <= pat.NPTS; ++i) {
    if (ex.excluded(i)) continue;
    const double y = pp::Y(i, p), yc = pp::YC(i, p), b = backa(i, p), var = pp::VAR(i, p);
    const double z = (y - (yc + b)) / std::sqrt(var);
    // z_previous outlives the call, so first keeps the last residual of an earlier call out of
    // this pattern's sum. The term must be formed before z_previous is overwritten.
    const double dw_term = first ? 0.0 : (z - z_previous) * (z - z_previous);
    first = false;
    z_previous = z;
    all.add(y, yc, b, var, dw_term);
    // Idle points get the same dw_term as in all, so the subtraction below leaves exactly the
    // terms of the reached points, including steps from an idle neighbour.
    if (!reached(i, p)) idle.add(y, yc, b, var, dw_term);
  }
  pp::pattern_statistics_type& st = pat.pattern_statistics;
  fill_family(st.all, all);
  const sums bragg_sums = all.minus(idle);
  fill_family(st.bragg, bragg_sums);
  // In other cycles st.scor is not touched and keeps its earlier value.
  if (cycle == lsd::rs().NCY || code == 123) {
    st.scor = correlated_residuals(p, ex, bragg_sums.w_diff2);
    fortio::write(lsd::summary_unit, "(a,f10.4)", " => Scor:", st.scor);
    fortio::write_record(lsd::listing_unit, "");
    fortio::write(lsd::listing_unit, "(a,f10.4)", "   Standard deviations have to be multiplied by:", st.scor);
    fortio::write_record(lsd::listing_unit, "");
    fortio::write_record(lsd::listing_unit, "   (correlated residuals) See references:");
    fortio::write_record(lsd::listing_unit, "   -J.F. Berar & P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)");
    fortio::write_record(lsd::listing_unit, "   -J.F. Berar, Acc. in Pow. Diff. II,NIST Sp.Pub. 846, 63(1992)");
  }
}

// Needs the sums of chisq1 and current point counts and n_refined. Both families share P but have
// their own N.
void calc_rfac(int p) {
  pp::pattern_state& pat = lsd::rs().pattern(p);
  const int P = lsd::rs().n_refined;
  complete_family(pat.pattern_statistics.all, pat.points_in_range, P);
  complete_family(pat.pattern_statistics.bragg, pat.points_with_peaks, P);
}

namespace {

// The lines of one family (conventional: all points, else the points with
// Bragg contributions), each written straight to its files; the lines that
// also go to the console are formatted into texts kept from call to call.
void write_family(int p, bool conventional, int to_listing, int to_summary, int cycle, const std::string& label) {
  pp::refinement_state_type& rs = lsd::rs();
  pp::pattern_state& pat = rs.pattern(p);
  pp::agreement_family& f = conventional ? pat.pattern_statistics.all : pat.pattern_statistics.bragg;
  const int N = conventional ? pat.points_in_range : pat.points_with_peaks;
  const int P = rs.n_refined;
  // Has to precede the output: it fills the net values and the bits that write_undefined reports.
  net_statistics(f, N, P);
  const char* heading = conventional ? " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:"
                                     : " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
  const bool listing = to_listing != 0, summary = to_summary != 0;
  const auto out = [listing](const char* fmt, const auto&... a) {
    if (listing) fortio::write(lsd::listing_unit, fmt, a...);
  };
  const auto sum = [summary](const char* fmt, const auto&... a) {
    if (summary) fortio::write(lsd::summary_unit, fmt, a...);
  };
  const auto both = [&](const char* fmt, const auto&... a) {
    out(fmt, a...);
    sum(fmt, a...);
  };
  static std::string rfac, expected, rietveld;
  if (conventional)
    lsd::line_into(rfac, "(a,2g10.3,a,g10.3,a,f7.4,a,i3)", " => R-Factors: ", f.rp, f.rwp, " Chi2:", f.chi2,
                   " DW-Stat.:", f.dw, "   Patt#:", p);
  else
    lsd::line_into(rfac, "(a,2g10.3,a,g10.3,a,f7.4)", " => R-Factors: ", f.rp, f.rwp, " Chi2:", f.chi2, " DW-Stat.:",
                   f.dw);
  lsd::line_into(expected, "(a,f7.2,30x,f7.4)", " => Expected :          ", f.rexp, f.dw_exp);
  // Divides by N, not N-P, so it is not the root of chi2. A residual sum of 400 over 100 points
  // gives 2.
  const float gof = N > 0 ? std::sqrt(f.sum_w_diff2 / static_cast<float>(N)) : 0.0f;
  if (listing) {
    out("(a)", "");
    out("(a,i3)", heading, p);
    out("(a)", "");
    write_undefined(f);
    out("(a)", rfac);
    out("(a)", expected);
    out("(a,g12.4,a,g12.4)", " => Deviance :", f.deviance, "     Dev*: ", f.dev_star);
    out("(a,f10.4,a)", " => GoF-index:", gof, "     Sqrt(Residual/N)");
  }
  if (conventional) {
    pravon_inout::mess_cons(rfac);
    pravon_inout::mess_cons(expected);
  }
  sum("(a)", "");
  sum("(a,i3)", heading, p);
  sum("(a)", "");
  sum("(a,i4,a,i4)", " => Cycle:", cycle, " => MaxCycle:", rs.NCY);
  both("(a,i8)", " => N-P+C: ", N - P);
  if (listing) {
    out("(a)", "");
    out("(a)", " =>  SumYdif       SumYobs      SumYcal      SumwYobsSQ  Residual      Condition");
    out("(6g13.4)", f.sum_abs_diff, f.sum_yobs, f.sum_ycalc, f.sum_w_yobs2, f.sum_w_diff2, rs.condition_number);
    out("(a)", "");
    out("(a,2g10.3,f8.2,g10.3)", " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", f.rp_net, f.rwp_net, f.rexp_net,
        f.chi2_net);
    out("(a)", " => (Values obtained using Ynet, but true sigma(y))");
    out("(a,2g14.4)", " =>  SumYnet, Sum(w Ynet**2): ", f.sum_ynet, f.sum_w_ynet2);
  }
  if (conventional) {
    pravon_inout::message_cons(" Conventional Rietveld R-factors for Pattern:", p, 0.0f, 1);
    pravon_inout::mess_cons(lsd::line_into(rietveld, "(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", f.rp_net,
                                           " Rwp:", f.rwp_net, " Rexp:", f.rexp_net,
                                           "                        Chi2:", f.chi2_net));
  }
  // The sum helper tests the switch itself; this block is needed for the rpa_unit records, which
  // are written directly.
  if (summary) {
    sum("(a,i3)", " =>  R-factors (not corrected for background) for Pattern:", p);
    sum("(a,g10.3,a,g10.3,a,f8.2,a,g10.3,2x,a,a)", " => Rp:", f.rp, " Rwp:", f.rwp, " Rexp:", f.rexp, " Chi2:", f.chi2,
        label, " refinement");
    sum("(a,i3)", " => Conventional Rietveld R-factors for Pattern:", p);
    sum("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", f.rp_net, " Rwp:", f.rwp_net, " Rexp:", f.rexp_net, " Chi2:",
        f.chi2_net);
    sum("(a,g12.4,a,g12.4)", " => Deviance: ", f.deviance, "     Dev*  : ", f.dev_star);
    sum("(a,f8.4,a,f8.4)", " => DW-Stat.: ", f.dw, "     DW-exp: ", f.dw_exp);
    if (rs.Rpa > 0) {
      // The record keys tell the families apart: RFAR, RFAC and DEVA for all points, RFBR, RFBC
      // and DEVB for the Bragg points.
      const char* k1 = conventional ? "RFAR " : "RFBR ";
      const char* k2 = conventional ? "RFAC " : "RFBC ";
      const char* k3 = conventional ? "DEVA " : "DEVB ";
      fortio::write(lsd::rpa_unit, "(a,4g10.4)", k1, f.rp, f.rwp, f.rexp, f.chi2);
      fortio::write(lsd::rpa_unit, "(a,4g10.4,i8)", k2, f.rp_net, f.rwp_net, f.rexp_net, f.chi2_net, N - P);
      fortio::write(lsd::rpa_unit, "(a,4g10.4)", k3, f.deviance, f.dev_star, f.dw, f.dw_exp);
    }
    both("(a,f12.3)", " => N-sigma of the GoF: ", f.gof_nsigma);
  }
}

}  // namespace

// Call after chisq1 and calc_rfac of the same cycle, as only the net expected R and chi2 are
// computed while printing.
void write_r_factors(int p, int to_listing, int to_summary, int cycle,
                     const fortio::one_based<std::string, pp::NPATT>& method_labels, int label_length) {
  const std::string label = fortio::fixlen(method_labels(p), static_cast<std::size_t>(label_length));
  write_family(p, true, to_listing, to_summary, cycle, label);
  write_family(p, false, to_listing, to_summary, cycle, label);
}
