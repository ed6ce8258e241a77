// Test support of the pattern calculation: the bodies.
#include "profile_test_support.h"

namespace profile_test {

// Puts the state back to its defaults and prepares one pattern with nph phases. The limits and
// counts are set before allocate_arrays, which takes no sizes as arguments. Every other setup
// helper writes into this state, so start has to come first; calling it later discards what they
// set.
void start(int nph, int max_refl, int max_point, int max_param, int max_overl) {
  static const std::unique_ptr<pp::refinement_state_type> fresh = std::make_unique<pp::refinement_state_type>();
  pp::deallocate_all();
  pp::refinement_state = *fresh;
  auto& r = rs();
  r.MaxREFLT = max_refl;
  r.MaxPOINT = max_point;
  r.MaxPARAM = max_param;
  r.MaxOVERL = max_overl;
  r.NPATT = 1;
  r.Nph = nph;
  pp::allocate_arrays();
  pp::calc_mode_table = {};
  // The profile tables are built once per process and kept across tests.
  if (!prof_finger::prof_val_ready) prof_finger::init_prof_val();
  for (int ph = 1; ph <= nph; ++ph) {
    r.phase[ph].Jbt = -3;
    r.phase_pattern[ph][1].contrib = 1;
    slot(ph, ps::Scale).value = 1.0f;
  }
  pat().W_PAT = 1.0f;
  pat().Ratio[1] = 1.0f;
}

void grid(float xmin, float step, float xmax) {
  auto& p = pat();
  p.Thmin = xmin;
  p.Step = step;
  p.Thmax = xmax;
  p.const_step = 1;
  // The 1.5 is one for the first point plus a half, so that the cast rounds to nearest: 10 to 11
  // in steps of 0.05 gives 20 + 1.5, cut to 21 points.
  p.NPTS = static_cast<int>((xmax - xmin) / step + 1.5f);
  // Each position is computed from xmin instead of by adding steps up, so rounding errors do not
  // accumulate along the grid.
  for (int i = 1; i <= p.NPTS; ++i) pp::TXV(i, 1) = xmin + static_cast<float>(i - 1) * step;
}

void cell(int ph, const std::array<float, 6>& c) {
  auto& phase = rs().phase[ph];
  crystal_types::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, phase.phase_cell);
  const auto& G = phase.phase_cell.GR;
  // The coefficients of hh, kk, ll, kl, hl and hk in the quadratic form of the symmetric matrix
  // GR. The factor 2 stands for the two equal off-diagonal entries.
  const float A[6] = {G[0][0], G[1][1], G[2][2], 2.0f * G[1][2], 2.0f * G[0][2], 2.0f * G[0][1]};
  for (int k = 0; k < 6; ++k) slot(ph, ps::Cell + k).value = A[k];
  for (int k = 0; k < 6; ++k) rs().phase_pattern[ph][1].cell_param[k + 1] = c[k];
}

void cubic_gaussian_pattern(float xmin, float step, float xmax, int job) {
  start(1);
  grid(xmin, step, xmax);
  pat().Wdt = 4.0f;
  pat().Job = job;
  pat().lambda1 = 1.5f;
  rs().phase_pattern[1][1].Npr = 0;
  cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  slot(1, ps::W).value = 0.04f;
  slot(1, ps::Scale).value = 0.5f;
}

// n counts from 1 over all phases, while n_refl counts per phase. Each call raises n_refl, so an
// entry must be made once only. H0 is stored in both refs and HALFL.
void entry(int n, int ph, int w, int h, int k, int l, int mult, float f2, float lp, float tt, float H0) {
  pp::IREFS(n, 1) = reflections_mod::pack_code(ph, w, h, k, l);
  pp::MLT(n, 1) = mult;
  pp::FF(n, 1) = f2;
  pp::refs(n, 3, 1) = lp;
  pp::refs(n, 2, 1) = tt;
  pp::refs(n, 1, 1) = H0;
  pp::HALFL(n, 1) = H0;
  rs().phase_pattern[ph][1].n_refl += 1;
}

// Fills the state from tagged lines and returns only the P points. Two phases are always set up,
// so ph is 1 or 2. Unknown tags and names are passed over silently.
case_file load_case(const std::string& path) {
  case_file out;
  start(2);
  int n = 0;
  for (const std::string& line : pravon_test::file_lines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "W") {
      std::string name;
      float v = 0;
      in >> name >> v;
      // Thmax builds the grid from the Thmin and Step already read, so both must come before it in
      // the file.
      auto& p = pat();
      if (name == "lambda1") p.lambda1 = v;
      else if (name == "Lambda2") p.Lambda2 = v;
      else if (name == "Ratio2") p.Ratio[2] = v;
      else if (name == "Thmin") p.Thmin = v;
      else if (name == "Step") p.Step = v;
      else if (name == "Thmax") grid(p.Thmin, p.Step, v);
      else if (name == "Wdt") p.Wdt = v;
      else if (name == "AsyLim") p.AsyLim = v;
      else if (name == "Zero") global(gs::Zero).value = v;
      else if (name == "SyCos") global(gs::SyCos).value = v;
      else if (name == "SySin") global(gs::SySin).value = v;
    } else if (tag == "C") {
      int ph = 0, code = 0;
      std::array<float, 6> c{};
      in >> ph >> code >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5];
      rs().phase_pattern[ph][1].Npr = code;
      cell(ph, c);
    } else if (tag == "S") {
      int ph = 0, s = 0;
      float v = 0;
      in >> ph >> s >> v;
      slot(ph, s).value = v;
    } else if (tag == "R") {
      int ph = 0, w = 0, h = 0, k = 0, l = 0, m = 0;
      float f2 = 0, lp = 0, tt = 0;
      in >> ph >> w >> h >> k >> l >> m >> f2 >> lp >> tt;
      // Reflections are numbered in file order, whatever their phase.
      entry(++n, ph, w, h, k, l, m, f2, lp, tt);
    } else if (tag == "P") {
      float x = 0;
      double y = 0;
      in >> x >> y;
      out.points.push_back({x, y});
    }
  }
  return out;
}

void refine(pp::coded_value& c, int number, float multiplier) {
  c.number = number;
  c.multiplier = multiplier;
  c.code = static_cast<float>(10 * number) + (multiplier < 0 ? -1.0f : 1.0f);
  rs().n_refined = std::max(rs().n_refined, number);
}

void polynomial_background() {
  auto& p = pat();
  for (int i = 1; i <= p.NPTS; ++i) {
    // With Bkpos 40 and x 50, t is 0.25 and the powers run 1, 0.25, 0.0625 and so on. Bkpos and x
    // must not be zero, as the inverse powers below divide by x.
    const double x = pp::TXV(i, 1), t = x / p.Bkpos - 1.0;
    double b = 0.0, tm = 1.0;
    for (int k = 1; k <= 9; ++k, tm *= t) b += global(gs::Bkg + k - 1).value * tm;
    b += global(22).value / x + global(23).value / (x * x) + global(24).value / (x * x * x);
    pp::BK(i, 1) = static_cast<float>(b);
  }
}

// With assign false, assignk is skipped and its earlier result stays in use, so a first cycle must
// have run with assign true. central_difference depends on this to compare patterns made with the
// same assignment.
void cycle(bool assign) {
  auto& p = pat();
  if (assign) assignk(1, p.NPTS);
  p.points_in_range = p.points_with_peaks = 0;
  int hg = 0, hl = 0;
  calc_patterns_2theta(1, hg, hl);
}

std::vector<double> calculated() {
  std::vector<double> y;
  for (int i = 1; i <= pat().NPTS; ++i) y.push_back(pp::YC(i, 1) + backa(i, 1));
  return y;
}

std::vector<std::vector<float>> derivatives() {
  std::vector<std::vector<float>> out;
  const int n = rs().n_refined;
  const std::int64_t maxr = rs().MaxREFLT;
  for (int i = 1; i <= pat().NPTS; ++i) {
    // KR packs two reflection numbers in base MaxREFLT: with a limit of 1000, 15012 means first 12
    // and last 15. KR must be filled before this is called.
    const std::int64_t c = pp::KR(i, 1);
    pat().point_first_refl = static_cast<int>(c % maxr);
    pat().point_last_refl = static_cast<int>((c / maxr) % maxr);
    summat(i, 1, pp::TXV(i, 1));
    // DERIV holds one point at a time, so its first n entries are copied before the next summat
    // call. Parameter number k ends up in column k - 1.
    out.emplace_back(pp::DERIV.data(), pp::DERIV.data() + n);
  }
  return out;
}

std::vector<double> central_difference(int n, double step, const std::function<void()>& refresh) {
  // All values sharing number n are collected, because they move together as one parameter.
  std::vector<pp::coded_value*> slots;
  for (int ph = 1; ph <= rs().Nph; ++ph)
    for (auto& c : rs().phase_pattern[ph][1].prof_param)
      if (c.number == n) slots.push_back(&c);
  for (auto& c : pat().pattern_params)
    if (c.number == n) slots.push_back(&c);
  for (int ph = 1; ph <= rs().Nph; ++ph)
    for (auto& v : rs().phase[ph].phase_kvectors)
      for (auto& c : v)
        if (c.number == n) slots.push_back(&c);
  const auto at = [&](double sign) {
    std::vector<float> keep;
    for (auto* c : slots) {
      keep.push_back(c->value);
      // The multiplier scales the shift, so a negative one moves its value the opposite way. The
      // old values are put back from keep, since subtracting the shift again could leave a
      // rounding difference.
      c->value = static_cast<float>(c->value + sign * step * c->multiplier);
    }
    // Runs between shift and calculation, so that quantities the caller derives from the
    // parameters follow the shifted values.
    if (refresh) refresh();
    cycle(false);
    auto y = calculated();
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k]->value = keep[k];
    return y;
  };
  const auto up = at(1.0), down = at(-1.0), mid = at(0.0);
  std::vector<double> d(up.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    d[i] = (up[i] - down[i]) / (2.0 * step);
    const double f = up[i] - mid[i], b = mid[i] - down[i], rounding = 4.0 * 6.0e-8 * std::abs(mid[i]);
    // Forward and backward differences that disagree mark a kink or jump, where the central
    // difference means nothing. Ignoring rounding, 1.0 and 0.5 differ by 0.5, above 0.3, and give
    // NaN; 1.0 and 0.8 differ by 0.2, below 0.36, and are kept.
    if (std::abs(f - b) > 0.2 * (std::abs(f) + std::abs(b)) + 4.0 * rounding) d[i] = std::nan("");
  }
  if (refresh) refresh();
  cycle(false);
  return d;
}

double column_error(const std::vector<std::vector<float>>& deriv, int n, const std::vector<double>& numeric,
                    const std::vector<double>& y, double step) {
  // The worst deviation is divided by the largest numeric derivative, so small values in the peak
  // tails do not dominate. If that is zero the deviation is returned undivided. NaN points count
  // in neither.
  double top = 0.0, worst = 0.0;
  for (double v : numeric)
    if (!std::isnan(v)) top = std::max(top, std::abs(v));
  for (std::size_t i = 0; i < numeric.size(); ++i) {
    if (std::isnan(numeric[i])) continue;
    // Allows for single-precision rounding of y, magnified by the division by step: y 1000 and
    // step 0.01 give 0.024. Deviations below the allowance turn negative and leave worst
    // unchanged.
    const double rounding = 4.0 * 6.0e-8 * std::abs(y[i]) / step;
    worst = std::max(worst, std::abs(deriv[i][static_cast<std::size_t>(n - 1)] - numeric[i]) - rounding);
  }
  return top > 0.0 ? worst / top : worst;
}

}  // namespace profile_test
