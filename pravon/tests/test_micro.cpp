// micro_structure_mod: the invariants of the Laue classes (rotations from
// cctbx), every model's derivatives against central differences, and the
// telling cases of the strain, size and shift models.
#include <fstream>
#include <random>

#include "fmicro.h"
#include "reflections_test_support.h"

namespace {

using namespace refl_test;
namespace ms = micro_structure_mod;
using imat = std::array<std::array<int, 3>, 3>;

struct laue_group {
  int code = 0;
  std::string symbol;
  std::vector<imat> rotations;
};

std::vector<laue_group> read_groups() {
  std::ifstream in(data_path("laue_rotations.txt"));
  std::vector<laue_group> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("laue|", 0) == 0) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
      out.push_back({std::stoi(f[1]), f[2], {}});
      continue;
    }
    imat r{};
    std::stringstream ss(line);
    for (auto& row : r)
      for (int& v : row) ss >> v;
    out.back().rotations.push_back(r);
  }
  return out;
}

const laue_group& group_of(int code) {
  static const std::vector<laue_group> groups = read_groups();
  for (const auto& g : groups)
    if (g.code == code) return g;
  throw std::runtime_error("no Laue group " + std::to_string(code));
}

// A cell of the crystal system of each Laue code.
std::array<float, 6> cell_of(int code) {
  switch (code) {
    case 1:
      return {5.1f, 6.2f, 7.3f, 81.0f, 97.0f, 103.0f};
    case 2:
      return {5.2f, 6.1f, 7.4f, 90.0f, 104.0f, 90.0f};
    case -2:
      return {5.2f, 6.1f, 7.4f, 90.0f, 90.0f, 112.0f};
    case 3:
      return {4.1f, 5.3f, 6.2f, 90.0f, 90.0f, 90.0f};
    case 4:
    case 5:
      return {4.1f, 4.1f, 6.2f, 90.0f, 90.0f, 90.0f};
    case 13:
    case 14:
      return {5.3f, 5.3f, 5.3f, 90.0f, 90.0f, 90.0f};
    default:  // trigonal and hexagonal, hexagonal axes
      return {4.1f, 4.1f, 6.2f, 90.0f, 90.0f, 120.0f};
  }
}

ms::metric_type metric() { return pp::cellx.metric; }

float sq_of(const std::array<float, 3>& h) {
  const auto& G = pp::cellx.metric;
  return G[0][0] * h[0] * h[0] + G[1][1] * h[1] * h[1] + G[2][2] * h[2] * h[2] + G[1][2] * h[1] * h[2] +
         G[0][2] * h[0] * h[2] + G[0][1] * h[0] * h[1];
}

std::array<float, 3> times(const std::array<float, 3>& h, const imat& R) {
  std::array<float, 3> v{};
  for (int j = 0; j < 3; ++j) v[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
  return v;
}

// One phase in one 2theta pattern with the cell of a Laue code and random
// model coefficients.
void one_phase(int code) {
  start_run(1, 1, 100, 100);
  set_cw_pattern(1, 1.5406f, 0.0f, 10.0f, 1.0f, 100.0f);
  set_cell(1, 1, cell_of(code));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int s = 1; s <= 90; ++s) rs().phase_pattern[1][1].prof_param[s].value = u(rng);
}

// What one model gives for a reflection, and its derivative vector.
using model_value = std::function<float(const std::array<float, 3>&, ms::derivative_vector*)>;

float strain_at(const std::array<float, 3>& h, ms::derivative_vector* d) {
  float v = 0.0f;
  ms::strain(1, 1, h[0], h[1], h[2], 1, v, sq_of(h), metric(), d);
  return v;
}
float size_at(const std::array<float, 3>& h, ms::derivative_vector* d) {
  float v = 0.0f;
  ms::sizef(1, 1, 1, h[0], h[1], h[2], 1, v, sq_of(h), metric(), d);
  return v;
}
float shift_at(const std::array<float, 3>& h, ms::derivative_vector* d) {
  float v = 0.0f;
  const float s2 = 1.5406f * 1.5406f * sq_of(h) / 4.0f;
  ms::shifhkl(1, 1, 1, h[0], h[1], h[2], 1, std::sqrt(s2 / (1.0f - s2)), v, sq_of(h), metric(), d);
  return v;
}

// The value and every derivative at h equal those at h R for each rotation R
// of the Laue group.
void expect_invariant(const model_value& f, int code, const std::string& what) {
  const std::array<std::array<float, 3>, 4> hs{{{1.0f, 2.0f, 3.0f}, {2.0f, -1.0f, 1.0f}, {1.3f, -0.4f, 0.7f}, {3.0f, 1.0f, -2.0f}}};
  for (const auto& h : hs) {
    ms::derivative_vector d0{};
    const float v0 = f(h, &d0);
    float scale = std::abs(v0);
    for (float x : d0) scale = std::max(scale, std::abs(x));
    ASSERT_GT(scale, 0.0f) << what;
    for (const auto& R : group_of(code).rotations) {
      ms::derivative_vector d{};
      const float v = f(times(h, R), &d);
      EXPECT_NEAR(v, v0, 2e-5 * scale) << what << " value at " << h[0] << " " << h[1] << " " << h[2];
      for (int i = 0; i < ms::n_derivatives; ++i)
        EXPECT_NEAR(d[i], d0[i], 2e-5 * scale) << what << " term " << i + 1 << " at " << h[0] << " " << h[1] << " " << h[2];
    }
  }
}

class micro : public pravon_test::scratch_test {};

// Each term of the generalized strain form and of the generalized shift
// (quadratic and quartic terms) is an invariant of its Laue class.
TEST_F(micro, generalized_strain_and_shift_terms_are_invariants_of_their_laue_class) {
  for (int code : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    one_phase(code);
    auto& ph = rs().phase[1];
    ph.Str = 1;
    ph.Strain_Model = code;
    ph.ModS = code == -2 ? -102 : 100 + code;
    expect_invariant(strain_at, code, "strain, Laue code " + std::to_string(code));
    expect_invariant(shift_at, code, "shift, Laue code " + std::to_string(code));
  }
}

// The fourth term of Laue codes 6 and 7, l(h - k)(2h + k)(h + 2k)/3, expands to
// (2/3)h^3 l + h^2 k l - h k^2 l - (2/3)k^3 l.
TEST(micro_terms, the_fourth_rhombohedral_term_is_the_threefold_completion) {
  std::array<double, 15> m{};
  for (const auto& h : std::vector<std::array<double, 3>>{{1, 2, 3}, {-2, 1, 4}, {0.5, -1.5, 2}}) {
    ASSERT_EQ(ms::quartic_monomials(7, h[0], h[1], h[2], m), 4);
    const double x = h[0], y = h[1], z = h[2];
    EXPECT_NEAR(m[3], 2.0 / 3.0 * x * x * x * z + x * x * y * z - x * y * y * z - 2.0 / 3.0 * y * y * y * z, 1e-12);
  }
}

// The harmonic size models are invariant under the Laue group they belong to:
// the cubic set under m-3 (its fourth function is that of m-3 alone), the
// hexagonal and tetragonal sets under 6/m and 4/m (their last functions are
// those of the classes without mirrors), the trigonal -3m set, in the cell's
// Cartesian frame (x along a*), under -31m.
TEST_F(micro, harmonic_size_models_are_invariants_of_their_laue_class) {
  const std::array<std::pair<int, int>, 8> models{{{15, 2}, {16, 10}, {17, 13}, {18, 3}, {19, 11}, {20, 8}, {21, 4}, {22, 1}}};
  for (const auto& [model, code] : models) {
    one_phase(code);
    rs().phase[1].Size_Model = model;
    expect_invariant(size_at, code, "size model " + std::to_string(model));
  }
}

// ------------------------------------------------------------ derivatives
struct derivative_case {
  std::string what;
  int laue_code;                      // the cell
  std::function<void()> setup;        // the models
  model_value value;
  int count;                          // parameters of the model
  std::function<int(int)> slot;       // slot of parameter i
  std::array<float, 3> h{2.0f, 1.0f, 3.0f};
};

int strain_slot(int i) { return ps::Strain1 + i - 1; }
int size_slot(int i) { return ps::Size1 + i - 1; }

std::vector<derivative_case> derivative_cases() {
  std::vector<derivative_case> c;
  auto phase = [] { return &rs().phase[1]; };
  for (int model = 1; model <= 11; ++model) {
    const int counts[] = {0, 1, 1, 1, 2, 3, 3, 1, 3, 4, 6, 8};
    c.push_back({"strain model " + std::to_string(model), model == 8 ? 12 : model == 3 || model == 4 || model == 11 ? -2 : 3,
                 [phase, model] {
                   phase()->Str = 0;
                   phase()->Strain_Model = model;
                   phase()->strain_axis = {1.0f, 1.0f, 0.0f};
                   phase()->strain_axis_sq = sq_of({1.0f, 1.0f, 0.0f});
                 },
                 strain_at, counts[model], strain_slot});
  }
  for (int code : {1, 7, 14})
    c.push_back({"generalized strain " + std::to_string(code), code,
                 [phase, code] {
                   phase()->Str = 1;
                   phase()->Strain_Model = code;
                 },
                 strain_at, 15, strain_slot});
  c.push_back({"cell-variance strain, hexagonal", 12,
               [phase] {
                 phase()->Str = 1;
                 phase()->Strain_Model = 0;
                 phase()->Laue = 12;
               },
               strain_at, 3, strain_slot});
  c.push_back({"cell-variance strain, monoclinic", 2,
               [phase] {
                 phase()->Str = -1;
                 phase()->Strain_Model = 20;
                 phase()->Laue = 2;
               },
               strain_at, 10, strain_slot});
  c.push_back({"quadratic size", 1, [phase] { phase()->Str = 2; }, size_at, 6, size_slot});
  for (int model : {1, -1})
    c.push_back({"platelet/needle size " + std::to_string(model), 3,
                 [phase, model] {
                   phase()->Size_Model = model;
                   phase()->size_axis = {0.0f, 0.0f, 1.0f};
                   phase()->size_axis_sq = sq_of({0.0f, 0.0f, 1.0f});
                 },
                 size_at, 1, size_slot});
  const std::array<std::pair<int, int>, 8> harmonic{{{15, 2}, {16, 9}, {17, 14}, {18, 3}, {19, 12}, {20, 8}, {21, 5}, {22, 1}}};
  for (const auto& entry : harmonic) {
    const int model = entry.first;
    const int n = std::array<int, 8>{9, 7, 5, 6, 6, 5, 8, 6}[static_cast<std::size_t>(model - 15)];
    c.push_back({"harmonic size " + std::to_string(model), entry.second,
                 [phase, model] { phase()->Size_Model = model; }, size_at, n, size_slot});
  }
  c.push_back({"selective size", 3,
               [phase] {
                 phase()->Size_Model = -3;
                 phase()->size_cond[1] = {0, 0, 0, 1, 0, 0, 2, 1};  // h odd
                 phase()->size_cond[2] = {0, 0, 0, 0, 1, 1, 2, 0};  // k + l even
                 phase()->size_cond[3] = {0, 0, 0, 1, 1, 1, 3, 0};
               },
               size_at, 3, size_slot, {2.0f, 1.0f, 3.0f}});
  for (int mods : {1, -1})
    c.push_back({"axial shift " + std::to_string(mods), 3,
                 [phase, mods] {
                   phase()->ModS = mods;
                   phase()->shift_axis = {1.0f, 0.0f, 1.0f};
                   phase()->shift_axis_sq = sq_of({1.0f, 0.0f, 1.0f});
                 },
                 shift_at, 1, [](int) { return ps::Shift1; }});
  c.push_back({"shift by user coefficient", 3,
               [phase] {
                 phase()->ModS = 2;
                 pp::PHASEN(1, 1) = 0.37f;
               },
               shift_at, 1, [](int) { return ps::Shift1; }});
  c.push_back({"selective shift", 3,
               [phase] {
                 phase()->ModS = -2;
                 phase()->shift_cond[1] = {1, 0, 0, 2, 1};  // h odd
                 phase()->shift_cond[2] = {0, 1, 1, 2, 0};
               },
               shift_at, 2, [](int i) { return ps::Shf1 + i - 1; }, {2.0f, 1.0f, 3.0f}});
  for (int code : {1, -2, 7, 14}) {
    std::array<double, 6> q{};
    const int nq = ms::quadratic_monomials(code, 1, 1, 1, q);
    std::array<double, 15> m{};
    const int nm = ms::quartic_monomials(code, 1, 1, 1, m);
    c.push_back({"generalized shift " + std::to_string(code), code,
                 [phase, code] { phase()->ModS = code == -2 ? -102 : 100 + code; }, shift_at, nq + nm,
                 [nq](int i) { return i <= nq ? ps::D2_Shf + i - 1 : ps::D4_Shf + i - nq - 1; }});
  }
  return c;
}

// Every derivative of every model equals a central difference of its value.
TEST_F(micro, every_derivative_equals_a_central_difference) {
  for (const auto& c : derivative_cases()) {
    for (int uni : {0, 1, 2}) {
      one_phase(c.laue_code);
      auto& pat = rs().pattern[1];
      pat.Uni = uni;
      pat.total_Dtt1 = 5000.0f;
      pat.pattern_params[pp::glb_slot::Dtt1].value = 12.5f;
      c.setup();
      ms::derivative_vector d{};
      c.value(c.h, &d);
      float scale = 0.0f;
      for (int i = 0; i < c.count; ++i) scale = std::max(scale, std::abs(d[i]));
      ASSERT_GT(scale, 0.0f) << c.what;
      for (int i = 1; i <= c.count; ++i) {
        auto& slot = rs().phase_pattern[1][1].prof_param[c.slot(i)].value;
        const float keep = slot;
        const double numeric = central(
            [&](double x) {
              slot = static_cast<float>(x);
              return static_cast<double>(c.value(c.h, nullptr));
            },
            keep, 1e-2);
        slot = keep;
        EXPECT_NEAR(d[i - 1], numeric, 2e-3 * scale + 1e-9) << c.what << ", parameter " << i << ", unit " << uni;
      }
      for (int i = c.count; i < ms::n_derivatives; ++i) EXPECT_EQ(d[i], 0.0f) << c.what << " term " << i + 1;
    }
  }
}

// ------------------------------------------------------------- telling cases
// The cases of the models that their own texts name.
TEST_F(micro, the_models_give_their_defined_values) {
  one_phase(3);
  auto& ph = rs().phase[1];
  auto& par = rs().phase_pattern[1][1].prof_param;
  // Str = 0 with a model outside the table: no strain, no derivatives.
  for (int model : {0, 12}) {
    ph.Str = 0;
    ph.Strain_Model = model;
    ms::derivative_vector d{};
    d.fill(9.0f);
    EXPECT_EQ(strain_at({1, 2, 3}, &d), 0.0f);
    for (float x : d) EXPECT_EQ(x, 0.0f);
  }
  // Model 9 has no conversion factor: 00l gives Strain1 + Strain2.
  ph.Strain_Model = 9;
  EXPECT_NEAR(strain_at({0, 0, 4}, nullptr), par[18].value + par[19].value, 1e-6);
  // The cell-variance form of an orthorhombic phase: beta = 90, so the beta
  // term vanishes when hl = 0.
  ph.Str = 1;
  ph.Strain_Model = 0;
  ph.Laue = 3;
  ms::derivative_vector d{};
  strain_at({1, 2, 0}, &d);
  for (int i : {3, 6, 8, 9}) EXPECT_NEAR(d[i], 0.0f, 1e-20f) << "term " << i + 1;  // beta and its correlations
  strain_at({1, 2, 1}, &d);
  EXPECT_GT(std::abs(d[3]), 1e-12f);
}

TEST_F(micro, size_conditions_select_their_reflections) {
  one_phase(3);
  auto& ph = rs().phase[1];
  auto& par = rs().phase_pattern[1][1].prof_param;
  const float FS = 0.036475626f * 1.5406f;
  for (int j = 1; j <= 9; ++j) par[ps::Size1 + j - 1].value = static_cast<float>(j);
  struct c {
    std::string what;
    int model;
    std::array<int, 8> cond1, cond2;  // restriction h k l, n1 .. n5; all n1 n2 n3 zero: not tested
    std::array<float, 3> h;
    float size;  // in units of FS
  };
  const std::array<int, 8> none{};
  const std::array<int, 8> every_k{0, 0, 0, 0, 1, 0, 1, 0};
  const std::vector<c> cases = {
      {"h+k+l even broadens", -2, {0, 0, 0, 1, 1, 1, 2, 0}, none, {1, 1, 2}, 1.0f},
      {"h+k+l odd does not", -2, {0, 0, 0, 1, 1, 1, 2, 0}, none, {1, 1, 1}, 0.0f},
      {"the second condition", -2, {0, 0, 0, 1, 1, 1, 2, 0}, every_k, {1, 1, 1}, 2.0f},
      {"S = 0 with n4 != n5 ends the search", -2, {0, 0, 0, 1, 1, 1, 2, 0}, every_k, {1, -1, 0}, 0.0f},
      {"n5 > 0 and S - n5 < 0 fails", -2, {0, 0, 0, 1, 0, 0, 2, 1}, none, {-1, 0, 0}, 0.0f},
      {"n4 = 0 is never satisfied", -2, {0, 0, 0, 1, 0, 0, 0, 0}, none, {2, 0, 0}, 0.0f},
      {"restriction l = 2, l = 2", -2, {0, 0, 2, 1, 0, 0, 1, 0}, none, {1, 0, 2}, 1.0f},
      {"restriction l = 2, l = 3", -2, {0, 0, 2, 1, 0, 0, 1, 0}, every_k, {1, 1, 3}, 2.0f},
      {"restriction k a multiple of 3", -2, {0, -3, 0, 1, 0, 0, 1, 0}, none, {1, 6, 0}, 1.0f},
      {"satellites only, a satellite", 8, none, none, {1, 0, 0}, 1.0f},
      {"odd l only, even l", -14, none, none, {1, 1, 2}, 0.0f},
      {"odd l only, odd l", -14, none, none, {0, 0, 3}, 1.0f},
      {"00l only, 00l", 2, none, none, {0, 0, 3}, 1.0f},
      {"00l only, h0l", 2, none, none, {1, 0, 3}, 0.0f},
      {"outside the table: isotropic", 30, none, none, {1, 2, 3}, 1.0f},
  };
  for (const auto& t : cases) {
    ph.Size_Model = t.model;
    ph.size_cond[1] = t.cond1;
    ph.size_cond[2] = t.cond2;
    pp::IHKL(1, 1) = t.model == 8 ? 1 : 0;
    EXPECT_NEAR(size_at(t.h, nullptr), t.size * FS, 1e-6) << t.what;
  }
  // The same condition as a shift: S - n5 < 0 with n5 > 0 is satisfied when
  // S - n5 is a multiple of n4.
  ph.ModS = -2;
  ph.shift_cond[1] = {1, 0, 0, 2, 1};
  ph.shift_cond[2] = {0, 0, 0, 0, 0};
  par[ps::Shf1].value = 1.0f;
  EXPECT_NE(shift_at({-1, 0, 0}, nullptr), 0.0f);
  ph.shift_cond[1] = {1, 0, 0, 0, 1};  // n4 = 0
  EXPECT_EQ(shift_at({2, 0, 0}, nullptr), 0.0f);
}

TEST_F(micro, cubic_harmonics_take_their_values_along_the_axes) {
  std::array<double, 9> Y{};
  ASSERT_EQ(ms::harmonics(17, 1, 0, 0, Y), 5);
  EXPECT_NEAR(Y[1], 1.0, 1e-9);
  EXPECT_NEAR(Y[2], 0.5625, 1e-9);
  EXPECT_NEAR(Y[3], 0.0, 1e-9);
  EXPECT_NEAR(Y[4], 1.0, 1e-9);
  const double c = 1.0 / std::sqrt(3.0);
  ms::harmonics(17, c, c, c, Y);
  EXPECT_NEAR(Y[1], -0.66667, 1e-5);
}

TEST_F(micro, shift_models_give_their_defined_values) {
  one_phase(3);
  auto& ph = rs().phase[1];
  auto& par = rs().phase_pattern[1][1].prof_param;
  par[ps::Shift1].value = 0.25f;
  // ModS 2 with a zero user coefficient: no shift, zero derivative.
  ph.ModS = 2;
  pp::PHASEN(1, 1) = 0.0f;
  ms::derivative_vector d{};
  EXPECT_EQ(shift_at({1, 2, 3}, &d), 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  // Along the shift axis: ModS 1 gives Shift1, ModS -1 nothing.
  ph.shift_axis = {0.0f, 0.0f, 1.0f};
  ph.shift_axis_sq = sq_of({0.0f, 0.0f, 1.0f});
  ph.ModS = 1;
  EXPECT_NEAR(shift_at({0, 0, 2}, nullptr), 0.25f, 1e-6);
  ph.ModS = -1;
  EXPECT_NEAR(shift_at({0, 0, 2}, nullptr), 0.0f, 1e-6);
}

TEST_F(micro, a_reflection_number_beyond_the_list_stops_the_strain) {
  one_phase(3);
  bool stopped = false;
  const auto lines = run_captured(
      [] {
        float v = 0.0f;
        ms::strain(1, rs().MaxREFLT + 1, 1, 0, 0, 1, v, 1.0f, metric());
      },
      &stopped);
  EXPECT_TRUE(stopped);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " =>  Too many reflections passed to STRAIN!");  // the console marker before the text
}

}  // namespace
