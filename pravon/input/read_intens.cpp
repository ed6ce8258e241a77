// read_intens: the dispatch of the pattern readers, what every layout shares
// and the two free layouts (0 and 10).
#include "read_intens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "TSLB_math_gen.h"
#include "TSLB_string_util.h"
#include "TSLB_string_util_fields.h"
#include "pravon_inout.h"
#include "read_intens_detail.h"

namespace read_intens {

// Handshake between successive readint calls: common_ending sets it for the pattern that follows,
// and readint opens a file only when it is 0.
int keep_data_open = 0;
int bank_number = 0;
int ralf_mode = 0;

namespace detail {

// Zeroed by readint before the layout runs, raised by the layout while it reads points, and
// reported by common_ending.
int zero_sigma_points = 0;

namespace {
pravon_params::refinement_state_type& rs = pravon_params::refinement_state;
}

// at() throws on a pattern number outside the table; a negative p becomes a huge index in the cast
// and throws as well.
pravon_params::pattern_state& pattern(int p) { return rs.pattern.at(static_cast<std::size_t>(p)); }
int max_point() { return rs.MaxPOINT; }

void listing(std::string_view line) { fortio::write_record(listing_unit, line); }

// The failure branch empties line, so a caller that goes on after false never sees the text of the
// previous record.
bool read_line(std::string& line, std::size_t width) {
  if (!fortio::read_record(data_unit, line).ok()) {
    line.clear();
    return false;
  }
  if (width > 0 && line.size() > width) line.resize(width);
  return true;
}

bool starts_with(std::string_view line, std::string_view head) {
  return line.substr(0, head.size()) == head;
}

// The line is brought to exactly last characters before the cut, so a short line yields blanks
// instead of an exception: columns("BANK 1", 5, 8) gives " 1  ". first must be at least 1.
std::string columns(std::string_view line, int first, int last) {
  if (last < first) return std::string();
  return fortio::fixlen(line, static_cast<std::size_t>(last)).substr(static_cast<std::size_t>(first - 1));
}

// The throw makes [[noreturn]] hold even if stop_cond comes back. Callers rely on this and go on
// without a return after a failed check.
void stop(std::string_view text) {
  pravon_inout::stop_cond(text, 1);
  throw pravon_inout::program_stop{1};
}

void intensity_error() { stop(" Error on Intensity file, check your instr parameter!"); }

void interrupted(std::string_view message) {
  pravon_inout::mess_cons(message);
  stop(" Program interrupted");
}

void findfmt_failure() {
  pravon_inout::mess_cons(" Error reading a profile DATA file:");
  const auto& m = string_utilities::findfmt_message;
  for (int i = 0; i < m.nlines && i < static_cast<int>(m.txt.size()); ++i) pravon_inout::mess_cons(m.txt[i]);
  stop(" Program interrupted");
}

void too_many_points(long long npts) {
  // npts may be the 4000000000 that count_of gives for a huge quotient, so it is brought into int
  // range before it is printed.
  const int shown = static_cast<int>(std::min<long long>(npts, std::numeric_limits<int>::max()));
  fortio::write(listing_unit, "(a,i5,a/22x,i5,a)", " => Program can handle", max_point(), " points, ",
                shown, " points were input");
  pravon_inout::mess_cons(fortio::write_str("(a,i5,a,i5,a)", " => Program can handle", max_point(),
                                            " points, ", shown, " points were input"));
  stop(" Too many points");
}

// Takes long long so that a count from count_of is compared before it is narrowed to int. The -1
// of a non-finite quotient falls under the lower limit and ends in intensity_error.
void check_points(long long npts) {
  if (npts > max_point()) too_many_points(npts);
  if (npts < 2) intensity_error();
}

// Converting a float outside the target's range is undefined, hence the clamps before the cast.
// 4.0e9 lies above the largest int, so such a count can never pass check_points, whatever MaxPOINT
// is.
long long count_of(float v) {
  if (!std::isfinite(v)) return -1;
  if (v >= 4.0e9f) return 4000000000LL;
  if (v <= -4.0e9f) return -4000000000LL;
  return static_cast<long long>(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before lround,
// whose result would not fit an int beyond them; NaN gives 0.
int nint(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483647.0) return -std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

namespace {
// Lists the targets as a[0], b[0], a[1], b[1] and so on, the order of the values in the record.
// The size of a sets how many pairs are read, so both vectors must be sized beforehand and b must
// be at least as long as a.
template <class A, class B>
fortio::io_status read_interleaved(std::string_view fmt, std::vector<A>& a, std::vector<B>& b) {
  std::vector<fortio::in_item> items;
  items.reserve(a.size() * 2);
  for (std::size_t i = 0; i < a.size(); ++i) {
    items.push_back(fortio::make_in_item(a[i]));
    items.push_back(fortio::make_in_item(b[i]));
  }
  return fortio::read_items(data_unit, fmt, items);
}
}  // namespace

fortio::io_status read_pairs(std::string_view fmt, std::vector<int>& a, std::vector<float>& b) {
  return read_interleaved(fmt, a, b);
}
fortio::io_status read_pairs(std::string_view fmt, std::vector<float>& a, std::vector<float>& b) {
  return read_interleaved(fmt, a, b);
}

fortio::io_status read_triplets(std::string_view fmt, std::vector<float>& a, std::vector<float>& b,
                                std::vector<float>& c) {
  std::vector<fortio::in_item> items;
  items.reserve(a.size() * 3);
  for (std::size_t i = 0; i < a.size(); ++i) {
    items.push_back(fortio::make_in_item(a[i]));
    items.push_back(fortio::make_in_item(b[i]));
    items.push_back(fortio::make_in_item(c[i]));
  }
  return fortio::read_items(data_unit, fmt, items);
}

// Numor, Tsample and bank_number must be set before the call, since the record takes their values
// of that moment.
void write_datt(int p) {
  if (rs.Rpa <= 0) return;
  const auto& pt = pattern(p);
  fortio::write(rpa_unit, "(a,i8,i4,f12.2)", "DATT ", pt.Numor, bank_number, pt.Tsample);
}

// Needs NPTS, Thmin and Step. Each X is computed from its index, not by adding Step repeatedly, so
// rounding errors do not build up along the pattern.
void constant_grid(int p) {
  const auto& pt = pattern(p);
  for (int i = 1; i <= pt.NPTS; ++i)
    pravon_params::TXV(i, p) = pt.Thmin + static_cast<float>(i - 1) * pt.Step;
}

void count_variances(int p) {
  for (int i = 1; i <= pattern(p).NPTS; ++i) {
    const float y = pravon_params::Y(i, p);
    pravon_params::VAR(i, p) = y > 1.0e-5f ? y : 1.0f;
  }
}

// ------------------------------------------------------------ layout 0
void layout_0(int p) {
  auto& pt = pattern(p);
  std::string line;
  // Comment lines are skipped without counting. Other lines that are neither a BANK line nor three
  // numbers count as failures, and the eighth stops the run.
  for (int failures = 0;;) {
    if (!read_line(line, 132)) stop(" End of file *.DAT");
    if (starts_with(line, "!") || starts_with(line, "#")) continue;
    // A BANK line gives the number of points and the step, from which Thmax follows; the plain
    // form below gives Thmin, Step and Thmax, from which the number of points follows.
    if (starts_with(line, "BANK")) {
      int nb = 0, n = 0;
      float thmin = 0.0f, step = 0.0f;
      if (!fortio::read_list_str(columns(line, 5, 41), nb, n).ok() ||
          !fortio::read_list_str(columns(line, 47, 90), thmin, step).ok())
        intensity_error();
      bank_number = nb;
      check_points(n);
      pt.NPTS = n;
      pt.Thmin = thmin;
      pt.Step = step;
      pt.Thmax = pt.Thmin + static_cast<float>(pt.NPTS - 1) * pt.Step;
      break;
    }
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (fortio::read_list_str(line, a, b, c).ok()) {
      pt.Thmin = a;
      pt.Step = b;
      pt.Thmax = c;
      // The 1.5 is one for the first point plus a half to round to the nearest step: 10 to 20 by
      // 0.02 gives about 501.5, hence 501 points. A zero step gives a non-finite quotient, which
      // count_of turns into -1 and check_points refuses.
      const long long n = count_of((pt.Thmax - pt.Thmin) / pt.Step + 1.5f);
      check_points(n);
      pt.NPTS = static_cast<int>(n);
      break;
    }
    if (++failures >= 8) intensity_error();
  }
  check_points(pt.NPTS);
  std::vector<float> counts(static_cast<std::size_t>(pt.NPTS));
  if (!fortio::read_list(data_unit, std::span<float>(counts)).ok()) intensity_error();
  for (int i = 1; i <= pt.NPTS; ++i) {
    pravon_params::Y(i, p) = counts[static_cast<std::size_t>(i - 1)];
    pravon_params::VAR(i, p) = pravon_params::Y(i, p);
  }
  constant_grid(p);
  write_datt(p);
}

// ------------------------------------------------------------ layout 10
namespace {

// The natural cubic spline through (x, v) evaluated on n points of the grid
// x(1) + (i - 1) step, each value raised to at least 1, into column out.
void interpolate(const std::vector<float>& x, const std::vector<float>& v, int n, float step,
                 pravon_params::mat1<float>& out, int p) {
  const int m = static_cast<int>(x.size());
  std::vector<float> y2(x.size());
  math_gen::spline(math_gen::vec_view<const float>(x.data(), m), math_gen::vec_view<const float>(v.data(), m), m,
                   9.9e32f, 9.9e32f, math_gen::vec_view<float>(y2.data(), m));
  // A spline can dip below its data, even under zero, between steep points; the floor of 1 keeps
  // such values out of both the counts and the variances.
  for (int i = 1; i <= n; ++i) {
    float value = 0.0f;
    math_gen::splint(math_gen::vec_view<const float>(x.data(), m), math_gen::vec_view<const float>(v.data(), m),
                     math_gen::vec_view<const float>(y2.data(), m), m, x[0] + static_cast<float>(i - 1) * step,
                     value);
    out(i, p) = std::max(value, 1.0f);
  }
}

}  // namespace

void layout_10(int p) {
  using string_utilities::findfmt_error_code;
  auto& pt = pattern(p);
  float fx = 1.0f, fy = 1.0f, interp_step = 0.0f;
  int mode = 0;
  // Undoes the 1 that readint set: the X values are taken as irregular unless an INTER line asks
  // for mode 1 or 2.
  pt.const_step = 0;
  std::string line;
  if (!read_line(line, 132)) intensity_error();
  std::string aline(256, ' ');
  std::string format(132, ' ');
  if (starts_with(line, "XYDATA")) {
    listing(" => Heading of input data file X,Y,sigma");
    listing("");
    // Exactly five lines follow the XYDATA line, and INTER and TEMP may stand on any of them; the
    // others are only listed.
    for (int k = 0; k < 5; ++k) {
      if (!read_line(line, 132)) intensity_error();
      listing(" -> " + fortio::trim(line));
      if (starts_with(line, "INTER")) {
        // read_line has already consumed the INTER line, so the file is stepped back one record
        // for findfmt to read it again.
        fortio::backspace(data_unit);
        string_utilities::findfmt(data_unit, aline, "5ffif", format);
        if (findfmt_error_code != 0) findfmt_failure();
        std::string word(5, ' ');
        // The descriptor "5ffif" matches these targets in order: five characters for the keyword,
        // the X and Y factors, the mode and the step.
        if (!string_utilities::read_findfmt(aline, format, word, fx, fy, mode, interp_step).ok())
          findfmt_failure();
        if (fx <= 0.0f) fx = 1.0f;
        if (fy <= 0.0f) fy = 1.0f;
        listing(" -> Input X-values multiplied internally by " + fortio::edit("F12.4", fx));
        listing(" -> Input Y & Sigma-values multiplied internally by " + fortio::edit("F12.4", fy));
      } else if (starts_with(line, "TEMP")) {
        float t = 0.0f;
        if (!fortio::read_list_str(columns(line, 5, 80), t).ok()) intensity_error();
        pt.Tsample = t;
        bank_number = 1;
        // Numor and bank_number get fixed values before write_datt, which prints both.
        pt.Numor = 1;
        write_datt(p);
      }
    }
  } else {
    listing(" -> No recognizable heading in input data file X,Y,sigma");
    listing("    First 6 lines are considered as COMMENTS ");
    listing(" -> COMMENT: " + fortio::trim(line));
    for (int k = 0; k < 5; ++k) {
      if (!read_line(line, 132)) intensity_error();
      listing(" -> COMMENT: " + fortio::trim(line));
    }
  }
  if (mode == 1) {
    listing(" -> Internal interpolation for constant STEP =" + fortio::edit("F9.5", interp_step));
    pt.const_step = 1;
  } else if (mode == 2) {
    listing(" -> XY-DATA are supplied with constant STEP =" + fortio::edit("F9.5", interp_step));
    pt.const_step = 1;
  }

  std::vector<float> xs, ys, vs;
  float sum_var = 0.0f, ratio = 0.0f;
  // k counts the lines read, including those the range test drops, so at most MaxPOINT lines are
  // taken.
  for (int k = 0; k < max_point(); ++k) {
    string_utilities::findfmt(data_unit, aline, "fff", format);
    if (findfmt_error_code == -1) break;
    if (findfmt_error_code != 0) findfmt_failure();
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (!string_utilities::read_findfmt(aline, format, x, y, s).ok()) findfmt_failure();
    // Each limit acts only when it is above 1, and it is compared with X as written in the file,
    // before the factor fx.
    if ((pt.tof_range_low > 1.0f && x < pt.tof_range_low) || (pt.tof_range_high > 1.0f && x > pt.tof_range_high))
      continue;
    // A line of zeros ends the data even when more text follows. The test comes before the floors
    // below, which would turn its count and variance into nonzero values.
    if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f) break;
    x *= fx;
    y *= fy;
    // The factor applies to sigma and is squared with it: fy = 2 and s = 3 give a variance of 36.
    float v = (fy * s) * (fy * s);
    // Summed before a substitute is put in, so a total near zero after the loop means that the
    // file gave no sigmas at all.
    sum_var += v;
    if (v < 1.0e-5f) {
      v = 1.0f;
      ++zero_sigma_points;
    }
    // A zero or negative count is raised to a tiny positive value and its variance becomes 1,
    // whatever sigma the file gave.
    if (y < 1.0e-5f) {
      y = 1.0e-5f;
      v = 1.0f;
    }
    // The floor of 0.001 limits the weight of an empty point in the mean ratio: with y = 1e-5 and
    // v = 1 it adds 1000, not 100000.
    ratio += v / std::max(y, 0.001f);
    xs.push_back(x);
    ys.push_back(y);
    vs.push_back(v);
  }
  const int n = static_cast<int>(xs.size());
  check_points(n);
  pt.Thmin = xs.front();
  pt.Thmax = xs.back();
  pt.var_ratio = ratio / static_cast<float>(n);
  if (sum_var < 1.0e-5f) {
    // No sigma at all: counting statistics, no substitute to warn of.
    vs = ys;
    pt.var_ratio = 1.0f;
    zero_sigma_points = 0;
  }
  if (mode != 1 && mode != 2) {
    pt.NPTS = n;
    // The mean spacing, for information on the range only: the points keep their own X values.
    // check_points has ensured n >= 2, so the divisor is not zero.
    pt.Step = (xs.back() - xs.front()) / static_cast<float>(n - 1);
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      pravon_params::TXV(i, p) = xs[k];
      pravon_params::Y(i, p) = ys[k];
      pravon_params::VAR(i, p) = vs[k];
    }
    return;
  }
  // Written as a negated comparison so that NaN is refused together with zero and negative steps.
  if (!(interp_step > 0.0f)) intensity_error();
  pt.Step = interp_step;
  // Adding 1.05, not 1.5, truncates a partial last step, so the grid does not run noticeably past
  // the data: 10 to 12.2 by 0.5 gives 5.45, hence 5 points ending at 12. Descending X gives a
  // count below 2 and is refused.
  const long long m = count_of((xs.back() - xs.front()) / interp_step + 1.05f);
  check_points(m);
  pt.NPTS = static_cast<int>(m);
  interpolate(xs, ys, pt.NPTS, interp_step, pravon_params::Y, p);
  interpolate(xs, vs, pt.NPTS, interp_step, pravon_params::VAR, p);
  for (int i = 1; i <= std::max(n, pt.NPTS); ++i) {
    pravon_params::YC(i, p) = 0.0f;
    pravon_params::BK(i, p) = 0.0f;
  }
  // Replaces the last X of the file by the last grid point, which may lie a little before it.
  pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(pt.NPTS - 1);
  constant_grid(p);
}

}  // namespace detail

using namespace detail;

namespace {

// Ins 13: the vendor reader that the extension names.
void vendor_by_extension(int p) {
  // Six characters hold the longest known extension, ".xrdml" with its dot. The comparison is
  // exact, so a spelling that is not listed, such as ".csV", stops the run.
  const std::string ext = fortio::fixlen(pravon_inout::pattern_data_ext[p], 6);
  listing("      Data from PANalytical formats");
  listing("      Extension:  " + ext);
  const std::string e = fortio::trim(ext);
  auto among = [&](std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), e) != list.end();
  };
  if (among({".csv", ".CSV", ".Csv", ".CSv"}))
    data_panalytical_csv(p);
  else if (among({".udf", ".UDF", ".Udf", ".UDf"}))
    data_panalytical_udf(p);
  else if (among({".jcp", ".JCP", ".Jcp", ".JCp"}))
    data_panalytical_jcp(p);
  else if (among({".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"}))
    data_panalytical_xrdml(p);
  else
    stop(" Extension " + e + " is none of the vendor formats (.csv, .udf, .jcp, .xrdml) of INSTR=13");
}

// The name of pattern p's data file as opened.
std::string data_file_name(int p) {
  return fortio::trim(pravon_inout::pattern_data_file[p]) + fortio::trim(pravon_inout::pattern_data_ext[p]);
}

// The abscissae of pattern p as read: finite, not negative, within what the
// unit allows (2theta up to 180 degrees; time of flight and energy up to
// 1E7), and strictly increasing. A pattern given wholly in descending order
// is turned round (said in the listing); any other disorder is refused with
// the point named.
void check_abscissae(int p) {
  auto& pt = pattern(p);
  using pravon_params::TXV;
  const int n = pt.NPTS;
  const bool angles = pt.Uni == 0;
  const char* what = angles ? "2theta" : pt.Uni == 1 ? "TOF" : "energy";
  const float limit = angles ? 180.0f : 1.0e7f;
  // Never returns, because interrupted throws; the loops below therefore go no further than the
  // first bad point.
  auto refuse = [&](int i, const std::string& why) {
    interrupted(" => Data file " + data_file_name(p) + ", point" + fortio::edit("I7", i) + ": " + what + " = " +
                fortio::trim(fortio::adjustl(fortio::edit("G14.6", TXV(i, p)))) + " " + why);
  };
  for (int i = 1; i <= n; ++i) {
    const float x = TXV(i, p);
    if (!std::isfinite(x)) refuse(i, "is not a finite number");
    if (x < 0.0f) refuse(i, "is negative");
    if (x > limit) refuse(i, "is beyond " + fortio::trim(fortio::adjustl(fortio::edit("G10.3", limit))));
  }
  if (n < 2) return;
  bool descending = true;
  // A single equal or rising pair ends the test. X values 3, 2, 2 are thus not descending, and the
  // loop at the end refuses point 2 for not exceeding point 1.
  for (int i = 2; i <= n && descending; ++i) descending = TXV(i, p) < TXV(i - 1, p);
  if (descending) {
    // Count, variance and IWW move with their X. Thmin, Thmax and Step are then renewed to match,
    // since common_ending computes with them when it reduces the points.
    for (int i = 1, j = n; i < j; ++i, --j) {
      std::swap(TXV(i, p), TXV(j, p));
      std::swap(pravon_params::Y(i, p), pravon_params::Y(j, p));
      std::swap(pravon_params::VAR(i, p), pravon_params::VAR(j, p));
      std::swap(pravon_params::IWW(i, p), pravon_params::IWW(j, p));
    }
    pt.Thmin = TXV(1, p);
    pt.Thmax = TXV(n, p);
    pt.Step = std::fabs(pt.Step);
    const std::string said = " => Data file " + data_file_name(p) + " is in descending order of " + what +
                             ": its points are taken in ascending order";
    listing(said);
    pravon_inout::mess_cons(said);
    return;
  }
  for (int i = 2; i <= n; ++i)
    if (!(TXV(i, p) > TXV(i - 1, p)))
      refuse(i, "does not follow " + fortio::trim(fortio::adjustl(fortio::edit("G14.6", TXV(i - 1, p)))) + " of point" +
                    fortio::edit("I7", i - 1) + " in increasing order");
}

// After every layout: keep the file open for the next pattern of the same
// data file, reduce the points by Ste and extrapolate one X past the last.
void common_ending(int p) {
  auto& pt = pattern(p);
  const int npatt = pravon_params::refinement_state.NPATT;
  // p is tested against both limits before entry p + 1 is looked up, so the last pattern never
  // reads past the table of names.
  if (npatt >= 2 && p < npatt && p < pravon_inout::max_patterns &&
      fortio::equal(pravon_inout::pattern_data_file[p + 1], pravon_inout::pattern_data_file[p])) {
    keep_data_open = 1;
  } else {
    fortio::close(data_unit);
    keep_data_open = 0;
  }
  // Precedes check_abscissae, whose loops run over NPTS rows, and the extrapolation, which needs
  // two points.
  check_points(pt.NPTS);
  check_abscissae(p);
  if (zero_sigma_points > 0) {
    const std::string said = " => W A R N I N G : " + std::to_string(zero_sigma_points) + " point(s) of " +
                             data_file_name(p) + " have sigma = 0: their variance is set to 1";
    listing(said);
    pravon_inout::mess_cons(said);
  }
  if (pt.Ste > 1) {
    // Integer division drops an incomplete last group: 10 points with Ste = 3 leave 3, taken from
    // rows 1, 4 and 7.
    pt.NPTS /= pt.Ste;
    pt.Step *= static_cast<float>(pt.Ste);
    pt.Thmax = pt.Thmin + pt.Step * static_cast<float>(pt.NPTS - 1);
    // Copying in place works in ascending order because from is larger than k, so no source row
    // has been overwritten before it is read.
    for (int k = 2; k <= pt.NPTS; ++k) {
      const int from = 1 + (k - 1) * pt.Ste;
      pravon_params::Y(k, p) = pravon_params::Y(from, p);
      pravon_params::VAR(k, p) = pravon_params::VAR(from, p);
      pravon_params::IWW(k, p) = pravon_params::IWW(from, p);
      pravon_params::TXV(k, p) = pravon_params::TXV(from, p);
    }
    // The reduction can leave too few points: 5 points with Ste = 3 leave 1, which stops the run
    // here.
    check_points(pt.NPTS);
  }
  // Repeats the last spacing: 9.8 and 10.0 give 10.2. TXV therefore needs one row more than the
  // largest NPTS allowed.
  pravon_params::TXV(pt.NPTS + 1, p) = 2.0f * pravon_params::TXV(pt.NPTS, p) - pravon_params::TXV(pt.NPTS - 1, p);
}

}  // namespace

void readint(int p) {
  auto& pt = pattern(p);
  // Defaults for layouts that do not set these two themselves; they must come before the switch.
  pt.const_step = 1;
  pt.var_ratio = 1.0f;
  auto& iww = pravon_params::IWW;
  // The whole column is set to 1, since NPTS is not known until the layout has run; layouts with
  // their own weights or counter numbers then overwrite it.
  if (iww.rows() > 0) {
    int* weight = &iww(1, p);  // column p, one row apart
    const std::size_t stride = static_cast<std::size_t>(iww.cols());
    if (stride == 1)
      std::fill_n(weight, iww.rows(), 1);  // one pattern: the column is the whole array
    else
      for (int i = 0; i < iww.rows(); ++i) weight[static_cast<std::size_t>(i) * stride] = 1;
  }
  // With the file kept open, reading goes on where the previous pattern stopped, so patterns
  // sharing a file must be read in order.
  if (keep_data_open == 0) {
    string_utilities::init_findfmt(0);
    pravon_inout::openfile(5, p, 1);
    if (pravon_inout::inout_error_state.flag != 0) stop(pravon_inout::inout_error_state.message);
  }
  zero_sigma_points = 0;
  listing("");
  listing(" => Reading Intensity data  =>>");
  listing("");
  switch (pt.Ins) {
    case 0: layout_0(p); break;
    case 1: layout_1(p); break;
    case 2: layout_2(p); break;
    case 3: layout_3(p); break;
    case 4: layout_4(p); break;
    case -4: layout_minus_4(p); break;
    case 5: layout_5(p); break;
    case 6: layout_6(p); break;
    case 7: layout_7(p); break;
    case 8: layout_8(p); break;
    case 9:
      data_socabim(p);
      // The abscissae are built here from NPTS, Thmin and Step, which data_socabim must have left
      // in the pattern.
      constant_grid(p);
      break;
    case 10: layout_10(p); break;
    case 11: layout_11(p); break;
    case 12: read_gsas(p); break;
    case 13: vendor_by_extension(p); break;
    // keep_data_open still has the value it had on entry, so the flag is true only when this call
    // has just opened the file.
    case 14: layout_14(p, keep_data_open == 0); break;
    default: stop(" Invalid INSTR parameter");
  }
  // Closes or keeps the file and checks the points for every layout; it must follow the switch, as
  // it works on what the layout stored.
  common_ending(p);
}

// Trimming first removes outer blanks that would add fields: "  10.0  5 2 " gives 3. Only the
// blank character separates, so a tab counts as part of a field.
void nombre_de_colonnes(std::string_view text, int& result, int length) {
  if (length >= 0 && static_cast<std::size_t>(length) < text.size()) text = text.substr(0, static_cast<std::size_t>(length));
  const std::string t = fortio::trim(fortio::adjustl(text));
  result = 1;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] != ' ' && t[i - 1] == ' ') ++result;
}

// Clearing keep_data_open makes the next readint open its file afresh, which a new run in the same
// process needs.
void reset_reader_state() {
  keep_data_open = 0;
  bank_number = 0;
  ralf_mode = 0;
  reset_tof_state();
  reset_gsas_state();
}

}  // namespace read_intens
