// write_out_mod::corr_prof and variances::corr_variances: the corrections of
// the observed data of a pattern, right after they are read.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "fwrite_out_detail.h"

namespace write_out_mod {

// Divides each count of pattern p by a correction function f(x) and rescales its variance to
// match, adding a term for the spread v of the coefficients. Y and VAR change in place, so a
// second call on the same pattern would divide them again.
void corr_prof(int p) {
  using namespace detail;
  const pp::pattern_state& t = pattern(p);
  const int n = std::clamp(t.n_cor, 0, pp::NPRC);
  // Function 2 reads c(1) to c(3) whatever n is, and for even n its last Gaussian term reads index
  // n + 1 (n = 6: j = 2 takes c(6) and c(7)). An index past NPRC therefore answers 0 and does not
  // reach the arrays.
  auto c = [&](int k) -> double { return k <= pp::NPRC ? t.cor_c(k) : 0.0; };
  auto s = [&](int k) -> double { return k <= pp::NPRC ? t.cor_x(k) : 0.0; };
  if (t.cor_function != 1 && t.cor_function != 2) return;
  for (int i = 1; i <= t.NPTS; ++i) {
    const double x = pp::TXV(i, p);
    double f = 0.0, v = 0.0;
    if (t.cor_function == 1) {
      double xp = 1.0;
      // xp holds x^(k-1): with n = 3 and x = 2 the sum is c(1) + 2 c(2) + 4 c(3). With n = 0, f
      // stays 0 and the point is left as it was read.
      for (int k = 1; k <= n; ++k) {
        f += c(k) * xp;
        v += s(k) * s(k) * xp * xp;
        xp *= x;
      }
    } else {
      const double m = std::exp(-c(3) / (x * x)) / std::pow(x, 5);
      f = c(1) + c(2) * m;
      v = s(1) * s(1) + m * m * (s(2) * s(2) - s(3) * s(3) * c(2) * c(2) / (x * x));
      for (int j = 1; j <= (n - 2) / 2; ++j) {
        const double e = std::exp(-c(2 * j + 3) * x * x);
        f += c(2 * j + 2) * e;
        v += (s(2 * j + 2) * s(2 * j + 2) - c(2 * j + 2) * c(2 * j + 2) * x * x) * e * e;
      }
    }
    // A point where the function vanishes cannot be divided by it, and the
    // variance term V/Y has no meaning where the count is not positive.
    if (f == 0.0) continue;
    // y keeps the uncorrected count for the lines below. With Y = 100, VAR = 100, f = 2 and v = 0
    // the point becomes Y = 50 and VAR = 25.
    const double y = pp::Y(i, p);
    double var = pp::VAR(i, p) / (f * f);
    if (y > 0.0) var += v / y;
    pp::VAR(i, p) = static_cast<float>(var);
    pp::Y(i, p) = static_cast<float>(y / f);
  }
}

}  // namespace write_out_mod

namespace variances {

namespace {

using namespace write_out_mod::detail;

void not_used() {
  out(" => WARNING: corrected variances are not used!");
  out("");
}

}  // namespace

// Subtracts fact times a tabulated correction from the variance of each point, reading the table
// from a .wgt file. The three early returns come before the first write to VAR, so a failed read
// leaves the variances as they were.
void corr_variances(int p, int npts) {
  const pp::pattern_state& t = pattern(p);
  std::string file = fortio::trim(pravon_inout::pattern_data_file(p)) + ".wgt";
  if (!fortio::file_exists(file)) file = "corr_var.wgt";
  if (!fortio::file_exists(file)) {
    out("");
    out(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    not_used();
    return;
  }
  const int unit = fortio::find_free_unit(40, 99);
  std::string header, line;
  int itype = 0;
  float fact = 0.0f;
  // The chain stops at its first failure, so itype and fact are used only when the header record
  // and the record after it were both read.
  const bool head = fortio::open(unit, file, fortio::file_status::old, fortio::file_position::asis,
                                 fortio::file_action::read)
                        .ok() &&
                    fortio::read_record(unit, header).ok() && fortio::read_record(unit, line).ok() &&
                    fortio::read_list_str(line, itype, fact).ok();
  if (!head) {
    fortio::close(unit);
    out("");
    out(" => WARNING: error reading file => " + fortio::trim(file));
    not_used();
    return;
  }
  out("");
  out(" => File for modifying variances => " + fortio::trim(file));
  out(" => Variances are modified according to Var= Var(statistics) - fact * corr ");
  out("    Where corr is interpolated between the SQUARES of the given values ");
  out(" => Header: " + fortio::trim(header.substr(0, 120)));
  wout("(a,f10.4)", "    Multiplier factor: ", fact);
  switch (itype) {
    case 0:
      out("    Scattering variable: 2Theta ");
      break;
    case 1:
      out("    Scattering variable: T.O.F. ");
      break;
    case 2:
      out("    Scattering variable: s=1/d ");
      break;
    case 3:
      out("    Scattering variable: Q= 2pi/d ");
      break;
    default:
      break;
  }
  std::vector<float> tx, tv;
  // At most npts rows are kept, and the first row that cannot be read ends the table. The
  // ordinates are squared here, once, so everything below works with variances.
  while (static_cast<int>(tx.size()) < npts && fortio::read_record(unit, line).ok()) {
    float x = 0.0f, v = 0.0f;
    if (!fortio::read_list_str(fortio::fixlen(line, 120), x, v).ok()) break;
    tx.push_back(x);
    tv.push_back(v * v);
  }
  fortio::close(unit);
  const int np = static_cast<int>(tx.size());
  if (np < 5) {
    out("");
    out(" => WARNING: too small number of points in file => " + fortio::trim(file));
    not_used();
    return;
  }
  // A point keeps a correction of 0, and so its variance, when it lies outside the table or when
  // Uni is neither 0 nor 1.
  std::vector<float> corr(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
  if (t.Uni == 0 || t.Uni == 1) {
    const float zero = t.pattern_params[pp::glb_slot::Zero].value, dtt1 = t.pattern_params[pp::glb_slot::Dtt1].value;
    constexpr double two_pi = 6.283185307179586;
    for (int i = 1; i <= npts; ++i) {
      const double xi = pp::TXV(i, p);
      double x = xi;
      if (itype == 2 || itype == 3) {
        // Gives s = 1/d: dtt1 / xi for time of flight, 2 sin(theta) / lambda for an angle in
        // degrees. With xi - zero = 60 and lambda1 = 1.5, s = 2 * 0.5 / 1.5 = 0.6667, and Q =
        // 4.1888.
        x = t.Uni == 1 ? dtt1 / xi : 2.0 * std::sin(0.5 * (xi - zero) * 0.017453292519943295) / t.lambda1;
        if (itype == 3) x *= two_pi;
      }
      const float xf = static_cast<float>(x);
      // This range test relies on the table's abscissae being in ascending order.
      if (xf < tx.front() || xf > tx.back()) continue;
      // Each point's own interval: the variable may run either way along the
      // points (it decreases with time of flight for s and Q).
      const int k = std::clamp(math_gen::locate_r(tx, np, xf), 1, np - 1);
      const double x0 = tx[static_cast<std::size_t>(k - 1)], x1 = tx[static_cast<std::size_t>(k)];
      const double v0 = tv[static_cast<std::size_t>(k - 1)], v1 = tv[static_cast<std::size_t>(k)];
      // Interpolates between squares: values 2 and 4 at x = 10 and 20 are stored as 4 and 16, so x
      // = 15 gives 10, not 9.
      corr[static_cast<std::size_t>(i - 1)] = static_cast<float>(v0 + (v1 - v0) * (x - x0) / (x1 - x0));
    }
  }
  const int u1 = fortio::find_free_unit(40, 99);
  fortio::open(u1, "test_var2.xy", fortio::file_status::replace);
  // This listing must come before the loop that overwrites VAR, because its difference and ratio
  // use the statistical variance.
  for (int i = 1; i <= npts; ++i) {
    const float c = corr[static_cast<std::size_t>(i - 1)];
    if (!(c > 0.0f)) continue;
    const float fc = fact * c;
    const float ratio = fc != 0.0f ? pp::VAR(i, p) / fc : 0.0f;
    fortio::write(u1, "(3f20.5)", pp::VAR(i, p) - fc, pp::TXV(i, p), ratio);
  }
  fortio::close(u1);
  const int u2 = fortio::find_free_unit(40, 99);
  fortio::open(u2, "test_var.xy", fortio::file_status::replace);
  int kept = 0;
  for (int i = 1; i <= npts; ++i) {
    const float c = corr[static_cast<std::size_t>(i - 1)];
    const float old = pp::VAR(i, p);
    float v = old - fact * c;
    // Written as a negation so that a NaN also falls back to the old variance. With old = 100 and
    // fact = 2, c = 30 gives 40, while c = 60 would give -20, so 100 is kept and counted.
    if (!(v > 0.0f)) {
      v = old;
      ++kept;
    }
    fortio::write(u2, "(4f20.5)", pp::TXV(i, p), old, c, v);
    pp::VAR(i, p) = v;
  }
  fortio::close(u2);
  wout("(a,i8)", " => Points keeping the statistical variance (Var - fact * corr <= 0): ", kept);
}

}  // namespace variances
