// The time-of-flight and energy-dispersive engines on synthetic patterns with
// given F^2 (tools/make_tof_ed_reference.py): the reflection set-ups against
// the formulas, the calculated pattern against a brute-force sum of
// numerically convolved shapes, every derivative column against central
// differences, the normal equations against the point derivatives; the phases
// and profiles the engines refuse; the Iwg = 1 variance of a point without
// intensity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "TSLB_Profile_TOF.h"
#include "fcal1.h"
#include "fcal3.h"
#include "fcal4.h"
#include "reflections_test_support.h"

namespace {

using namespace refl_test;
namespace gs = pp::glb_slot;

struct code_entry {
  std::string kind;  // glb, prof or kvec
  int slot = 0, number = 0;
  float multiplier = 1.0f;
};
struct point_entry {
  float x = 0, yobs = 0, yc = 0, bk = 0;
  std::map<int, double> bkg_deriv;  // refined number -> d(background)/d(parameter)
};
struct engine_case {
  std::string name;
  std::vector<std::pair<std::string, double>> sets;
  std::vector<std::pair<int, double>> glb, prof;
  std::vector<code_entry> codes;
  std::array<float, 3> kvec{};
  std::array<float, 6> metric{};
  std::vector<std::array<double, 7>> refl;     // h k l ivk refs3 ff special
  std::vector<std::array<double, 9>> expect;   // d T alpha beta sig2 gam H eta corr
  std::vector<point_entry> points;
  int unit() const {
    for (const auto& [k, v] : sets)
      if (k == "Uni") return static_cast<int>(v);
    return 0;
  }
};

std::vector<engine_case> load_cases() {
  std::ifstream in(std::string(TESS_DATA_DIR) + "/pravon/engines/tof_ed_reference.txt");
  EXPECT_TRUE(in.good());
  std::vector<engine_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "case") {
      cases.emplace_back();
      is >> cases.back().name;
      continue;
    }
    engine_case& c = cases.back();
    if (key == "set") {
      std::string name;
      double v;
      is >> name >> v;
      c.sets.emplace_back(name, v);
    } else if (key == "glb" || key == "prof") {
      int s;
      double v;
      is >> s >> v;
      (key == "glb" ? c.glb : c.prof).emplace_back(s, v);
    } else if (key == "code") {
      code_entry e;
      is >> e.kind >> e.slot >> e.number >> e.multiplier;
      c.codes.push_back(e);
    } else if (key == "kvec") {
      is >> c.kvec[0] >> c.kvec[1] >> c.kvec[2];
    } else if (key == "metric") {
      for (float& m : c.metric) is >> m;
    } else if (key == "refl") {
      std::array<double, 7> r{};
      for (double& v : r) is >> v;
      c.refl.push_back(r);
    } else if (key == "expect") {
      std::array<double, 9> e{};
      for (double& v : e) is >> v;
      c.expect.push_back(e);
    } else if (key == "point") {
      point_entry p;
      is >> p.x >> p.yobs >> p.yc >> p.bk;
      int n;
      double d;
      while (is >> n >> d) p.bkg_deriv[n] = d;
      c.points.push_back(p);
    }
  }
  return cases;
}

const std::vector<engine_case>& cases() {
  static const std::vector<engine_case> all = load_cases();
  return all;
}

// The slots a refined number moves, with their multipliers.
std::vector<std::pair<pp::coded_value*, float>> slots_of(const engine_case& c, int number) {
  std::vector<std::pair<pp::coded_value*, float>> out;
  for (const code_entry& e : c.codes) {
    if (e.number != number) continue;
    pp::coded_value* v = e.kind == "glb"    ? &rs().pattern[1].pattern_params(e.slot)
                         : e.kind == "prof" ? &rs().phase_pattern[1][1].prof_param(e.slot)
                                            : &rs().phase[1].phase_kvectors[1][static_cast<std::size_t>(e.slot)];
    out.emplace_back(v, e.multiplier);
  }
  return out;
}

// The effective constants, as the cycle refreshes them after every shift.
void refresh_constants() {
  auto& pat = rs().pattern[1];
  pat.total_Dtt1 = pat.pattern_params[gs::Dtt1].value + pat.Dtt1_i;
  pat.total_Dtt2 = pat.pattern_params[gs::Dtt2].value + pat.Dtt2_i;
  pat.total_Dtt1t = pat.pattern_params[gs::Zerot + 1].value + pat.Dtt1t_i;
  pat.total_Dtt2t = pat.pattern_params[gs::Zerot + 2].value + pat.Dtt2t_i;
}

void load(const engine_case& c) {
  const int nr = static_cast<int>(c.refl.size());
  start_run(1, 1, 40, 400, 40);
  rs().MaxOVERL = 20;
  auto& pat = rs().pattern[1];
  auto& phase = rs().phase[1];
  auto& pps = rs().phase_pattern[1][1];
  phase.Jbt = 2;
  phase.Nvk = 1;
  pps.contrib = 1;
  pps.n_refl = nr;
  pat.W_PAT = 1.0f;
  pat.var_ratio = 1.0f;
  const std::map<std::string, std::function<void(double)>> fields = {
      {"Uni", [&](double v) { pat.Uni = static_cast<int>(v); }},
      {"Npr", [&](double v) { pat.Npr = pps.Npr = static_cast<int>(v); }},
      {"Job", [&](double v) { pat.Job = static_cast<int>(v); }},
      {"Iwg", [&](double v) { pat.Iwg = static_cast<int>(v); }},
      {"Nba", [&](double v) { pat.Nba = static_cast<int>(v); }},
      {"Nba_sign", [&](double v) { pat.Nba_sign = static_cast<int>(v); }},
      {"Bkpos", [&](double v) { pat.Bkpos = static_cast<float>(v); }},
      {"Thmax", [&](double v) { pat.Thmax = static_cast<float>(v); }},
      {"Wdt", [&](double v) { pat.Wdt = static_cast<float>(v); }},
      {"eval_all_points", [&](double v) { pat.eval_all_points = static_cast<int>(v); }},
      {"Dtt1_i", [&](double v) { pat.Dtt1_i = static_cast<float>(v); }},
      {"Dtt2_i", [&](double v) { pat.Dtt2_i = static_cast<float>(v); }},
      {"Dtt1t_i", [&](double v) { pat.Dtt1t_i = static_cast<float>(v); }},
      {"Zero_i", [&](double v) { pat.Zero_i = static_cast<float>(v); }},
      {"xcross_i", [&](double v) { pat.xcross_i = static_cast<float>(v); }},
      {"wcross_i", [&](double v) { pat.wcross_i = static_cast<float>(v); }},
      {"Beta1_i", [&](double v) { pat.Beta1_i = static_cast<float>(v); }},
      {"layer_axis", [&](double v) { phase.layer_axis = static_cast<int>(v); }},
      {"rcell1", [&](double v) { phase.phase_cell.rcell[0] = static_cast<float>(v); }},
      {"Size_Model", [&](double v) { phase.Size_Model = static_cast<int>(v); }},
  };
  for (const auto& [k, v] : c.sets) {
    auto it = fields.find(k);
    ASSERT_NE(it, fields.end()) << k;
    it->second(v);
  }
  for (const auto& [s, v] : c.glb) pat.pattern_params(s).value = static_cast<float>(v);
  for (const auto& [s, v] : c.prof) pps.prof_param(s).value = static_cast<float>(v);
  for (int i = 0; i < 6; ++i) pps.prof_param(ps::Cell + i).value = c.metric[static_cast<std::size_t>(i)];
  for (int i = 0; i < 3; ++i) phase.phase_kvectors[1][static_cast<std::size_t>(i + 1)].value = c.kvec[static_cast<std::size_t>(i)];
  int n = 0;
  for (const code_entry& e : c.codes) n = std::max(n, e.number);
  rs().n_refined = n;
  for (int j = 1; j <= n; ++j)
    for (auto [v, m] : slots_of(c, j)) {
      v->number = j;
      v->multiplier = m;
      v->code = static_cast<float>(10 * j) + m;
    }
  for (int r = 1; r <= nr; ++r) {
    const auto& e = c.refl[static_cast<std::size_t>(r - 1)];
    pp::IREFS(r, 1) = reflections_mod::pack_code(1, 1, static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]));
    pp::IHKL(r, 1) = static_cast<int>(e[3]);
    // The reference's intensity factor is the whole factor: multiplicity 1.
    pp::MLT(r, 1) = 1;
    pp::refs(r, 3, 1) = static_cast<float>(e[4]);
    pp::FF(r, 1) = static_cast<float>(e[5]);
    pp::spec_ref(r, 1) = static_cast<int>(e[6]);
    pp::ICOD(r, 1) = e[6] != 0 ? ps::SpecialRefl : 0;
  }
  pat.NPTS = static_cast<int>(c.points.size());
  for (int i = 1; i <= pat.NPTS; ++i) {
    const point_entry& pe = c.points[static_cast<std::size_t>(i - 1)];
    pp::TXV(i, 1) = pe.x;
    pp::Y(i, 1) = pe.yobs;
    pp::VAR(i, 1) = std::max(pe.yobs, 1.0f);
    pp::IWW(i, 1) = 1;
    pp::BK(i, 1) = pe.bk;
  }
  refresh_constants();
}

// One calculation of the pattern: every reflection set up, every point summed
// over all reflections; the point derivatives when wanted.
struct result {
  std::vector<double> yc;
  std::vector<std::vector<double>> deriv;  // [point][number - 1]
};
result calculate(bool keep_derivatives) {
  auto& pat = rs().pattern[1];
  const int nr = rs().phase_pattern[1][1].n_refl, n = rs().n_refined;
  int hg = 0, hl = 0;
  for (int r = 1; r <= nr; ++r) (pat.Uni == 1 ? calcul_tof : calcul_en)(r, 1, hg, hl);
  result out;
  for (int i = 1; i <= pat.NPTS; ++i) {
    pat.point_first_refl = 1;
    pat.point_last_refl = nr;
    (pat.Uni == 1 ? summat_tof : summat_en)(i, 1, pp::TXV(i, 1));
    out.yc.push_back(pp::YC(i, 1));
    if (keep_derivatives) {
      std::vector<double> d(static_cast<std::size_t>(n));
      for (int j = 1; j <= n; ++j) d[static_cast<std::size_t>(j - 1)] = pp::DERIV(j);
      out.deriv.push_back(d);
    }
  }
  return out;
}

double peak_of(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::abs(x));
  return m;
}

class engine : public ::testing::TestWithParam<std::size_t> {
 protected:
  const engine_case& c() const { return cases()[GetParam()]; }
};

TEST_P(engine, reflection_set_up_follows_the_formulas) {
  load(c());
  calculate(false);
  for (std::size_t r = 0; r < c().expect.size(); ++r) {
    const auto& e = c().expect[r];
    const int n = static_cast<int>(r) + 1;
    SCOPED_TRACE(c().name + " reflection " + std::to_string(n));
    const auto near = [](double got, double want) { EXPECT_NEAR(got, want, 2e-5 * std::max(1.0, std::abs(want))); };
    near(pp::refs(n, 4, 1), e[0]);
    near(pp::refs(n, 1, 1), e[6]);
    near(pp::CORR(n, 1), e[8]);
    if (c().unit() == 1) {
      near(pp::refs(n, 2, 1), e[1]);
      near(pp::refs(n, 5, 1), e[2]);
      near(pp::refs(n, 6, 1), e[3]);
      near(pp::HALFG(n, 1), e[4]);
      near(pp::HALFL(n, 1), e[5]);
      near(pp::GAM(n, 1), e[7]);
    } else {
      near(pp::TANN(n % rs().MaxOVERL + 1), e[1]);
      near(pp::refs(n, 2, 1), e[1]);
      near(pp::HALFG(n, 1), e[4]);
      if (rs().phase_pattern[1][1].Npr == 7) {
        near(pp::HALFL(n, 1), e[5]);
        near(pp::GAM(n, 1), e[7]);
      }
    }
  }
}

TEST_P(engine, pattern_equals_the_brute_force_sum) {
  load(c());
  const result got = calculate(false);
  double peak = 0.0;
  for (const point_entry& p : c().points) peak = std::max(peak, static_cast<double>(p.yc));
  ASSERT_GT(peak, 1.0);
  // The moderator pulse of profile 13 departs from its exact convolution by
  // about two parts in a thousand (the library's own margin).
  const double tol = (c().unit() == 1 && rs().pattern[1].Npr == 13 ? 3e-3 : 2e-4) * peak;
  for (std::size_t i = 0; i < got.yc.size(); ++i)
    EXPECT_NEAR(got.yc[i], c().points[i].yc, tol) << c().name << " point " << i + 1 << " x " << c().points[i].x;
}

// Every derivative column: the profile ones against central differences of
// YC, the background ones against the differences of the background formula.
// The cell and Dtt1-like columns move the position only (the d-dependence of
// the widths is left out by design), hence their wider margin.
TEST_P(engine, every_derivative_column_matches_central_differences) {
  load(c());
  const result base = calculate(true);
  const int n = rs().n_refined;
  std::set<int> background;
  for (const auto& [num, d] : c().points.front().bkg_deriv) background.insert(num);
  for (int j = 1; j <= n; ++j) {
    std::vector<double> want(base.yc.size());
    bool position_only = false;
    if (background.count(j)) {
      for (std::size_t i = 0; i < want.size(); ++i) want[i] = c().points[i].bkg_deriv.at(j);
    } else {
      const auto slots = slots_of(c(), j);
      for (const code_entry& e : c().codes)
        if (e.number == j && ((e.kind == "prof" && e.slot >= ps::Cell && e.slot < ps::Cell + 6) || e.kind == "kvec" ||
                              (e.kind == "glb" && e.slot == gs::Dtt1)))
          position_only = true;
      std::vector<float> kept;
      for (auto [v, m] : slots) kept.push_back(v->value);
      auto yc_at = [&](double delta) {
        for (std::size_t s = 0; s < slots.size(); ++s)
          slots[s].first->value = static_cast<float>(kept[s] + slots[s].second * delta);
        refresh_constants();
        result r = calculate(false);
        for (std::size_t s = 0; s < slots.size(); ++s) slots[s].first->value = kept[s];
        refresh_constants();
        return r.yc;
      };
      // A step that changes the pattern by a few per cent of its peak (a
      // propagation-vector component by 0.01 at most): well above the
      // single-precision noise of the points (a time of flight of 2e4
      // microseconds resolves 1e-3), predicted from the analytic column.
      double slope = 0.0;
      for (const auto& d : base.deriv) slope = std::max(slope, std::abs(d[static_cast<std::size_t>(j - 1)]));
      double h = slope > 0.0 ? 0.03 * peak_of(base.yc) / slope : 1.0e-3;
      for (const code_entry& e : c().codes)
        if (e.number == j && e.kind == "kvec") h = std::min(h, 0.01);
      const std::vector<double> up = yc_at(h), down = yc_at(-h);
      // Richardson's step halving removes the h^2 term of the difference.
      const std::vector<double> up2 = yc_at(0.5 * h), down2 = yc_at(-0.5 * h);
      for (std::size_t i = 0; i < want.size(); ++i)
        want[i] = (4.0 * (up2[i] - down2[i]) / h - (up[i] - down[i]) / (2.0 * h)) / 3.0;
    }
    double scale = 0.0;
    for (double w : want) scale = std::max(scale, std::abs(w));
    const double tol = (position_only ? 5e-2 : 4e-3) * scale + 1e-6;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_NEAR(base.deriv[i][static_cast<std::size_t>(j - 1)], want[i], tol)
          << c().name << " parameter " << j << " point " << i + 1 << " x " << c().points[i].x;
  }
}

TEST_P(engine, normal_equations_are_the_weighted_products_of_the_point_derivatives) {
  load(c());
  const int n = rs().n_refined;
  pp::VX.fill(0.0f);
  pp::RJAC.fill(0.0f);
  const result got = calculate(true);
  std::vector<double> vx(static_cast<std::size_t>(n), 0.0);
  std::vector<double> rjac(static_cast<std::size_t>(n * n), 0.0);
  for (std::size_t i = 0; i < got.yc.size(); ++i) {
    const int pt = static_cast<int>(i) + 1;
    const double w = 1.0 / pp::VAR(pt, 1);
    const double rho = pp::Y(pt, 1) - pp::BK(pt, 1) - got.yc[i];
    for (int a = 0; a < n; ++a) {
      vx[static_cast<std::size_t>(a)] += w * got.deriv[i][static_cast<std::size_t>(a)] * rho;
      for (int b = a; b < n; ++b)
        rjac[static_cast<std::size_t>(a * n + b)] += w * got.deriv[i][static_cast<std::size_t>(a)] * got.deriv[i][static_cast<std::size_t>(b)];
    }
  }
  // Single-precision sums: each element to its row's and column's scale.
  const auto diag = [&](int a) { return rjac[static_cast<std::size_t>((a - 1) * n + a - 1)]; };
  double rho2 = 0.0;
  for (std::size_t i = 0; i < got.yc.size(); ++i) {
    const int pt = static_cast<int>(i) + 1;
    const double rho = pp::Y(pt, 1) - pp::BK(pt, 1) - got.yc[i];
    rho2 += rho * rho / pp::VAR(pt, 1);
  }
  for (int a = 1; a <= n; ++a) {
    EXPECT_NEAR(pp::VX(a), vx[static_cast<std::size_t>(a - 1)], 1e-4 * std::sqrt(diag(a) * rho2) + 1e-6) << a;
    for (int b = a; b <= n; ++b) {
      const double want = rjac[static_cast<std::size_t>((a - 1) * n + b - 1)];
      EXPECT_NEAR(pp::RJAC(a, b), want, 1e-4 * std::sqrt(diag(a) * diag(b)) + 1e-6) << a << "," << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(cases, engine, ::testing::Range<std::size_t>(0, 6),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return cases()[info.param].name; });

}  // namespace

// --------------------------------------------------------------- guards
// A zero scale factor: the derivative of the scale is the intensity without
// it, the value that the scale 1 gives.
TEST(engine_guards, a_zero_scale_keeps_the_scale_derivative) {
  for (const char* name : {"tof9_gauss", "ed7"}) {
    const auto& c = *std::find_if(cases().begin(), cases().end(), [&](const engine_case& e) { return e.name == name; });
    load(c);
    auto& scale = rs().phase_pattern[1][1].prof_param[ps::Scale];
    scale.value = 1.0f;
    const result unit = calculate(false);
    scale.value = 0.0f;
    const result zero = calculate(true);
    const int j = scale.number;
    ASSERT_GT(j, 0);
    for (std::size_t i = 0; i < unit.yc.size(); ++i) {
      EXPECT_EQ(zero.yc[i], 0.0);
      EXPECT_NEAR(zero.deriv[i][static_cast<std::size_t>(j - 1)], unit.yc[i], 1e-5 * peak_of(unit.yc)) << name << " " << i;
    }
  }
}

// Iwg = 1 takes the variance from the calculated count; a point without
// Bragg or background intensity keeps a positive variance and finite terms.
TEST(engine_guards, unit_weights_never_give_a_zero_variance) {
  load(cases()[0]);
  auto& pat = rs().pattern[1];
  pat.Iwg = 1;
  pat.var_ratio = 2.0f;
  for (int i = 1; i <= pat.NPTS; ++i) pp::BK(i, 1) = 0.0f;
  pp::VX.fill(0.0f);
  int hg = 0, hl = 0;
  for (int r = 1; r <= rs().phase_pattern[1][1].n_refl; ++r) calcul_tof(r, 1, hg, hl);
  // Far from every reflection: no Bragg intensity at all.
  pat.point_first_refl = 0;
  summat_tof(1, 1, pp::TXV(1, 1));
  EXPECT_EQ(pp::YC(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(pp::VAR(1, 1), 2.0f * 0.001f);
  for (int a = 1; a <= rs().n_refined; ++a) EXPECT_TRUE(std::isfinite(pp::VX(a))) << a;
  // A point with intensity: the ratio times the calculated count.
  pat.point_first_refl = 1;
  pat.point_last_refl = rs().phase_pattern[1][1].n_refl;
  summat_tof(5, 1, pp::TXV(5, 1));
  EXPECT_FLOAT_EQ(pp::VAR(5, 1), 2.0f * pp::YC(5, 1));
}

// A scaled background file: the derivatives of its shift and stretch take
// the local slope of the background, one-sided at the last point.
TEST(engine_guards, file_background_derivatives_at_the_last_point) {
  load(cases()[0]);
  auto& pat = rs().pattern[1];
  pat.Nba = 1;
  pat.Nba_sign = 1;
  pat.scaled_bkg_file = 1;
  pat.eval_all_points = 0;
  auto& g = pat.pattern_params;
  g[13].value = 1.5f;
  g[14].value = 2.0f;
  g[15].value = 0.0f;
  g[16].value = 0.0f;
  for (int s = 13; s <= 16; ++s) {
    g[static_cast<std::size_t>(s)].number = s - 12;
    g[static_cast<std::size_t>(s)].multiplier = 1.0f;
  }
  rs().n_refined = 4;
  pat.const_step = 0;
  pat.Thmin = pp::TXV(1, 1);
  const int last = pat.NPTS;
  for (int i = 1; i <= last; ++i) pp::BK(i, 1) = 100.0f + 0.01f * pp::TXV(i, 1);
  pp::TXV(last + 1, 1) = -1.0e6f;  // beyond the pattern: never read
  pp::BK(last + 1, 1) = 1.0e9f;
  pat.point_first_refl = 0;
  for (int i : {last - 1, last}) {
    summat_tof(i, 1, pp::TXV(i, 1));
    // backa = g13 (BK) + g14, with BK rising by 0.01 per microsecond.
    const double x = pp::TXV(i, 1);
    EXPECT_NEAR(pp::DERIV(1), 100.0 + 0.01 * x, 1e-2) << i;
    EXPECT_FLOAT_EQ(pp::DERIV(2), 1.0f);
    EXPECT_NEAR(pp::DERIV(3), x * 1.5 * 1.5 * 0.01, 1e-2 * x * 0.0225) << i;
    EXPECT_NEAR(pp::DERIV(4), 1.5 * 1.5 * 0.01, 1e-5) << i;
  }
}

// The phases and profiles the engines cannot compute are refused, naming the
// phase, the pattern and the code.
TEST(engine_guards, unsupported_profiles_and_phase_kinds_stop_the_run) {
  struct refusal {
    const char* what;
    int unit, npr, jbt;
    const char* line;  // a piece of the message line
  } table[] = {
      {"time-of-flight profile 11", 1, 11, 2, "Pattern 1: the time-of-flight profile function Npr = 11 is not 9, 10 or 13 (phases 1)"},
      {"time-of-flight modulated phase", 1, 9, 15, "Phase 1 of pattern 1: the phase kind Jbt = 15 has no structure factor in the time-of-flight"},
      {"time-of-flight rigid body of kind -4", 1, 10, -4, "Jbt = -4 has no structure factor in the time-of-flight"},
      {"energy-dispersive magnetic phase", 2, 7, 1, "Phase 1 of pattern 1: the phase kind Jbt = 1 has no structure factor in the energy-dispersive"},
      {"energy-dispersive phase of kind 10", 2, 5, -10, "Jbt = -10 has no structure factor in the energy-dispersive"},
  };
  for (const refusal& t : table) {
    SCOPED_TRACE(t.what);
    load(cases()[t.unit == 1 ? 0 : 4]);
    rs().pattern[1].Npr = rs().phase_pattern[1][1].Npr = t.npr;
    rs().phase[1].Jbt = t.jbt;
    for (const auto& step : std::vector<std::function<void()>>{
             [] { check_tof_phases(1); },
             [&] {
               int hg = 0, hl = 0;
               (t.unit == 1 ? calcul_tof : calcul_en)(1, 1, hg, hl);
             }}) {
      bool stopped = false;
      const std::vector<std::string> lines = run_captured(step, &stopped);
      EXPECT_TRUE(stopped);
      bool named = false;
      for (const std::string& l : lines) named = named || l.find(t.line) != std::string::npos;
      EXPECT_TRUE(named) << (lines.empty() ? std::string("no line") : lines.front());
    }
  }
  // What the engines compute passes the check.
  load(cases()[0]);
  EXPECT_NO_THROW(check_tof_phases(1));
}

// --------------------------------------------------- values without derivatives
// Without derivatives the driver sums the pattern reflection by reflection
// over the points whose ranges hold each reflection. Every point's YC is that
// of the point sum (summat_tof at every point over its own range) to the bit;
// so is what the point sum leaves behind (the background derivatives of the
// last point, the Lorentzian switch). Ranges from the windows (narrow and
// wide), and ranges drawn at random, which give a reflection points apart
// and excluded points; with and without the points no reflection reaches;
// and with a reflection listed twice (the second of its own intensity), whose
// values the driver takes again where the two windows are the same.
TEST(engine_values, sums_of_a_calculation_are_those_of_the_point_sum) {
  struct variant {
    const char* what;
    float wdt;  // 0: ranges at random
    int eval_all;
    bool twice = false;  // reflection 3 the same as 2, at 3's intensity
  } variants[] = {{"windows of 8", 8.0f, 1},
                  {"windows of 1", 1.0f, 0},
                  {"random ranges", 0.0f, 1},
                  {"random ranges, points without reflections skipped", 0.0f, 0},
                  {"windows of 8, a reflection twice", 8.0f, 1, true},
                  {"random ranges, a reflection twice", 0.0f, 1, true}};
  int compared = 0;
  for (const engine_case& c : cases()) {
    if (c.unit() != 1) continue;
    for (const variant& v : variants) {
      SCOPED_TRACE(c.name + ", " + v.what);
      load(c);
      auto& pat = rs().pattern[1];
      const int nr = rs().phase_pattern[1][1].n_refl, npts = pat.NPTS;
      if (v.twice) pp::IREFS(3, 1) = pp::IREFS(2, 1);
      pat.Job = 2;
      pat.eval_all_points = v.eval_all;
      int hg = 0, hl = 0;
      for (int r = 1; r <= nr; ++r) calcul_tof(r, 1, hg, hl);
      if (v.wdt > 0.0f) {
        pat.Wdt = v.wdt;
        assignk(1, npts);
      } else {
        unsigned state = 12345;
        const auto next = [&](int n) {
          state = state * 1103515245u + 12345u;
          return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
        };
        for (int i = 1; i <= npts; ++i) {
          const int kind = next(10);
          const int first = 1 + next(nr), last = std::min(nr, first + next(4));
          pp::KR(i, 1) = kind == 0   ? rs().MaxREFLT                         // excluded
                         : kind == 1 ? pack_point_range(0, 0)  // no reflection
                                     : pack_point_range(first, last);
        }
      }
      // The point sum, as the driver with derivatives visits the points.
      std::vector<float> plain(static_cast<std::size_t>(npts) + 1, -1.0f);
      const std::int64_t m = rs().MaxREFLT;
      for (int i = 1; i <= npts; ++i) {
        const std::int64_t k = pp::KR(i, 1);
        if (k == m) continue;
        pat.point_first_refl = static_cast<int>(k % m);
        pat.point_last_refl = static_cast<int>((k / m) % m);
        if (pat.point_first_refl == 0 || pat.point_last_refl == 0) {
          if (pat.eval_all_points == 0) continue;
          pat.point_first_refl = 0;
        }
        summat_tof(i, 1, pp::TXV(i, 1));
        plain[static_cast<std::size_t>(i)] = pp::YC(i, 1);
      }
      const std::vector<float> deriv(&pp::DERIV(1), &pp::DERIV(1) + rs().n_refined);
      const bool lorentz = tof_profiles::tof_lorentzian_on;
      for (int i = 1; i <= npts; ++i) pp::YC(i, 1) = -1.0f;
      tof_profiles::tof_lorentzian_on = !lorentz;
      calc_patterns_tof(1, hg, hl);
      int differ = 0, nonzero = 0;
      for (int i = 1; i <= npts; ++i) {
        const float yc = pp::YC(i, 1);
        differ += std::memcmp(&yc, &plain[static_cast<std::size_t>(i)], sizeof yc) != 0;
        nonzero += yc > 0.0f;
      }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(nonzero, npts / 4);
      EXPECT_EQ(std::memcmp(deriv.data(), &pp::DERIV(1), deriv.size() * sizeof(float)), 0);
      EXPECT_EQ(tof_profiles::tof_lorentzian_on, lorentz);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}
