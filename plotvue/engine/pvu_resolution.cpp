/*
 * Turns resolution parameters into peak widths at a given 2theta and tabulates them, one point per
 * whole degree, in text curve files. Two parameter sets are in play: the fit's values 4 to 7,
 * which the presets fill in part and caglioti_formula reads, and pv.my_U to pv.my_Z, which
 * calcul_hg_hl reads according to pv.IRESO. A width of -0.1 carries a failure from the width
 * functions to the file writers, which stop the curve at the first negative width. The IRESO -1
 * branch solves its equations with pvu_search::zbrent and overwrites the shared h, eta and hl
 * there.
 */
#include "pvu_resolution.h"

#include <cmath>

#include "fortio.h"
#include "host.h"
#include "peak_fit_state.h"
#include "plotvue_params.h"
#include "pvu_irf.h"
#include "pvu_log.h"
#include "pvu_safe_write.h"
#include "pvu_search.h"

using plotvue_params::pv;

namespace pvu_resolution {

int last_choice = 0;
// Both start as 0 and 0, a span of less than 1 degree, which correct_limits turns into 0 and 179.
limits caglioti_limits, irf_limits;

namespace {

constexpr double pi = 3.141592653589793;

// Fixes the length at 64 both ways: a short text is filled with blanks, a longer one is cut.
std::string padded(std::string text) {
  text.resize(64, ' ');
  return text;
}

// Parameter j counted from 1, as a reference, so apply_preset writes straight into the fit's
// vector. There is no range check.
float& value(int j) { return cw_peak_fit::vs.pv[static_cast<std::size_t>(j - 1)]; }

void box(const char* text) { plotvue_host::current().message_box(text, ""); }

// One curve file: its lines, and whether a "problem" line ended it.
void data_line(std::ostream& out, float x, float y) {
  out << fortio::write_str("(1X,F6.2,1X,F8.4)", x, y) << '\n';
}
void problem_line(std::ostream& out, float x) { out << fortio::write_str("(1X,F6.2,1X,A)", x, "problem") << '\n'; }
// The middle number is the step, fixed at 1 degree to match each_degree. Limits 0 and 179 print as
// 0.0, 1.0, 179.0.
std::string range_line(const limits& l) { return fortio::write_str("(A,3F6.1)", "! ", l.min, 1.0f, l.max); }

// The whole degrees of the limits (truncated toward zero).
template <class F>
void each_degree(const limits& l, F&& f) {
  // Limits 10.7 and 20.9 give the points 10 to 20, so the first point can lie below the minimum.
  const int first = static_cast<int>(l.min), last = static_cast<int>(l.max);
  for (int i = first; i <= last; ++i)
    if (!f(static_cast<float>(i))) return;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::array<preset, 7>& presets() {
  static const std::array<preset, 7> rows = {{
      {padded("  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)"), 0.008f, -0.008f, 0.009f},
      {padded("  diffractometer with a linear detector (U=0.015; V=-0.01; W=0.008)"), 0.015f, -0.01f, 0.008f},
      {padded("  synchrotron radiation (U=0.0; V=0.0; W=0.002)"), 0.0f, 0.0f, 0.002f},
      {padded("  M4B: l=2.343A (U=0.113; V=-0.208; W=0.223)"), 0.113f, -0.208f, 0.223f},
      {padded("  M4A: l=2.42A (U=0.81; V=-0.28; W=0.08)"), 0.81f, -0.28f, 0.08f},
      {padded("  K2R: l=1.225A (U=0.306; V=-0.468; W=0.236)"), 0.306f, -0.468f, 0.236f},
      {padded("  R2C: l=1.59A (U=0.086; V=-0.229; W=0.254)"), 0.086f, -0.229f, 0.254f},
  }};
  return rows;
}

std::string own_values_label() { return padded("  other diffractometer (enter your own U,V,W values)"); }

std::string row_label(int row) {
  if (row >= 1 && row <= 7) return presets()[static_cast<std::size_t>(row - 1)].label;
  return row == own_values_row ? own_values_label() : padded("");
}

// Any other row, the own-values row 8 included, leaves the fit's values as they are.
void apply_preset(int row) {
  if (row < 1 || row > 7) return;
  const preset& p = presets()[static_cast<std::size_t>(row - 1)];
  value(4) = p.u;
  value(5) = p.v;
  value(6) = p.w;
}

// The numbers are read back from the fit's values, not from the preset table, so apply_preset (or
// the user's own entry) has to come first.
void log_choice(int row) {
  if (row == 0 || !pv.log_file) return;
  write_log_file(fortio::trim(" => diffractometer: " + row_label(row)));
  write_log_file("    => instrumental resolution parameters:");
  write_log_file(fortio::trim("                 U:" + fortio::edit("F10.5", value(4))));
  write_log_file(fortio::trim("                 V:" + fortio::edit("F10.5", value(5))));
  write_log_file(fortio::trim("                 W:" + fortio::edit("F10.5", value(6))));
}

// Halves the angle and converts it to radians: 60 degrees gives 30 degrees, or 0.5236.
long double theta_of(float two_theta) {
  return 0.5L * static_cast<long double>(two_theta) * static_cast<long double>(pi) * static_cast<long double>(1.0 / 180.0);
}

// With the first preset and Z = 0 at 2theta = 90, tan(theta) is 1, the square is 0.008 - 0.008 +
// 0.009 = 0.009 and the width 0.0949.
void caglioti_formula(float two_theta, float& fwhm) {
  const long double th = theta_of(two_theta);
  const long double t = std::tan(th);
  const auto square = static_cast<float>(value(4) * t * t + value(5) * t + value(6));
  if (square < 0.0f) {
    box("! Square of FWHM negative: check your U,V,W,Z parameters !");
    fwhm = -0.1f;
    return;
  }
  // Z is added after the root, so a negative Z can still bring the width below zero; the curve
  // writer ends there too.
  fwhm = static_cast<float>(std::sqrt(static_cast<long double>(square)) + value(7) / std::cos(th));
}

void calcul_hg_hl(float two_theta, float& hg, float& hl) {
  const long double th = theta_of(two_theta);
  const long double t = std::tan(th), c = std::cos(th);
  // Shared by the kinds -2 and 1; the -0.1 it returns becomes HG and so tells the caller of the
  // failure.
  const auto square_root = [&](float square, const char* message) {
    if (square < 0.0f) {
      box(message);
      return -0.1f;
    }
    return static_cast<float>(std::sqrt(static_cast<long double>(square)));
  };
  switch (pv.IRESO) {
    case -2: {
      // The fit's width: the Z/cos term outside the root, no Lorentzian part.
      const auto square = static_cast<float>(pv.my_U * t * t + pv.my_V * t + pv.my_W);
      hg = square_root(square, "! Square of HG negative: check U,V,W parameters !");
      // The test protects the failure value: adding Z/cos to -0.1 could make it positive and hide
      // the failure.
      if (hg >= 0.0f) hg = static_cast<float>(hg + pv.my_Z / c);
      hl = 0.0f;
      return;
    }
    case 1: {
      const auto square = static_cast<float>(pv.my_U * t * t + pv.my_V * t + pv.my_W);
      // For this kind Z is a constant term and Y goes with 1/cos, both in the Lorentzian width;
      // the Gaussian width uses U, V and W alone.
      hl = static_cast<float>(pv.my_X * t + pv.my_Y / c + pv.my_Z);
      hg = square_root(square, "! Square of HG negative: check U,V,W parameters !");
      return;
    }
    case -1: {
      // A total width and a mixing (linear and quadratic in 2theta), split by the TCH
      // relations: the Lorentzian part from the mixing, then the Gaussian part.
      const auto square = static_cast<float>(pv.my_U * t * t + pv.my_V * t + pv.my_W);
      if (square < 0.0f) {
        box("! Square of H negative: check your U,V,W parameters !");
        hg = -0.1f;
        return;
      }
      const auto h = static_cast<float>(std::sqrt(static_cast<long double>(square)));
      // The angle enters in degrees: X = 0.1, Y = 0.002, Z = 0 at 2theta = 50 gives a mixing of
      // 0.2.
      const float mixing = pv.my_X + pv.my_Y * two_theta + pv.my_Z * two_theta * two_theta;
      // The ratio HL/H from the mixing, then HG from H and HL (each root within 1e-6).
      pvu_search::h = h;
      // zbrent passes a single number to its function, so feta and fgau take their other inputs
      // from these shared variables.
      pvu_search::eta = mixing;
      // feta is the mixing at 0 and the mixing minus 1 at 1, so a mixing between 0 and 1 has its
      // root in this interval.
      const float ratio = pvu_search::zbrent(pvu_search::feta, 0.0f, 1.0f, 1.0e-6f);
      if (pv.Lecture_ok) {
        // HL must be stored before the second search, because fgau reads it.
        pvu_search::hl = ratio * h;
        hg = pvu_search::zbrent(pvu_search::fgau, 0.0f, h, 1.0e-6f);
      }
      // Tested a second time because each zbrent call sets the flag afresh; this catches a failure
      // of either search.
      if (!pv.Lecture_ok) {
        box("! Problem to solve the TCH equations !");
        hg = -0.1f;
        return;
      }
      hl = pvu_search::hl;
      return;
    }
    case 4:
    case 8:
      if (!pvu_irf::table_widths(two_theta, hg, hl)) {
        box("! No row in the resolution table: read an IRF file of IRESO 4 or 8 !");
        hg = -0.1f;
      }
      return;
    default: {
      const std::string text = "! No instrumental widths for IRESO =" + fortio::edit("I3", pv.IRESO) +
                               ": use IRESO -2, -1, 1, 4 or 8 !";
      plotvue_host::current().message_box(text, "");
      hg = -0.1f;
      return;
    }
  }
}

// beta_g must not be zero, since k divides by it. With beta_l = 0, k is 0, the denominator is 1
// and beta equals beta_g.
void calcul_beta(float beta_g, float beta_l, float& beta) {
  const auto k = static_cast<float>(beta_l / (beta_g * std::sqrt(pi)));
  const double kk = k;
  beta = static_cast<float>(beta_g / (0.5 * std::sqrt(pi * kk * kk + 4.0) - 0.5 * std::sqrt(pi) * kk -
                                      static_cast<double>(0.234f) * kk * std::exp(-static_cast<double>(2.176f) * kk)));
}

// With one width zero the fifth root gives back the other. The polynomial is the one
// pvu_search::fgau inverts, so the widths found for IRESO -1 lead back to their total width.
float tch_fwhm(float hg, float hl) {
  const long double g = hg, l = hl;
  const auto sum = static_cast<float>(std::pow(g, 5) + 2.69269L * std::pow(g, 4) * l +
                                      2.42843L * std::pow(g, 3) * l * l + 4.47163L * g * g * std::pow(l, 3) +
                                      0.07842L * g * std::pow(l, 4) + std::pow(l, 5));
  return std::pow(sum, 0.2f);
}

void correct_limits(limits& l) {
  if (l.min < -179.0f) l.min = 0.0f;
  if (l.max > 179.0f) l.max = 179.0f;
  // Runs after the two clamps, so it also catches limits they have moved: 200 to 300 becomes 200
  // to 179, which is reversed, and ends as 0 to 179. Limits 50.0 and 50.5 are replaced as well.
  if (l.min > l.max || l.max - l.min < 1.0f) l = {0.0f, 179.0f};
}

// True means the file was saved, not that the curve is complete: a curve cut short by a problem
// line is committed too.
bool write_caglioti_file(const limits& l) {
  pvu_safe_write::safe_file f("caglioti.xy");
  auto& out = f.out();
  out << fortio::write_str("(4(A,F7.4))", "! Instrumental resolution fonction: U = ", pv.my_U, " V = ", pv.my_V,
                           " W = ", pv.my_W, " Z = ", pv.my_Z)
      << '\n';
  out << "! Modified Caglioti formula: FWHM = SQRT(U*TAN2(theta) + V.TAN(theta) + W) + Z/cos(theta)\n";
  out << range_line(l) << '\n';
  each_degree(l, [&](float x) {
    float fwhm = 0;
    caglioti_formula(x, fwhm);
    if (fwhm < 0.0f) {
      problem_line(out, x);
      return false;
    }
    data_line(out, x, fwhm);
    return true;
  });
  return pvu_safe_write::finish(f);
}

bool write_irf_files(const limits& l) {
  pvu_safe_write::safe_file g("IRF_HG.xy"), lz("IRF_HL.xy"), v("IRF_Hpv.xy");
  const std::string rule = "!  " + std::string(65, '-');
  const std::string hg_formula = "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W";
  const std::string hl_formula = "!   HL    = X.tan(theta) + Y/cos(theta) + Z";
  const std::string xyz = fortio::write_str("(3(A,F7.4))", "!      X = ", pv.my_X, ";  Y = ", pv.my_Y, ";  Z = ", pv.my_Z);
  g.out() << "!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n"
          << rule << "\n!  Instrumental resolution fonction:\n"
          << hg_formula << "\n!   (HL    = X.tan(theta) + Y/cos(theta) + Z)\n"
          << fortio::write_str("(3(A,F7.4))", "!      U = ", pv.my_U, ";  V = ", pv.my_V, ";  W = ", pv.my_W) << '\n'
          << range_line(l) << '\n';
  lz.out() << "!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n"
           << rule << "\n!  Instrumental resolution fonction:\n"
           << "!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)\n"
           << hl_formula << '\n'
           << xyz << '\n'
           << range_line(l) << '\n';
  v.out() << "!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n"
          << rule << "\n!  Instrumental resolution fonction:\n"
          << "!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)\n"
          << hl_formula << '\n'
          << xyz << "\n!   T.C.H.: H = f(HG; HL)\n"
          << range_line(l) << '\n';
  each_degree(l, [&](float x) {
    float hg = 0, hl = 0;
    calcul_hg_hl(x, hg, hl);
    // The problem line goes to the HG file alone; the other two curves simply end at the previous
    // degree.
    if (hg < 0.0f) {
      problem_line(g.out(), x);
      return false;
    }
    data_line(g.out(), x, hg);
    data_line(lz.out(), x, hl);
    data_line(v.out(), x, tch_fwhm(hg, hl));
    return true;
  });
  // All three files are committed before the results are combined; calling finish inside the &&
  // chain would skip the later files after a first failure, and their destructors would discard
  // them.
  const bool a = pvu_safe_write::finish(g);
  const bool b = pvu_safe_write::finish(lz);
  const bool c = pvu_safe_write::finish(v);
  return a && b && c;
}

}  // namespace pvu_resolution
