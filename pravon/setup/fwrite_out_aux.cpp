// write_out_mod: the auxiliary files of a job (numerical profile, intensity
// corrections, additional background profiles, .bac) and the initial
// background of every powder pattern.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "TSLB_math_gen.h"
#include "fwrite_out_detail.h"

namespace write_out_mod {

namespace {

using namespace detail;
namespace io = pravon_inout;

// Fills the numerical-profile tables, the correction tables and the starting background BK from
// auxiliary files and the background model. The profile and correction readers run early in the
// set-up, from the control-file values alone. The background routines need NPTS and TXV, so they
// follow the observed data: the additional profiles are allocated once for the patterns together,
// then read, and only then does initial_background add them to BK. A file that cannot be opened or
// is too short ends the run instead of leaving a table half filled.
constexpr int shp_unit = 24, cor_unit = 25, bac_unit = 12, profile_unit = 99;

// Lines of the unit joined until they hold at least n blank- or
// comma-separated fields (a free-format record may go on over lines); false
// at the end of the file.
bool gather_fields(int unit, std::string& text, std::size_t n) {
  std::string line;
  // Fields already in text count towards n, so a second call with the same text and a larger n
  // continues the same record.
  while (fortio::words(text, " ,\t").size() < n) {
    if (!fortio::read_record(unit, line).ok()) return false;
    text += text.empty() ? line : "\n" + line;
  }
  return true;
}

// Callers do not return after this call: they rely on stop not coming back, for instance before a
// negative count is used as a vector size. The unit is closed first because nothing after stop
// runs.
void close_and_stop(int unit, std::string_view text) {
  fortio::close(unit);
  stop(text);
}

// The X of each point of the pattern, as a strided view for the library.
math_gen::vec_view<const float> x_of(int p) {
  // The points of one pattern lie a full row apart in TXV, so the stride is its number of columns.
  return math_gen::vec_view<const float>(&pp::TXV(1, p), pattern(p).NPTS, pp::TXV.cols());
}

// The point that holds x: with equal steps nint((x - Thmin)/Step) + 1 by
// truncation, otherwise the j with TXV(j) < x <= TXV(j + 1); within 1..NPTS.
int point_holding(int p, float x) {
  const pp::pattern_state& t = pattern(p);
  // With Thmin 10, Step 0.02 and x 10.04 the quotient is 2, plus 1.5 gives 3.5, truncated to point
  // 3.
  int d = t.const_step == 1 ? static_cast<int>((x - t.Thmin) / t.Step + 1.5f) : math_gen::locate_r(x_of(p), t.NPTS, x);
  // The upper bound is kept at 1 or more because std::clamp requires bounds in order, even for a
  // pattern with no points.
  return std::clamp(d, 1, std::max(t.NPTS, 1));
}

// The nodes of an interpolated background: positions and heights 1..n,
// with the closing node at Thmax when the last lies before it.
struct nodes {
  std::vector<float> x, h;  // 0-based
};
nodes background_nodes(int p, int n, bool closing) {
  const pp::pattern_state& t = pattern(p);
  nodes v;
  for (int k = 1; k <= n; ++k) {
    v.x.push_back(t.bkg_point_x(k));
    // Background heights start at parameter slot 13, so node k has slot 12 + k.
    v.h.push_back(t.pattern_params(12 + k).value);
  }
  if (closing) {
    v.x.push_back(t.Thmax);
    // Repeating the last height keeps the background flat from the last node to Thmax. It needs at
    // least one node.
    v.h.push_back(v.h.back());
  }
  return v;
}

// Joins the nodes by straight lines, with the first height held constant before the first node.
// Relies on BK having been zeroed, since points beyond the last node are not written in the loop,
// and on TXV increasing, since the segment index k only moves forward.
void linear_background(int p) {
  const pp::pattern_state& t = pattern(p);
  const int n = t.Nba;
  const float p1 = t.bkg_point_x[1], h1 = t.pattern_params[13].value;
  int d = 1;
  if (p1 >= t.Thmin) d = point_holding(p, p1);
  for (int i = 1; i <= d; ++i) pp::BK(i, p) = h1;
  const nodes v = background_nodes(p, n, t.bkg_point_x(n) <= t.Thmax);
  const int nodes_count = static_cast<int>(v.x.size());
  int k = 2;  // 1-based node, the segment's right end
  for (int i = d; i <= t.NPTS; ++i) {
    const float x = pp::TXV(i, p);
    while (k <= nodes_count && !(v.x[static_cast<std::size_t>(k - 1)] > x)) ++k;
    // The test above is strict, so a point exactly at the closing node has no right end and ends
    // up here.
    if (k > nodes_count) continue;  // beyond the last node
    const float x0 = v.x[static_cast<std::size_t>(k - 2)], x1 = v.x[static_cast<std::size_t>(k - 1)];
    const float y0 = v.h[static_cast<std::size_t>(k - 2)], y1 = v.h[static_cast<std::size_t>(k - 1)];
    const float delta = x1 - x0;
    // Nodes (10, 100) and (20, 200) give slope 10, so x = 15 gets 150. Nodes closer than 1.0e-4
    // are taken as flat rather than divided by almost zero.
    const float slope = std::fabs(delta) <= 1.0e-4f ? 0.0f : (y1 - y0) / delta;
    pp::BK(i, p) = y0 + slope * (x - x0);
  }
  // The last point usually sits at Thmax, where no node lies to its right; without this copy it
  // would keep the 0 set beforehand.
  if (t.NPTS >= 2) pp::BK(t.NPTS, p) = pp::BK(t.NPTS - 1, p);
}

void spline_background(int p) {
  const pp::pattern_state& t = pattern(p);
  const int n = t.Nba;
  const float p1 = t.bkg_point_x[1], h1 = t.pattern_params[13].value;
  int d = 1;
  if (t.Thmin < p1) {
    d = point_holding(p, p1);
    for (int i = 1; i <= d; ++i) pp::BK(i, p) = h1;
  }
  // The closing node is added only when the last node lies strictly before Thmax: a second node at
  // the same x would give the spline an interval of zero width.
  const nodes v = background_nodes(p, n, t.bkg_point_x(n) < t.Thmax);
  const int m = static_cast<int>(v.x.size());
  std::vector<float> y2(static_cast<std::size_t>(m), 0.0f);
  math_gen::spline(v.x, v.h, m, 0.99e33f, 0.99e33f, y2);
  // Starts at d, so point d gets the spline value in place of the constant written above.
  for (int i = d; i <= t.NPTS; ++i) math_gen::splint(v.x, v.h, y2, m, pp::TXV(i, p), pp::BK(i, p));
}

// Evaluates the background formula point by point in double precision and narrows only the final
// sum. Signed type -4 is a cosine series over slots 13 to 24; the other types use a polynomial
// plus inverse powers of x, and type -1 adds six oscillating terms.
void analytic_background(int p) {
  const pp::pattern_state& t = pattern(p);
  const auto& g = t.pattern_params;
  const int nba = signed_nba(p);
  for (int i = 1; i <= t.NPTS; ++i) {
    const double x = pp::TXV(i, p);
    double bk = 0.0;
    if (nba == -4) {
      // For Uni 1 the range is scaled so that Thmax becomes 180 degrees: with Thmax 20000, x =
      // 10000 gives 90 degrees in the first term and 180 in the second.
      const double c = t.Uni == 1 ? 180.0 / t.Thmax : 1.0;
      bk = g[13].value;
      for (int j = 1; j <= 11; ++j)
        bk += g[static_cast<std::size_t>(13 + j)].value * math_gen::cosd_sp(static_cast<float>(j * c * x));
    } else {
      // The polynomial variable is 0 at Bkpos, where only slot 13 is left of the polynomial. Slots
      // 13 to 21 hold powers 0 to 8, slots 22 to 24 the terms in 1/x, 1/x^2 and 1/x^3.
      const double u = x / t.Bkpos - 1.0;
      double power = 1.0;
      for (int j = 0; j < 9; ++j) {
        bk += g[static_cast<std::size_t>(13 + j)].value * power;
        power *= u;
      }
      bk += g[22].value / x + g[23].value / (x * x) + g[24].value / (x * x * x);
      if (nba == -1) {
        // q is 4 pi sin(x/2)/lambda with x in degrees: x = 60 and lambda 1.54 give about 4.08.
        // Slots 25 to 30 hold the amplitudes and 31 to 36 the distances r.
        const double q = 4.0 * 3.141592653589793 * math_gen::sind_sp(static_cast<float>(0.5 * x)) / t.lambda1;
        for (int j = 1; j <= 6; ++j) {
          const double a = g[static_cast<std::size_t>(24 + j)].value, r = g[static_cast<std::size_t>(30 + j)].value;
          const double qr = q * r;
          // sin(qr)/qr tends to 1 as qr goes to 0, so the amplitude alone stands in and 0/0 is
          // avoided for r = 0.
          bk += std::fabs(qr) < 1.0e-4 ? a : a * std::sin(qr) / qr;
        }
      }
    }
    pp::BK(i, p) = static_cast<float>(bk);
  }
}

// The .bac file of the pattern.
void background_file(int p) {
  const pp::pattern_state& t = pattern(p);
  io::openfile(12, p, 1);
  stop_on_file_error();
  std::string line;
  // The first record is a heading and is skipped in both layouts.
  if (!fortio::read_record(bac_unit, line).ok()) close_and_stop(bac_unit, " End of file *.BAC ");
  if (t.const_step == 1) {
    std::vector<float> v(static_cast<std::size_t>(t.NPTS), 0.0f);
    if (!fortio::read_list(bac_unit, std::span<float>(v)).ok()) close_and_stop(bac_unit, " End of file *.BAC ");
    for (int i = 1; i <= t.NPTS; ++i) pp::BK(i, p) = v[static_cast<std::size_t>(i - 1)];
  } else {
    int k = 0;
    while (k < t.NPTS && fortio::read_record(bac_unit, line).ok()) {
      // Padding to 256 characters guarantees that line[0] exists even for an empty record.
      line = fortio::adjustl(fortio::fixlen(line, 256));
      if (line[0] == '!') continue;
      float x = 0.0f, b = 0.0f;
      if (!fortio::read_list_str(fortio::trim(line), x, b).ok()) break;
      // The x of the line is read but not compared with TXV: values go to the points in file
      // order, so the file must follow the pattern's own points.
      pp::BK(++k, p) = b;
    }
    // Points without a value of their own would keep another pattern's.
    if (k < t.NPTS) close_and_stop(bac_unit, " End of file *.BAC ");
  }
  fortio::close(bac_unit);
}

}  // namespace

namespace detail {

// Takes the largest point and profile counts over the patterns, so one array serves them together.
// NPTS must already be final, which is why write_out calls it after reading the observed data.
void allocate_background_profiles() {
  pp::refinement_state_type& rs = state();
  int points = 0, profiles = 0;
  for (int q = 1; q <= rs.NPATT; ++q) {
    points = std::max(points, pattern(q).NPTS);
    profiles = std::max(profiles, pattern(q).n_bkg_profiles);
  }
  pp::allocate_bk_pr(points, profiles);
}

}  // namespace detail

void read_numerical_profile() {
  pp::refinement_state_type& rs = state();
  auto& np = rs.numerical_profile;
  io::openfile(20, 1, 1);
  stop_on_file_error();
  std::string title, text;
  // Only the two counts are wanted here, but the positions may begin on the same line; text is
  // kept and parsed again from its start once n_tab is known. With n_tab 3 the second pass needs 5
  // fields.
  const bool head = fortio::read_record(shp_unit, title).ok() && gather_fields(shp_unit, text, 2);
  int n_pt = 0, n_tab = 0;
  if (!head || !fortio::read_list_str(text, n_pt, n_tab).ok()) close_and_stop(shp_unit, " => Error reading the numerical profile file!");
  if (n_pt > pp::NPR) close_and_stop(shp_unit, " => Too many points in numerical profile!");
  // Checked before n_tab sizes a vector or indexes the fixed tables.
  if (n_tab < 0 || n_tab > pp::INPR) close_and_stop(shp_unit, " => Too many profiles in numerical profile!");
  std::vector<float> positions(static_cast<std::size_t>(n_tab));
  if (!gather_fields(shp_unit, text, static_cast<std::size_t>(2 + n_tab)) ||
      !fortio::read_list_str(text, n_pt, n_tab, std::span<float>(positions)).ok())
    close_and_stop(shp_unit, " => Error reading the numerical profile file!");
  np.n_pt = std::max(n_pt, 0);
  np.n_tab = n_tab;
  for (int j = 1; j <= n_tab; ++j) np.position(j) = positions[static_cast<std::size_t>(j - 1)];
  std::vector<float> pairs(static_cast<std::size_t>(2 * n_tab));
  for (int i = 1; i <= np.n_pt; ++i) {
    float dx = 0.0f;
    if (!fortio::read_list(shp_unit, dx, std::span<float>(pairs)).ok())
      close_and_stop(shp_unit, " => Error reading the numerical profile file!");
    np.dx(i) = dx;
    for (int j = 1; j <= n_tab; ++j) {
      // A row is dx followed by a, b pairs per table: table 2 takes pairs[2] and pairs[3].
      np.a(i)(j) = pairs[static_cast<std::size_t>(2 * j - 2)];
      np.b(i)(j) = pairs[static_cast<std::size_t>(2 * j - 1)];
    }
  }
  fortio::close(shp_unit);
  // Set only after a complete read; write_out tests it so that further patterns with Npr 8 share
  // these tables.
  np.read = 1;
}

void read_correction_file(int p) {
  pp::pattern_state& t = pattern(p);
  io::openfile(21, p, 1);
  stop_on_file_error();
  std::string line;
  fortio::read_record(cor_unit, line);
  // Cleared first so that entries beyond the new count do not keep values from an earlier read.
  t.cor_x.fill(0.0f);
  t.cor_c.fill(0.0f);
  t.n_cor = 0;
  if (t.Cor == 1) {
    int k = 0;
    // The table has no count of its own: it ends at the first pair that cannot be read, or when
    // NPRC pairs are stored.
    while (k < pp::NPRC) {
      float x = 0.0f, c = 0.0f;
      if (!fortio::read_list(cor_unit, x, c).ok()) break;
      ++k;
      t.cor_x(k) = x;
      t.cor_c(k) = c;
    }
    t.n_cor = k;
  } else {
    int mode = 0, function = 0, n = 0;
    if (!fortio::read_list(cor_unit, mode, function, n).ok())
      close_and_stop(cor_unit, " => Error reading the intensity-correction file!");
    if (n < 0 || n > pp::NPRC) close_and_stop(cor_unit, " => Too many terms in the intensity-correction file!");
    t.cor_mode = mode;
    t.cor_function = function;
    t.n_cor = n;
    if (mode == 1) {
      // Element 0 of the one-based array is skipped, so the first coefficient lands in cor_c(1).
      if (!fortio::read_list(cor_unit, std::span<float>(t.cor_c.data() + 1, static_cast<std::size_t>(n))).ok())
        close_and_stop(cor_unit, " => Error reading the intensity-correction file!");
    } else if (mode == 2) {
      std::vector<float> v(static_cast<std::size_t>(2 * n));
      if (!fortio::read_list(cor_unit, std::span<float>(v)).ok())
        close_and_stop(cor_unit, " => Error reading the intensity-correction file!");
      for (int k = 1; k <= n; ++k) {
        // Here the coefficient comes before its x, the reverse of the pair order read for Cor 1.
        t.cor_c(k) = v[static_cast<std::size_t>(2 * k - 2)];
        t.cor_x(k) = v[static_cast<std::size_t>(2 * k - 1)];
      }
    }
  }
  fortio::close(cor_unit);
}

void read_background_profiles(int p) {
  const pp::pattern_state& t = pattern(p);
  // Allocates again only if the array is too small for this pattern in points, in profiles, or in
  // columns, which are counted as profiles times patterns up to p.
  if (!pp::BK_pr.allocated() || pp::bk_pr_extent[0] < t.NPTS || pp::bk_pr_extent[1] < t.n_bkg_profiles ||
      pp::BK_pr.cols() < pp::bk_pr_extent[1] * p)
    allocate_background_profiles();
  for (int k = 1; k <= t.n_bkg_profiles; ++k) {
    const std::string name =
        fortio::trim(io::pattern_data_file(p)) + "_" + fortio::edit("I1", k) + ".bac";
    if (!fortio::open(profile_unit, name, fortio::file_status::old, fortio::file_position::asis, fortio::file_action::read)
             .ok()) {
      console(" Error reading the file: " + name);
      stop(" Error reading additional background file ! ");
    }
    std::string title;
    std::vector<float> v(static_cast<std::size_t>(t.NPTS));
    if (!fortio::read_record(profile_unit, title).ok() || !fortio::read_list(profile_unit, std::span<float>(v)).ok()) {
      fortio::close(profile_unit);
      console(" Error reading background profile in the file: " + name);
      stop(" Error reading additional background file ! ");
    }
    for (int i = 1; i <= t.NPTS; ++i) pp::bk_pr(i, k, p) = v[static_cast<std::size_t>(i - 1)];
    fortio::close(profile_unit);
  }
  echo_background_profiles(p);
}

void initial_background(int p) {
  const pp::pattern_state& t = pattern(p);
  // Needed by linear_background, which leaves some points unwritten.
  for (int i = 1; i <= t.NPTS; ++i) pp::BK(i, p) = 0.0f;
  const int nba = signed_nba(p);
  // The file flag is tested first because its cases would otherwise fall through to a model by
  // their Nba value.
  if (t.bac_file_flag != 0)
    background_file(p);
  else if (nba >= 2)
    linear_background(p);
  else if (nba <= -5)
    spline_background(p);
  else
    analytic_background(p);
  if (t.MORE == 2 || t.MORE == 3)
    for (int k = 1; k <= t.n_bkg_profiles; ++k) {
      // The profiles are added on top of whichever background was chosen, scaled by their own
      // parameters; bk_pr must have been read by then.
      const float c = t.pattern_params(pp::glb_slot::BkgProfiles + k - 1).value;
      for (int i = 1; i <= t.NPTS; ++i) pp::BK(i, p) += c * pp::bk_pr(i, k, p);
    }
}

}  // namespace write_out_mod
